/*
 * Finds a folder named twice by comparing the device and inode that stat reports for each path.
 */
#include "records/reading/folder_identity.h"

#include "records/reading/file_reading.h"

#include <set>

#include <sys/stat.h>

namespace stampora::records {

std::optional<FolderId> folderId(const std::filesystem::path& folder)
{
    struct stat info {};
    // stat follows links, so a link and its target give the same id.
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

std::vector<std::size_t> repeatedFolders(const std::vector<std::filesystem::path>& folders)
{
    std::set<FolderId> seen;
    std::vector<std::size_t> repeated;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::optional<FolderId> id = folderId(folders[i]);
        if (!id)
            continue;
        // Insert fails for an id already seen, so the first spelling is kept and later ones are
        // listed: {A, A/., B} gives {1}.
        if (!seen.insert(*id).second)
            repeated.push_back(i);
    }
    return repeated;
}

void refuseRepeatedFolders(const std::vector<std::filesystem::path>& folders)
{
    const std::vector<std::size_t> repeated = repeatedFolders(folders);
    if (!repeated.empty())
        throw ReadError(folders[repeated.front()].string() + ": 同じフォルダが 2 度指定されています");
}

} // namespace stampora::records
