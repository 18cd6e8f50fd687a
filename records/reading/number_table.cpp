/*
 * Interns employee numbers in an open-addressed table whose slots point into a deque of texts; add
 * probes linearly from the hash, and grow rebuilds the slots at double size.
 */
#include "records/reading/number_table.h"

#include "records/reading/file_reading.h"

#include <algorithm>
#include <limits>

namespace stampora::records {
namespace {

// FNV-1a: numbers are a few bytes, and a few hundred of them are told apart.
std::size_t numberHash(std::string_view number)
{
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : number) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    // Folds the high half into the low bits, which the mask alone would ignore.
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

} // namespace

std::uint32_t NumberTable::add(std::string_view number)
{
    // Keeps the table at most half full, so a probe always meets an empty slot: 64 slots hold 32
    // numbers, and the 33rd grows it to 128.
    if (slots_.size() < 2 * (texts_.size() + 1))
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = numberHash(number) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0) {
            if (texts_.size() >= std::numeric_limits<std::uint32_t>::max())
                throw ReadError("社員番号の種類が多すぎます");
            texts_.emplace_back(number);
            slots_[i] = static_cast<std::uint32_t>(texts_.size());
            return slots_[i] - 1;
        }
        if (texts_[slots_[i] - 1] == number)
            return slots_[i] - 1;
    }
}

void NumberTable::grow()
{
    // Sizes stay powers of two from 64, so the mask works; reinserted texts are distinct and need
    // no comparison.
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t id = 0; id < texts_.size(); ++id) {
        std::size_t i = numberHash(texts_[id]) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(id + 1);
    }
}

} // namespace stampora::records
