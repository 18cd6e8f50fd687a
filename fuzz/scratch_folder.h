#pragma once

// The folder records_fuzzer writes each input's record files into, as real
// files: in memory under /dev/shm where it can, removed at exit.
#include <filesystem>
#include <string_view>

namespace stampora::fuzz {

void makeScratchFolder();
const std::filesystem::path& scratchFolder();

// `file` holding exactly `bytes`; fails the run when it cannot be written.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
// `file` gone, whether it was there or not.
void removeFile(const std::filesystem::path& file);

} // namespace stampora::fuzz
