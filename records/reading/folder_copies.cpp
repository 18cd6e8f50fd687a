/*
 * Decides whether a record folder is a copy of another by reducing each folder's stamps to
 * per-number lists of packed moments, sorted and distinct, and testing whether all of one folder's
 * lists lie within the other's. FolderStamps builds those lists from a RecordFolder and its
 * NumberTable, and within and sameStamps compare two of them by number text, so folders read with
 * separate tables can still be compared. CopyFinder keeps the stamps of the folders added so far
 * and checks each new one against them, while refusalToAdd reads the listed folders one at a time
 * for a single check.
 */
#include "records/reading/folder_copies.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace stampora::records {
namespace {

// A stamp's day, minute and kind in one word that orders as they do.
std::uint64_t momentOf(const Stamp& s)
{
    // Flipping the sign bit makes unsigned order follow signed day order: day -1 becomes
    // 0x7FFFFFFF and day 0 becomes 0x80000000. The minute sits from bit 8 up and the kind in the
    // low 8 bits, so the day compares first, then the minute, then the kind.
    return std::uint64_t{static_cast<std::uint32_t>(s.day) ^ 0x80000000U} << 32
        | std::uint64_t{s.minuteOfDay} << 8 | static_cast<std::uint64_t>(*s.kind);
}

} // namespace

FolderStamps::FolderStamps(const RecordFolder& folder, const NumberTable& numbers)
{
    // Copies of the same bytes share one list: taken once.
    std::vector<std::span<const Stamp>> lists;
    std::size_t most = 0;
    for (const RecordCopy& copy : folder.copies)
        if (std::none_of(lists.begin(), lists.end(), [&](std::span<const Stamp> list) {
                // Copies read as equal to .dat are given its stamp vector, so an equal data
                // pointer means the same list.
                return list.data() == copy.stamps->data();
            })) {
            lists.emplace_back(*copy.stamps);
            // Only an upper bound: empty records and duplicates are dropped later.
            most += copy.stamps->size();
        }
    // Pages reserved and not filled cost nothing.
    moments_.reserve(most);
    // Each list stands by number, and within a number by day, minute and
    // kind: a number's stamps in every list are merged as they come, with
    // no sort of the whole.
    for (;;) {
        // Picks the list whose next stamp has the smallest number id; each list is grouped by
        // ascending id, so every id is handled in one pass.
        const std::span<const Stamp>* next = nullptr;
        for (const std::span<const Stamp>& list : lists)
            if (!list.empty() && (next == nullptr || list.front().number < next->front().number))
                next = &list;
        if (next == nullptr)
            break;
        const std::uint32_t number = next->front().number;
        const auto begin = static_cast<std::ptrdiff_t>(moments_.size());
        for (std::span<const Stamp>& list : lists) {
            std::size_t end = 0;
            while (end < list.size() && list[end].number == number)
                ++end;
            const auto from = static_cast<std::ptrdiff_t>(moments_.size());
            for (const Stamp& s : list.first(end))
                if (!s.empty())
                    moments_.push_back(momentOf(s));
            // Merges this list's moments for the number into those taken from earlier lists, which
            // needs each list's part to be ascending already. Example: {10, 30} and then {20, 30}
            // give {10, 20, 30, 30}, which the unique below makes {10, 20, 30}.
            std::inplace_merge(moments_.begin() + begin, moments_.begin() + from, moments_.end());
            list = list.subspan(end);
        }
        moments_.erase(std::unique(moments_.begin() + begin, moments_.end()), moments_.end());
        // A number whose stamps were all empty records gets no run.
        if (moments_.size() > static_cast<std::size_t>(begin))
            runs_.push_back({numbers.text(number), static_cast<std::size_t>(begin), moments_.size()});
    }
    // Runs come out in id order, the order in which numbers were first read; runOf's binary search
    // needs them ordered by text.
    std::sort(runs_.begin(), runs_.end(),
              [](const Run& a, const Run& b) { return a.number < b.number; });
}

const FolderStamps::Run* FolderStamps::runOf(const std::string& number) const
{
    const auto run = std::lower_bound(runs_.begin(), runs_.end(), number,
                                      [](const Run& r, const std::string& n) { return r.number < n; });
    return run == runs_.end() || run->number != number ? nullptr : &*run;
}

bool FolderStamps::within(const FolderStamps& other) const
{
    // The counts first: two clocks' folders mostly part there at once.
    if (empty() || size() > other.size() || runs_.size() > other.runs_.size())
        return false;
    for (const Run& run : runs_) {
        const Run* theirs = other.runOf(run.number);
        if (theirs == nullptr || run.end - run.begin > theirs->end - theirs->begin)
            return false;
        const auto ours = moments_.begin();
        const auto their = other.moments_.begin();
        // std::includes needs both ranges ascending and distinct, as the constructor leaves them.
        if (!std::includes(their + static_cast<std::ptrdiff_t>(theirs->begin),
                           their + static_cast<std::ptrdiff_t>(theirs->end),
                           ours + static_cast<std::ptrdiff_t>(run.begin),
                           ours + static_cast<std::ptrdiff_t>(run.end)))
            return false;
    }
    return true;
}

bool sameStamps(const FolderStamps& a, const FolderStamps& b)
{
    return a.within(b) || b.within(a);
}

std::string CopyFinder::add(const RecordFolder& folder, const NumberTable& numbers, bool more)
{
    if (seen_.empty() && !more)
        return {};
    FolderStamps stamps(folder, numbers);
    for (const auto& [earlier, theirs] : seen_)
        if (sameStamps(stamps, theirs))
            return copyOfFolderText(folder.directory, earlier);
    // An empty set never matches: within refuses it, and no nonempty set fits inside it, so
    // keeping it would only cost comparisons.
    if (more && !stamps.empty())
        seen_.emplace_back(folder.directory, std::move(stamps));
    return {};
}

std::string copyOfFolderText(const std::filesystem::path& later,
                             const std::filesystem::path& earlier)
{
    return later.string() + ": " + earlier.string()
        + " と同じ打刻の記録です（一方がもう一方の写しです）。同じ打刻を 2 度数えないよう、"
          "どちらか一方だけを指定してください";
}

std::string withoutRecordsText(const std::filesystem::path& folder)
{
    return folder.string() + ": 記録ファイルがありません";
}

void refuseFolderWithoutRecords(const RecordFolder& folder)
{
    if (!folder.anyCopy())
        throw ReadError(withoutRecordsText(folder.directory));
}

std::string refusalToAdd(const std::vector<std::filesystem::path>& listed,
                         const std::filesystem::path& added)
{
    NumberTable numbers;
    RecordFolder folder;
    try {
        folder = readFolder(added, numbers);
    } catch (const ReadError&) {
        return {}; // the reading of the list says why
    }
    if (!folder.anyCopy())
        return withoutRecordsText(added);
    const FolderStamps stamps(folder, numbers);
    for (const std::filesystem::path& other : listed) {
        try {
            // A table of its own for each listed folder; stamps are compared by number text, so
            // the ids need not agree.
            NumberTable theirNumbers;
            const RecordFolder theirs = readFolder(other, theirNumbers);
            if (sameStamps(stamps, FolderStamps(theirs, theirNumbers)))
                return copyOfFolderText(added, other);
        } catch (const ReadError&) {
            continue; // the reading of the list reports it
        }
    }
    return {};
}

} // namespace stampora::records
