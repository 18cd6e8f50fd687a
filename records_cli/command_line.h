#pragma once

// stampora-records' command line: the options of check, timesheet and
// correct, parsed with their help and faults in Japanese, and the command
// run with its exit status.
#include "records_cli/commands.h"

#include <string>

namespace stampora::records {

// `booksPdf` writes `timesheet -o FILE.pdf`; without it a .pdf is refused.
int runCommandLine(int argc, char** argv, const std::string& version, BooksPdf booksPdf = {});

} // namespace stampora::records
