#pragma once

// A record folder is what it is, not how it is spelled: DIR, DIR/, DIR/.
// and a link to it are one folder, read once. Compared by device and inode.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace stampora::records {

struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FolderId&) const = default;
};

// What `folder` names now; nothing when it cannot be reached.
std::optional<FolderId> folderId(const std::filesystem::path& folder);

// The positions of the folders that name a folder named earlier in the
// list, in order. One that cannot be reached repeats none: reading it says why.
std::vector<std::size_t> repeatedFolders(const std::vector<std::filesystem::path>& folders);

// Throws ReadError naming the folder when one is given twice (also under
// another spelling or through a link): its records would count twice.
void refuseRepeatedFolders(const std::vector<std::filesystem::path>& folders);

} // namespace stampora::records
