#pragma once

// Where a workbook's finished sheets wait for its close. In constant memory
// the library keeps each sheet's rows in a temporary file of its own, open
// until the workbook is closed, and a table of 16,384 cells beside it: a
// workbook of thousands of sheets ran out of open files and took 128 KiB a
// sheet. A finished sheet is moved here instead: its last row written, its
// table freed, its rows copied into one temporary file for all the sheets
// and its own file closed. At the close each sheet gets its rows back as a
// stream over its part of that file, which needs no file of its own.
#include <cstdio>
#include <sys/types.h>
#include <vector>

#include <xlsxwriter.h>

namespace stampora::records {

class SheetSpill {
public:
    SheetSpill() = default;
    ~SheetSpill();
    SheetSpill(const SheetSpill&) = delete;
    SheetSpill& operator=(const SheetSpill&) = delete;

    // Moves a finished sheet's rows here; nothing may be written to the
    // sheet afterwards. Returns 0, or the errno of the failure.
    int park(lxw_worksheet* sheet);

    // Gives every parked sheet a stream over its rows, for the library's
    // close, which reads and closes each. Returns 0, or the errno.
    int reopen();

    // One sheet's rows in the file; the stream reads from `at`.
    struct Part {
        int fd = -1;
        off_t offset = 0;
        off_t size = 0;
        off_t at = 0;
        FILE* stream = nullptr; // until the library closes it
    };

private:
    struct Parked {
        lxw_worksheet* sheet = nullptr;
        off_t offset = 0;
        off_t size = 0;
    };

    std::FILE* file_ = nullptr;
    off_t end_ = 0;
    std::vector<Parked> parked_;
    std::vector<Part> parts_; // sized once by reopen: the streams point into it
};

} // namespace stampora::records
