#pragma once

// What the spreadsheet library prints: it writes its errors to standard
// error itself, in English and naming its temporary files. While a
// workbook is written, standard error is a buffer; the library's lines are
// kept for the message that says what went wrong, and anything else
// written there meanwhile (another thread's warning) goes on to standard
// error afterwards.
#include <string>

namespace stampora::records {

class LibraryMessages {
public:
    LibraryMessages();
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    // The library's lines so far.
    std::string lines();

private:
    std::string library_;
};

// The system's error a library line reports ("... Error = No space left on
// device"), as an errno; 0 when no line names one.
int reportedError(const std::string& lines);

} // namespace stampora::records
