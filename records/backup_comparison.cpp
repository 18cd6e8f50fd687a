#include "records/backup_comparison.h"

#include "records/large_blocks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

// The count of LF in `bytes`, eight bytes at a time: a backup that differs
// from .dat is counted through to find its line numbers.
std::size_t countLines(std::string_view bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + 8 <= bytes.size()) {
        // Each byte of `lanes` counts the LFs in its place, for at most 255
        // words before they are added up.
        std::uint64_t lanes = 0;
        for (int n = 0; n < 255 && i + 8 <= bytes.size(); ++n, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            word ^= ones * '\n';
            // The top bit of each byte that is zero, that is, was a LF.
            lanes += (~(((word & low7) + low7) | word) >> 7) & ones;
        }
        count += static_cast<std::size_t>((lanes * ones) >> 56);
    }
    for (; i < bytes.size(); ++i)
        count += bytes[i] == '\n' ? 1 : 0;
    return count;
}

} // namespace

RecordCopy readBackup(const std::filesystem::path& file, std::size_t offset, std::string_view kept,
                      const RecordCopy& dat, std::string_view datBytes, NumberTable& numbers)
{
    const std::size_t size = offset + kept.size();
    const auto byte = [&](std::size_t at) { return at < offset ? datBytes[at] : kept[at - offset]; };
    // The common beginning, cut back to whole lines; compared a block at a
    // time, then byte by byte within the block that differs.
    const std::size_t most = std::min(size, datBytes.size());
    constexpr std::size_t block = 4096;
    std::size_t same = std::min(offset, most);
    while (same + block <= most && kept.substr(same - offset, block) == datBytes.substr(same, block))
        same += block;
    while (same < most && byte(same) == datBytes[same])
        ++same;
    std::size_t head = same;
    while (head > 0 && byte(head - 1) != '\n')
        --head;

    // The common end, after the beginning in both and within what was kept,
    // starting on a line of its own in both. Compared a block at a time
    // from the end.
    const std::size_t room = std::min(size - std::max(head, offset), datBytes.size() - head);
    std::size_t tail = 0;
    // Whether the `step` bytes before the last `tail` agree.
    const auto agree = [&](std::size_t step) {
        return kept.substr(kept.size() - tail - step, step)
            == datBytes.substr(datBytes.size() - tail - step, step);
    };
    for (std::size_t length = block; tail < room;) {
        const std::size_t step = std::min(length, room - tail);
        if (agree(step)) {
            tail += step;
        } else if (step > 1) {
            length = step / 2;
        } else {
            break;
        }
    }
    const auto startsLine = [&](std::size_t at, bool inDat) {
        return at == 0 || (inDat ? datBytes[at - 1] : byte(at - 1)) == '\n';
    };
    while (tail > 0
           && !(startsLine(size - tail, false) && startsLine(datBytes.size() - tail, true))) {
        const std::size_t next = kept.substr(kept.size() - tail).find('\n');
        tail = next == std::string_view::npos ? 0 : tail - next - 1;
    }

    // Line numbers: the beginning's lines are .dat's, counted from whichever
    // end of .dat is nearer, and the end's lines follow the middle's.
    const std::size_t headLines = head <= datBytes.size() / 2
        ? countLines(datBytes.substr(0, head))
        : dat.lines - countLines(datBytes.substr(head));
    const std::size_t datTail = datBytes.size() - tail;
    const std::size_t datTailLine =
        tail > 0 ? headLines + countLines(datBytes.substr(head, datTail - head)) + 1 : 0;
    const auto inHead = [&](std::uint32_t line) { return line <= headLines; };
    const auto inTail = [&](std::uint32_t line) { return tail > 0 && line >= datTailLine; };

    RecordCopy copy;
    copy.path = file;
    copy.exists = true;
    for (const BadLine& bad : dat.badLines)
        if (inHead(bad.line))
            copy.badLines.push_back(bad);
    // The middle; its start may lie in what was not kept, where it is .dat's.
    const std::string_view ownMiddle =
        kept.substr(std::max(head, offset) - offset, size - tail - std::max(head, offset));
    std::string middleBytes;
    if (head < offset) {
        middleBytes.reserve(offset - head + ownMiddle.size());
        middleBytes.append(datBytes.substr(head, offset - head));
        middleBytes.append(ownMiddle);
    }
    std::vector<Stamp> middle;
    // A middle followed by an end ends with a LF, so all its lines count.
    const std::size_t middleLines =
        parseLines(head < offset ? std::string_view(middleBytes) : ownMiddle,
                   lineNumber(headLines + 1, file), copy, middle, numbers);
    sortStamps(middle, numbers.size());
    const std::size_t tailLine = headLines + middleLines + 1;
    const auto moved = [&](std::uint32_t line) {
        return lineNumber(line - datTailLine + tailLine, file);
    };
    copy.lines = headLines + middleLines + (tail > 0 ? dat.lines + 1 - datTailLine : 0);
    for (const BadLine& bad : dat.badLines) {
        if (inTail(bad.line)) {
            copy.badLines.push_back(bad);
            copy.badLines.back().line = moved(bad.line);
        }
    }

    // .dat's stamps of those lines, in their order (moving the end's lines
    // keeps it), merged with the middle's.
    auto stamps = std::make_shared<std::vector<Stamp>>();
    reserveLarge(*stamps, dat.stamps->size() + middle.size());
    auto next = middle.begin();
    for (Stamp stamp : *dat.stamps) {
        if (inTail(stamp.line))
            stamp.line = moved(stamp.line);
        else if (!inHead(stamp.line))
            continue;
        for (; next != middle.end() && byRecordThenLine(*next, stamp); ++next)
            stamps->push_back(*next);
        stamps->push_back(stamp);
    }
    stamps->insert(stamps->end(), next, middle.end());
    copy.emptyRecords = emptyRecords(*stamps);
    copy.stamps = std::move(stamps);
    return copy;
}

} // namespace stampora::records
