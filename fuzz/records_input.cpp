/*
 * Turns a fuzz input into a Plan. The 14-byte header, zero-filled when the input is shorter,
 * chooses which record copies exist, how .bak and .bak1 derive from part 0, the figure settings
 * and the range. The body after the header is split at markers into three parts and an optional
 * staff list.
 */
#include "fuzz/records_input.h"

#include <algorithm>
#include <string_view>

namespace stampora::fuzz {

namespace {

constexpr std::size_t headerSize = 14;
constexpr std::string_view marker = "\xFD\xFE\xFF";

// The body cut at the first two markers; a part no marker starts is empty.
// The third part ends at a third marker, and the list follows it.
std::array<std::string_view, 3> partsOf(std::string_view body, std::optional<std::string>& staff)
{
    std::array<std::string_view, 3> parts;
    std::string_view rest = body;
    // When a marker is missing, rest is emptied before the break, so the later parts are empty and
    // no list follows; e.g. body a<M>b gives parts a, b and empty, with no list.
    for (std::size_t p = 0; p < 2; ++p) {
        const std::size_t at = rest.find(marker);
        if (at == std::string_view::npos) {
            parts[p] = rest;
            rest = {};
            break;
        }
        parts[p] = rest.substr(0, at);
        rest = rest.substr(at + marker.size());
    }
    const std::size_t at = rest.find(marker);
    parts[2] = rest.substr(0, at);
    if (at != std::string_view::npos)
        staff = std::string(rest.substr(at + marker.size()));
    return parts;
}

} // namespace

Plan planOf(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, headerSize> h{};
    std::copy_n(data, std::min(size, headerSize), h.begin());
    const std::string_view body = size > headerSize
        ? std::string_view(reinterpret_cast<const char*>(data) + headerSize, size - headerSize)
        : std::string_view();
    Plan plan;
    const std::array<std::string_view, 3> parts = partsOf(body, plan.staff);

    const std::string_view source = parts[0];
    if ((h[0] & 3) != 3)
        plan.files[0] = std::string(source);
    for (std::size_t b = 1; b < 3; ++b) {
        const unsigned mode = (h[0] >> (2 * b)) & 3;
        const std::size_t at = 1 + 4 * (b - 1);
        // Both values are reduced so that start + cut never passes part 0's size. For a 10-byte
        // part 0, start bytes 00 0C give 12 % 11 = 1 and cut bytes 00 20 give 32 % 10 = 2, so mode
        // 1 keeps byte 0, inserts the part and resumes at byte 3.
        const std::size_t start = (std::size_t{h[at]} << 8 | h[at + 1]) % (source.size() + 1);
        const std::size_t cut
            = (std::size_t{h[at + 2]} << 8 | h[at + 3]) % (source.size() - start + 1);
        switch (mode) {
        case 0:
            plan.files[b] = std::string(parts[b]);
            break;
        case 1:
            plan.files[b] = std::string(source.substr(0, start)) + std::string(parts[b])
                + std::string(source.substr(start + cut));
            break;
        case 2:
            plan.files[b] = std::string(source);
            break;
        default:
            break;
        }
    }
    if (h[9] % 8 == 7)
        plan.settings.legalHoliday.reset();
    else
        plan.settings.legalHoliday = h[9] % 8;
    plan.settings.weekStart = h[10] % 7;
    plan.settings.weeklyHours = (h[10] & 0x80) != 0 ? 44 : 40;
    plan.settings.agreement.startMonth = (h[9] >> 3 & 0x0F) % 12 + 1;
    plan.settings.agreement.specialClause = (h[9] & 0x80) != 0;
    plan.settings.closingDay = (h[11] >> 2) % 29;
    plan.hasFrom = (h[11] & 1) != 0;
    plan.hasTo = (h[11] & 2) != 0;
    // The byte is read as signed: 0xFF gives -1, so the range can start before the earliest
    // record.
    plan.fromOffset = static_cast<std::int8_t>(h[12]);
    plan.length = h[13];
    return plan;
}

} // namespace stampora::fuzz
