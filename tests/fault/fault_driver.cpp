// Appends one record to the journal in the folder given as the only argument
// and prints the outcome on one line, for the fault matrix, which runs this
// program under strace or a file-size limit and reads the line back:
//   ok
//   failed <errno> <file index> <unchanged|part|whole>
// Exit status: 0 appended, 1 the journal failed, 2 anything else.
#include "core/record_journal.h"

#include <cstdio>
#include <exception>

namespace {

const char* stateName(stampora::JournalError::FailedFile state)
{
    using State = stampora::JournalError::FailedFile;
    switch (state) {
    case State::Unchanged: return "unchanged";
    case State::MayHoldPart: return "part";
    case State::MayHoldWhole: return "whole";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const stampora::RecordJournal journal(argv[1]);
        journal.append({"305", "2003/02/15 08:59", "出勤"});
    } catch (const stampora::JournalError& e) {
        std::printf("failed %d %zu %s\n", e.code().value(), e.fileIndex(),
                    stateName(e.failedFile()));
        return 1;
    } catch (const std::exception& e) {
        std::printf("broken %s\n", e.what());
        return 2;
    }
    std::printf("ok\n");
    return 0;
}
