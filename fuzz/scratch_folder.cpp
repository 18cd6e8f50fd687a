/*
 * Keeps one scratch folder per process. makeScratchFolder must run first: it creates the folder
 * and registers its removal at exit. After that, scratchFolder returns its path, and writeFile and
 * removeFile act on files placed in it.
 */
#include "fuzz/scratch_folder.h"

#include "fuzz/require.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace stampora::fuzz {

namespace {

// Empty until makeScratchFolder sets it.
std::filesystem::path scratch;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace

void makeScratchFolder()
{
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    std::string pattern = (base / "stampora-records-fuzz-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why the pattern then
    // becomes the folder's path.
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("mkdtemp failed", pattern);
    scratch = pattern;
    std::atexit(removeScratch);
}

const std::filesystem::path& scratchFolder() { return scratch; }

void writeFile(const std::filesystem::path& file, std::string_view bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot create a file in the scratch folder", file.string());
    // Loops because write may store fewer bytes than asked for; a return of zero or an error fails
    // the run.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0)
            fail("cannot write a file in the scratch folder", file.string());
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
}

void removeFile(const std::filesystem::path& file)
{
    // A file that is not there is what is wanted; the reading shows any
    // other failure, as a copy read that the input left out.
    ::unlink(file.c_str());
}

} // namespace stampora::fuzz
