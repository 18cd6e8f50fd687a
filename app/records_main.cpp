// stampora-records: the command line over the records library, and the
// 出勤簿 pages drawn for -o FILE.pdf.
#include "records_cli/command_line.h"
#include "records_pages/book_pages.h"
#include "records_pages/page_drawing.h"

#include <csignal>
#include <limits>
#include <optional>

#include <malloc.h>

int main(int argc, char** argv)
{
    // Past a file-size limit the kernel would kill the program in the middle
    // of the output and leave its temporary file behind; ignored, the write
    // fails with EFBIG, which is reported, and the file is removed.
    std::signal(SIGXFSZ, SIG_IGN);
    // Reading a folder allocates and frees blocks of tens of MiB phase by
    // phase. Kept in the heap, each phase's blocks serve the next, instead of
    // going back to the kernel and being faulted in again page by page: no
    // block gets a mapping of its own, and freed memory is never trimmed.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());

    // Qt only once a PDF is asked for: the other outputs need none of it.
    std::optional<stampora::pages::PageDrawing> drawing;
    return stampora::records::runCommandLine(
        argc, argv, STAMPORA_VERSION,
        [&drawing](const stampora::records::Timesheet& sheet, const std::filesystem::path& file,
                   const std::vector<std::filesystem::path>& folders) {
            if (!drawing)
                drawing.emplace();
            stampora::pages::saveBooksPdf(sheet, file, folders);
        });
}
