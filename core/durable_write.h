#pragma once

// The steps of an append that must be on disk before it is acknowledged,
// shared by every writer of the project's append-only files: the clock's
// record files and the office's corrections file.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace stampora {

// Past a file-size limit the kernel would kill the process in the middle
// of a line; with SIGXFSZ ignored (once per process, by the first writer)
// the write fails with EFBIG and is cut back instead.
void ignoreFileSizeSignal();

// Writes all of `bytes`, going on after a short write or a signal; false
// with errno set on failure, `written` telling how much did go.
bool writeAll(int fd, std::string_view bytes, std::size_t& written);

// Removes what an append added, back to `length`, and syncs: only a regular
// file can be cut back, and only while it holds nothing beyond the append's
// `added` bytes (unlocked, another writer may have appended after them).
bool cutBack(int fd, off_t length, std::size_t added);

// Makes the folder's entries durable, a file created in it among them.
// True where the file system has no directory sync.
bool syncDirectory(const std::filesystem::path& directory);

} // namespace stampora
