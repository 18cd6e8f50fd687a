#include "records/reading/folder_copies.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace stampora::records {
namespace {

// splitmix64's finaliser: spreads the fields' bits over the whole hash.
std::uint64_t mixed(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

FolderStamps::FolderStamps(const RecordFolder& folder, const NumberTable& numbers)
{
    // Copies of the same bytes share one list: hashed once.
    std::vector<const std::vector<Stamp>*> lists;
    for (const RecordCopy& copy : folder.copies)
        if (std::find(lists.begin(), lists.end(), copy.stamps.get()) == lists.end())
            lists.push_back(copy.stamps.get());
    std::vector<std::uint64_t> numberHashes(numbers.size());
    for (std::uint32_t n = 0; n < numbers.size(); ++n)
        numberHashes[n] = std::hash<std::string_view>{}(numbers.text(n));
    for (const std::vector<Stamp>* stamps : lists)
        for (const Stamp& s : *stamps)
            if (!s.empty())
                hashes_.push_back(mixed(numberHashes[s.number]
                                        ^ mixed(std::uint64_t(std::uint32_t(s.day)) << 20
                                                | std::uint64_t{s.minuteOfDay} << 4
                                                | static_cast<std::uint64_t>(*s.kind))));
    std::sort(hashes_.begin(), hashes_.end());
    hashes_.erase(std::unique(hashes_.begin(), hashes_.end()), hashes_.end());
}

bool FolderStamps::within(const FolderStamps& other) const
{
    // The bounds first: two clocks' folders part there at once.
    if (empty() || size() > other.size() || hashes_.front() < other.hashes_.front()
        || hashes_.back() > other.hashes_.back()
        || !std::binary_search(other.hashes_.begin(), other.hashes_.end(), hashes_.front()))
        return false;
    return std::includes(other.hashes_.begin(), other.hashes_.end(), hashes_.begin(),
                         hashes_.end());
}

bool sameStamps(const FolderStamps& a, const FolderStamps& b)
{
    return a.within(b) || b.within(a);
}

std::string CopyFinder::add(const RecordFolder& folder, const NumberTable& numbers)
{
    FolderStamps stamps(folder, numbers);
    for (const auto& [earlier, theirs] : seen_)
        if (sameStamps(stamps, theirs))
            return copyOfFolderText(folder.directory, earlier);
    if (!stamps.empty())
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
