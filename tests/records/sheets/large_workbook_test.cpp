// The workbook of a large workplace, written by the built stampora-records:
// thousands of 出勤簿 sheets under a small limit of open files, read back
// by openpyxl; and the write cut short by a signal, which leaves no
// temporary file behind and ends the program as the signal asks.
#include "tests/records/records_program.h"
#include "tests/support/record_files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stampora {
namespace {

namespace fs = std::filesystem;

const std::string program = STAMPORA_RECORDS_PROGRAM;

// `employees` numbered from 1, each in at 09:00 and out at 18:00 on the
// first 28 days of February 2024.
std::vector<std::string> workplace(int employees)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(employees) * 56);
    for (int day = 1; day <= 28; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "2024/02/%02d", day);
        for (const auto& [time, status] : {std::pair{" 09:00", "出勤"}, {" 18:00", "退勤"}})
            for (int e = 1; e <= employees; ++e)
                lines.push_back(testing::line(std::to_string(e), date + std::string(time), status));
    }
    return lines;
}

class LargeWorkbook : public testing::RecordsProgramTest {};


// With the library's constant memory each sheet held a file open until the
// workbook was closed: past about a thousand sheets the open-file limit
// stopped the write.
TEST_F(LargeWorkbook, ThousandsOfBooksUnderASmallOpenFileLimit)
{
    constexpr int employees = 2000;
    testing::writeAll(records, workplace(employees));
    const fs::path book = out / "t.xlsx";
    const testing::ProgramResult result = testing::runProgram(
        {program, "timesheet", records.string(), "-o", book.string()}, {.openFileLimit = 256});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    // Every sheet there, the last book's days in it, and every sheet's
    // header row repeated on its printed pages.
    const std::string script = R"py(
import sys, zipfile, re, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
names = book.sheetnames
last = book[names[-1]]
rows = list(last.iter_rows(min_row=3, max_row=4, values_only=True))
workbook = zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()
titles = re.findall(r'<definedName name="_xlnm.Print_Titles" localSheetId="(\d+)">([^<]*)<', workbook)
print(len(names), names[3], names[-1], rows[0][0], rows[1][0].date(), len(titles))
print(dict((int(i), f) for i, f in titles)[len(names) - 1])
)py";
    const testing::ProgramResult read =
        testing::runProgram({STAMPORA_PYTHON, "-c", script, book.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "2003 1 2000 日付 2024-02-01 2003\n'2000'!$3:$3\n");
}

class Interrupted : public LargeWorkbook, public ::testing::WithParamInterface<int> {};

TEST_P(Interrupted, LeavesNoTemporaryFile)
{
    const int signal = GetParam();
    testing::writeAll(records, workplace(3000));
    const fs::path book = out / "t.xlsx";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.c_str(), program.c_str(), "timesheet", records.c_str(), "-o",
                book.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The signal once the workbook is being written, under its temporary name.
    bool writing = false;
    for (int wait = 0; wait < 6000 && !writing; ++wait) {
        for (const auto& entry : fs::directory_iterator(out))
            writing = writing || entry.path().filename().string().starts_with(".t.xlsx.");
        if (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(writing) << "the workbook was never written";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& each) {
                             return std::string(sigabbrev_np(each.param));
                         });

} // namespace
} // namespace stampora
