#include "records/sheets/sheet_spill.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace stampora::records {
namespace {

ssize_t readPart(void* cookie, char* buffer, size_t size)
{
    auto* part = static_cast<SheetSpill::Part*>(cookie);
    const off_t left = part->size - part->at;
    if (left <= 0)
        return 0;
    const size_t wanted = size < static_cast<size_t>(left) ? size : static_cast<size_t>(left);
    const ssize_t n = ::pread(part->fd, buffer, wanted, part->offset + part->at);
    if (n > 0)
        part->at += n;
    return n;
}

int seekPart(void* cookie, off64_t* position, int whence)
{
    auto* part = static_cast<SheetSpill::Part*>(cookie);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? part->at : part->size;
    const off_t to = base + *position;
    if (to < 0) {
        errno = EINVAL;
        return -1;
    }
    part->at = to;
    *position = to;
    return 0;
}

int closePart(void* cookie)
{
    static_cast<SheetSpill::Part*>(cookie)->stream = nullptr;
    return 0;
}

// Appends [0, size) of `from` to `to` at `at`.
int copyBytes(int from, off_t size, int to, off_t at)
{
    char buffer[65536];
    for (off_t done = 0; done < size;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::pwrite(to, buffer + written, static_cast<size_t>(n - written),
                                       at + done + written);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : EIO;
            written += w;
        }
        done += n;
    }
    return 0;
}

} // namespace

SheetSpill::~SheetSpill()
{
    // Streams the library did not get to close (its close failed part way)
    // point into parts_: closed here, before parts_ goes.
    for (Part& part : parts_)
        if (part.stream != nullptr)
            std::fclose(part.stream);
    if (file_ != nullptr)
        std::fclose(file_);
}

int SheetSpill::park(lxw_worksheet* sheet)
{
    // The last row is still in the table; written, the table is empty and
    // nothing reads it again.
    lxw_worksheet_write_single_row(sheet);
    std::free(sheet->array);
    sheet->array = nullptr;
    std::FILE* rows = sheet->optimize_tmpfile;
    if (rows == nullptr)
        return 0;
    int error = std::fflush(rows) == 0 ? 0 : errno;
    struct stat info {};
    if (error == 0 && ::fstat(::fileno(rows), &info) != 0)
        error = errno;
    if (error == 0 && file_ == nullptr) {
        file_ = std::tmpfile();
        if (file_ == nullptr)
            error = errno;
    }
    if (error == 0)
        error = copyBytes(::fileno(rows), info.st_size, ::fileno(file_), end_);
    std::fclose(rows);
    sheet->optimize_tmpfile = nullptr;
    sheet->file = nullptr;
    if (error != 0)
        return error;
    parked_.push_back({sheet, end_, info.st_size});
    end_ += info.st_size;
    return 0;
}

int SheetSpill::reopen()
{
    const cookie_io_functions_t functions{readPart, nullptr, seekPart, closePart};
    parts_.assign(parked_.size(), Part{});
    // Made last to first: a stream is unlinked from the C library's list of
    // open streams by a walk from the newest, and the library closes the
    // sheets first to last, each then the newest.
    for (std::size_t i = parked_.size(); i-- > 0;) {
        lxw_worksheet* sheet = parked_[i].sheet;
        // A sheet without cells never reads its rows.
        if (sheet->dim_rowmin == LXW_ROW_MAX)
            continue;
        Part& part = parts_[i];
        part = {::fileno(file_), parked_[i].offset, parked_[i].size, 0, nullptr};
        part.stream = ::fopencookie(&part, "r", functions);
        if (part.stream == nullptr)
            return errno;
        sheet->optimize_tmpfile = part.stream;
        sheet->file = part.stream;
    }
    parked_.clear();
    return 0;
}

} // namespace stampora::records
