// stampora-timesheet [--month YYYY-MM] [DIR...]: the records window. The
// command line is read before Qt starts, so a wrong one is one line and
// status 2 even where no window can show.
#include "records/base/user_request.h"
#include "records_ui/japanese_texts.h"
#include "records_ui/timesheet_window.h"
#include "app/window_start.h"

#include <QApplication>
#include <QIcon>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

using namespace stampora::records_ui;

namespace {

constexpr const char* program = "stampora-timesheet";

const char* const usage =
    "使い方: stampora-timesheet [--month YYYY-MM] [DIR...]\n"
    "stampora の記録ファイル（stampora.dat、stampora.bak、stampora.bak1）の 3 つの写しを確かめ、\n"
    "勤務表・集計・出勤簿を表示し、保存し、印刷するウィンドウを開きます。\n"
    "記録のフォルダには何も書き込みません。\n"
    "\n"
    "  DIR              記録ファイルのあるフォルダ（省略時は前回のフォルダ）\n"
    "  --month YYYY-MM  この月を表示します（省略時は今月）\n"
    "  -h, --help       この説明を表示して終わります\n"
    "  --version        版を表示して終わります\n";

int usageError(const std::string& what)
{
    std::fprintf(stderr, "%s: 使い方が正しくありません: %s（%s --help で使い方を表示します）\n",
                 program, what.c_str(), program);
    return stampora::records::exitError;
}

std::filesystem::path absoluteFolder(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(folder, error);
    return error ? std::filesystem::path(folder) : path.lexically_normal();
}

} // namespace

int main(int argc, char* argv[])
{
    // Past a file-size limit a save fails with EFBIG and says so, instead of
    // the kernel ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    StartOptions options;
    std::vector<std::filesystem::path> folders;
    bool onlyFolders = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFolders || arg.empty() || arg[0] != '-' || arg == "-") {
            folders.push_back(absoluteFolder(arg));
        } else if (arg == "--") {
            onlyFolders = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s %s\n", program, STAMPORA_VERSION);
            return 0;
        } else if (arg == "--month" || arg.starts_with("--month=")) {
            std::string month;
            if (arg == "--month") {
                if (i + 1 >= argc)
                    return usageError("--month に YYYY-MM の月を指定してください");
                month = argv[++i];
            } else {
                month = arg.substr(std::string_view("--month=").size());
            }
            try {
                stampora::records::parseMonth(month);
            } catch (const stampora::records::UsageError& e) {
                std::fprintf(stderr, "%s: %s\n", program, e.what());
                return stampora::records::exitError;
            }
            options.month = QDate(std::stoi(month.substr(0, 4)), std::stoi(month.substr(5, 2)), 1);
        } else {
            return usageError("知らないオプションです: " + arg);
        }
    }
    if (!folders.empty())
        options.folders = folders;

    if (!stampora::displayNamed(program))
        return 1;
    // Qt sees no argument: a folder named like one of its options stays a folder.
    int qtArgc = 1;
    stampora::holdStartupMessages(program);
    QApplication app(qtArgc, argv);
    stampora::releaseStartupMessages();

    QApplication::setOrganizationName(QStringLiteral("stampora"));
    QApplication::setApplicationName(QString::fromLatin1(program));
    QApplication::setDesktopFileName(QStringLiteral("org.stampora.Timesheet"));
    // Dates, the calendar and Qt's own dialogs (files, printing) in
    // Japanese, like the rest, whatever LANG says.
    speakJapanese(app);
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/timesheet-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    TimesheetWindow window(options);
    window.show();
    const int status = QApplication::exec();
    // A save still running when the window closed ends here, while the Qt
    // it draws with is still there: its file is written whole, not left
    // half made. A reading called off ends within moments.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
