#pragma once

// Employee numbers, each held once: a million stamps refer to a few hundred
// numbers by index.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// Employee numbers, each held once; a record refers to its number by index.
class NumberTable {
public:
    // Copies and moves are plain: each text is held by value, and an id
    // stays its index.
    // The id of `number`, added if new. Throws ReadError past 2^32 numbers.
    std::uint32_t add(std::string_view number);
    const std::string& text(std::uint32_t id) const { return texts_[id]; }
    std::size_t size() const { return texts_.size(); }

private:
    void grow();

    // Looked up once for every line read: open addressing, each slot an id
    // plus one or 0 for none, the table at most half full.
    std::vector<std::uint32_t> slots_;
    // A deque keeps each text where it is as more are added.
    std::deque<std::string> texts_;
};

} // namespace stampora::records
