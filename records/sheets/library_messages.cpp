#include "records/sheets/library_messages.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

namespace stampora::records {
namespace {

// One buffer for the process, never closed: a thread that read the
// stderr variable just before it was given back may still write into it.
std::mutex capturing;
std::FILE* buffer = nullptr;
char* bytes = nullptr;
std::size_t size = 0;
std::FILE* saved = nullptr;

bool libraryLine(std::string_view line)
{
    return line.starts_with("[ERROR]") || line.starts_with("[WARNING]");
}

} // namespace

LibraryMessages::LibraryMessages()
{
    capturing.lock();
    if (buffer == nullptr)
        buffer = ::open_memstream(&bytes, &size);
    if (buffer == nullptr)
        return; // no memory for it: the library's lines go where they went
    std::fflush(stderr);
    saved = stderr;
    stderr = buffer;
}

LibraryMessages::~LibraryMessages()
{
    if (saved != nullptr) {
        lines();
        stderr = saved;
        saved = nullptr;
    }
    capturing.unlock();
}

std::string LibraryMessages::lines()
{
    if (saved == nullptr)
        return library_;
    std::fflush(buffer);
    const std::string_view written(bytes, size);
    std::string others;
    for (std::size_t at = 0; at < written.size();) {
        std::size_t end = written.find('\n', at);
        end = end == std::string_view::npos ? written.size() : end + 1;
        const std::string_view line = written.substr(at, end - at);
        (libraryLine(line) ? library_ : others) += line;
        at = end;
    }
    std::fseek(buffer, 0, SEEK_SET);
    if (!others.empty())
        std::fwrite(others.data(), 1, others.size(), saved);
    return library_;
}

int reportedError(const std::string& lines)
{
    // "Error = ...", "System error = ...", as the library's version says it.
    constexpr std::string_view marker = "rror = ";
    for (std::size_t at = lines.find(marker); at != std::string::npos;
         at = lines.find(marker, at + 1)) {
        const std::size_t from = at + marker.size();
        const std::string_view said =
            std::string_view(lines).substr(from, lines.find('\n', from) - from);
        for (int error = 1; error < 134; ++error)
            if (said == std::strerror(error))
                return error;
    }
    return 0;
}

} // namespace stampora::records
