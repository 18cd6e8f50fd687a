// One office writer of corrections for the power-cut tests:
//   corrections_driver FOLDER LOG ROUND WRITER COUNT
// appends corrections through appendCorrections in FOLDER, COUNT of them
// (0: until one fails). Each is a change of stamp, a 取消 and a 追加 in one
// append, whose reason is its number (see powercut_record.h). The log says
// "try NUMBER" before, "ok NUMBER" once appendCorrections has returned, and
// "failed DESCRIPTION" on a failure, after which it stops. Exit status: 0 all
// appended, 1 an append failed, 2 anything else.
#include "tests/powercut/end_with_parent.h"
#include "tests/powercut/powercut_record.h"
#include "records/corrections/corrections_append.h"

#include <cerrno>
#include <chrono>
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
        std::fprintf(stderr, "corrections_driver: cannot write the log: %s\n", std::strerror(errno));
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!stampora::powercut::endWithParent(SIGKILL))
        return 2;
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER LOG ROUND WRITER COUNT\n", argv[0]);
        return 2;
    }
    const int round = std::atoi(argv[3]);
    const int writer = std::atoi(argv[4]);
    const long count = std::atol(argv[5]);
    logFd = ::open(argv[2], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (logFd < 0) {
        std::fprintf(stderr, "corrections_driver: %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    using namespace stampora;
    // The writers take turns on the file's lock, each as long as a sync
    // under the cut takes: waited for as long as it takes, as before.
    records::LockWaiting turns;
    turns.longest = std::chrono::hours(24);
    try {
        for (int sequence = 0; count == 0 || sequence < count; ++sequence) {
            const std::string number = powercut::recordNumber(round, writer, sequence);
            const StampRecord wrong = powercut::recordFor(number);
            StampRecord right = wrong;
            right.status = wrong.status == "退勤" ? "出勤" : "退勤";
            log("try " + number);
            records::appendCorrections(
                argv[1],
                records::correctionBatch("writer " + std::to_string(writer), number,
                                         records::changeOfStamp(wrong, right)),
                turns);
            log("ok " + number);
        }
    } catch (const records::CorrectionError& e) {
        log(std::string("failed ") + e.what());
        return 1;
    } catch (const std::exception& e) {
        log(std::string("broken ") + e.what());
        return 2;
    }
    return 0;
}
