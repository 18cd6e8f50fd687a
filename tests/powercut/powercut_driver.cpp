// One clock for the power-cut tests:
//   powercut_driver FOLDER LOG ROUND CLOCK COUNT
// appends records through the journal in FOLDER, one after another, COUNT of
// them (0: until an append fails). Before each append it adds "try NUMBER"
// to LOG, once append has returned "ok NUMBER", and on a failure
// "failed ERRNO FILE: DESCRIPTION", after which it stops, as the clock does.
// LOG lies outside the file system that loses power, so it keeps every
// acknowledgement. Exit status: 0 all appended, 1 the journal failed,
// 2 anything else.
#include "tests/powercut/end_with_parent.h"
#include "tests/powercut/powercut_record.h"
#include "core/record_journal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

int logFd = -1;

void log(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(logFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::fprintf(stderr, "powercut_driver: cannot write the log: %s\n", std::strerror(errno));
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A clock left running by a test that died would append on its own,
    // into the bare mount point once the file system is gone.
    if (!stampora::powercut::endWithParent(SIGKILL))
        return 2;
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER LOG ROUND CLOCK COUNT\n", argv[0]);
        return 2;
    }
    const int round = std::atoi(argv[3]);
    const int clock = std::atoi(argv[4]);
    const long count = std::atol(argv[5]);
    logFd = ::open(argv[2], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (logFd < 0) {
        std::fprintf(stderr, "powercut_driver: %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    try {
        const stampora::RecordJournal journal(argv[1]);
        for (int sequence = 0; count == 0 || sequence < count; ++sequence) {
            const std::string number = stampora::powercut::recordNumber(round, clock, sequence);
            log("try " + number);
            journal.append(stampora::powercut::recordFor(number));
            log("ok " + number);
        }
    } catch (const stampora::JournalError& e) {
        log("failed " + std::to_string(e.code().value()) + " " + e.what());
        return 1;
    } catch (const std::exception& e) {
        log(std::string("broken ") + e.what());
        return 2;
    }
    return 0;
}
