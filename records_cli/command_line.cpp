// stampora-records' command line: its options parsed, in Japanese, and the
// command run. What the commands do lives in commands.h and correct_command.h.
#include "records_cli/command_line.h"

#include "records/base/system_reason.h"
#include "records_cli/correct_command.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <map>
#include <set>
#include <string_view>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Each text becomes a path, in the same order.
std::vector<std::filesystem::path> paths(const std::vector<std::string>& texts)
{
    return {texts.begin(), texts.end()};
}

// Replaces the parser's English help headings with Japanese ones and widens the column of option
// names to 34.
void japaneseLabels(CLI::App& app)
{
    const auto formatter = app.get_formatter();
    formatter->label("Usage", "使い方");
    formatter->label("OPTIONS", "オプション");
    formatter->label("SUBCOMMAND", "コマンド");
    formatter->label("Positionals", "引数");
    formatter->label("REQUIRED", "必須");
    formatter->label("Excludes", "次と同時に使えない");
    formatter->column_width(34);
}

// Shared by the --wait option of all three commands.
constexpr const char* waitHelp =
    "ほかのプログラムがロックした記録ファイルや修正ファイルを待つ最長の秒数（既定 10）。過ぎたら終了ステータス 2";
// Every name of an option of `app` or its commands that takes a value,
// with the value's name ("--month": "YYYY-MM"); and every option's name.
void optionNames(const CLI::App& app, std::map<std::string, std::string>& valued,
                 std::set<std::string>& all)
{
    // Gathers both long names ("--month") and short names ("-o") of each option.
    for (const CLI::Option* option : app.get_options()) {
        std::vector<std::string> names;
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
        for (const std::string& name : names) {
            all.insert(name);
            // Flags expect no value and positionals have no name to type, so both land only in
            // `all`.
            if (option->get_expected_min() > 0 && !option->get_positional())
                valued[name] = option->get_type_name();
        }
    }
    // The filter accepts every command, so options given after "timesheet" or "correct" are known
    // too.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        optionNames(*sub, valued, all);
}

// An option given without its value, said plainly: the parser's own words
// would be English, or, when the next argument is another option taken as
// the value, about that other option ("--month -o t.xlsx": "--output is
// required").
std::string missingValue(const CLI::App& app, int argc, char** argv)
{
    std::map<std::string, std::string> valued;
    std::set<std::string> all;
    optionNames(app, valued, all);
    // Runs before parsing, over every command's option names. Example: "timesheet --month -o
    // t.xlsx": --month takes a value, and "-o" is a known name, so the message is "--month
    // の値がありません（YYYY-MM を指定してください）". A valued option as the last argument fails the same way.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" every argument is positional, so the scan stops.
        if (arg == "--")
            break;
        const auto option = valued.find(arg);
        if (option == valued.end())
            continue;
        // The next argument counts as the value unless it is a known option name or starts with
        // "--". Something like "-5" that is no option's name passes as a value.
        const bool hasValue = i + 1 < argc && all.count(argv[i + 1]) == 0
            && std::string_view(argv[i + 1]).substr(0, 2) != "--";
        if (!hasValue)
            return arg + " の値がありません（" + option->second + " を指定してください）";
        // The value is stepped over so that it is not itself looked up as an option.
        ++i;
    }
    return {};
}

// The parser's own words for the usage faults a clerk makes, in Japanese;
// any other keeps its text.
std::string usageFault(const std::string& what)
{
    // The parser's messages are matched by their exact text.
    if (what == "A subcommand is required")
        return "コマンド（check、timesheet、correct のどれか）を指定してください";
    // "--output is required": " is required" is at 8 and the first space is also at 8, giving
    // "--output を指定してください". A message with a space earlier keeps its text.
    if (const std::size_t at = what.find(" is required"); at != std::string::npos && at > 0
        && what.find(' ') == at)
        return what.substr(0, at) + " を指定してください";
    // The singular and plural forms both keep the listed arguments after the Japanese lead.
    for (const std::string_view lead :
         {"The following argument was not expected: ", "The following arguments were not expected: "})
        if (what.starts_with(lead))
            return "使えない引数があります: " + what.substr(lead.size());
    return what;
}

// What the commands are given, filled in by the parser.
struct Requests {
    // The parser writes into these fields through references taken when the options are added, so
    // the object must stay where it is until the command has run.
    std::vector<std::string> checkFolders;
    std::string checkStaff;
    std::string checkWait;
    std::vector<std::string> sheetFolders;
    TimesheetRequest timesheet;
    CorrectRequest correct;
};

// A command that takes the record folders as its arguments.
CLI::App* folderCommand(CLI::App& app, const char* name, const char* description,
                        std::vector<std::string>& folders)
{
    // The DIR argument has an empty type name, so the help shows no type after it.
    CLI::App* sub = app.add_subcommand(name, description);
    sub->group("コマンド");
    sub->add_option("DIR", folders, "記録ファイルのあるフォルダ（省略時は .）")->type_name("")->group("引数");
    return sub;
}

CLI::App* checkCommand(CLI::App& app, Requests& requests)
{
    CLI::App* check = folderCommand(
        app, "check", "3 つの写しの行数、不正な行、写しの違い、空の記録を報告します", requests.checkFolders);
    check->add_option("--staff", requests.checkStaff, "社員名簿の CSV: 名簿にない番号と在籍期間外の行も報告")
        ->type_name("FILE");
    check->add_option("--wait", requests.checkWait, waitHelp)->type_name("SECONDS");
    return check;
}

CLI::App* timesheetCommand(CLI::App& app, Requests& requests)
{
    TimesheetRequest& request = requests.timesheet;
    CLI::App* timesheet = folderCommand(
        app, "timesheet", "勤務表（出勤、退勤、外出、勤務時間、時間外・深夜・休日の時間、出勤簿）を書き出します",
        requests.sheetFolders);
    CLI::Option* month = timesheet->add_option("--month", request.month,
                                               "この月の日付の行だけ")->type_name("YYYY-MM");
    CLI::Option* from = timesheet->add_option("--from", request.from,
                                              "この日以降の日付の行だけ")->type_name("YYYY-MM-DD");
    CLI::Option* to = timesheet->add_option("--to", request.to,
                                            "この日以前の日付の行だけ")->type_name("YYYY-MM-DD");
    // Giving --month together with --from or --to is a usage fault from the parser.
    month->excludes(from)->excludes(to);
    // Required, so a timesheet without an output fails in parsing, and usageFault puts the message
    // in Japanese.
    timesheet->add_option("-o,--output", request.output,
                          "出力ファイル: .xlsx か .csv、出勤簿だけなら .pdf。- なら CSV を標準出力へ")
        ->type_name("FILE")
        ->required();
    timesheet->add_option("--encoding", request.encoding,
                          "CSV の文字コード: utf-8（既定、BOM 付き）か cp932")
        ->type_name("ENC");
    timesheet->add_option("--holiday", request.holiday,
                          "法定休日の曜日: 日（既定）月 火 水 木 金 土、または none")
        ->type_name("曜日");
    timesheet->add_option("--week-start", request.weekStart,
                          "週の起算日の曜日: 日（既定）月 火 水 木 金 土")
        ->type_name("曜日");
    timesheet->add_option("--weekly-hours", request.weeklyHours,
                          "週の法定労働時間: 40（既定）か 44（特例措置対象事業場）")
        ->type_name("時間");
    timesheet->add_option("--closing-day", request.closingDay,
                          "締め日: 1〜28 の日か 末（既定）。--month はこの日で締める給与の月")
        ->type_name("日");
    timesheet->add_option("--agreement-start", request.agreementStart,
                          "36協定の起算月: 1〜12（既定 4）")
        ->type_name("月");
    // The two flags take no value and set their bool when present.
    timesheet->add_flag("--special-clause", request.specialClause,
                        "36協定に特別条項がある（月45時間超を年6回まで、年720時間まで）");
    timesheet->add_flag("--no-corrections", request.noCorrections,
                        "打刻修正を当てず、打刻機の記録だけで作ります");
    timesheet->add_option("--staff", request.staff, "社員名簿の CSV: 氏名を付け、在籍者を全員載せる")
        ->type_name("FILE");
    timesheet->add_option("--wait", request.wait, waitHelp)->type_name("SECONDS");
    return timesheet;
}

CLI::App* correctCommand(CLI::App& app, Requests& requests)
{
    CorrectRequest& correction = requests.correct;
    CLI::App* correct = app.add_subcommand(
        "correct", "打刻を 1 つ追加または取消し、stampora-corrections.csv に理由とともに書き足します");
    correct->group("コマンド");
    // The correct command needs exactly its one folder, unlike check and timesheet, which take a
    // list.
    correct->add_option("DIR", correction.folder, "記録ファイルのあるフォルダ")
        ->type_name("")
        ->group("引数")
        ->required();
    CLI::Option* add = correct->add_flag("--add", correction.add, "打刻を追加します");
    CLI::Option* voids = correct->add_flag("--void", correction.voids, "打刻を取り消します");
    // Adding and voiding in one call is a usage fault.
    add->excludes(voids);
    correct->add_option("--number", correction.number, "社員番号")->type_name("N");
    correct->add_option("--time", correction.time, "打刻の日時（YYYY/MM/DD HH:MM も可）")
        ->type_name("\"YYYY-MM-DD HH:MM\"");
    correct->add_option("--status", correction.status, "区分: 出勤 外出 復帰 退勤")
        ->type_name("区分");
    correct->add_option("--reason", correction.reason, "修正の理由（必須、1 行）")
        ->type_name("TEXT");
    correct->add_option("--by", correction.by, "修正者の名前（省略時はログイン名）")
        ->type_name("NAME");
    correct->add_option("--wait", correction.wait, waitHelp)->type_name("SECONDS");
    return correct;
}

} // namespace

int runCommandLine(int argc, char** argv, const std::string& version, BooksPdf booksPdf)
{
    CLI::App app{"stampora の記録ファイル（stampora.dat、stampora.bak、stampora.bak1）の 3 つの写しを"
                 "確かめ、勤務表を作り、打刻を修正します。記録ファイルには何も書き込みません。",
                 "stampora-records"};
    japaneseLabels(app);
    app.set_help_flag("-h,--help", "この説明を表示して終わります");
    app.set_version_flag("--version", version, "版を表示して終わります");
    // Exactly one command must be given, so after parsing one of the three is the parsed one.
    app.require_subcommand(1);
    // Every parse fault is printed with this lead and the hint to --help, its text passed through
    // usageFault.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "stampora-records: 使い方が正しくありません: " + usageFault(e.what())
            + "\n（stampora-records --help で使い方を表示します）\n";
    });
    Requests requests;
    CLI::App* check = checkCommand(app, requests);
    CLI::App* timesheet = timesheetCommand(app, requests);
    CLI::App* correct = correctCommand(app, requests);
    // Runs after every option is added: options the parser left in its default "Options" group
    // move to the Japanese heading.
    for (CLI::App* each : {&app, check, timesheet, correct})
        for (CLI::Option* option : each->get_options())
            if (option->get_group() == "Options")
                option->group("オプション");

    // Checked before parsing so the plain message about the missing value wins over the parser's
    // own.
    if (const std::string missing = missingValue(app, argc, argv); !missing.empty()) {
        std::cerr << "stampora-records: 使い方が正しくありません: " << missing
                  << "\n（stampora-records --help で使い方を表示します）\n";
        return exitError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the failure message. A status of 0 (help or
        // version) is kept, and any other becomes exitError.
        const int status = app.exit(e);
        return status == 0 ? 0 : exitError;
    }

    try {
        // Check and correct are tried first; the only command left is timesheet.
        if (check->parsed())
            return runCheck(paths(requests.checkFolders), std::cout, std::cerr, requests.checkStaff,
                            requests.checkWait);
        if (correct->parsed())
            return runCorrect(requests.correct, std::cout, std::cerr);
        // The folders become paths only here, and booksPdf is moved in since the function ends
        // with this call.
        requests.timesheet.folders = paths(requests.sheetFolders);
        requests.timesheet.booksPdf = std::move(booksPdf);
        return runTimesheet(requests.timesheet, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "stampora-records: " << outOfMemoryReason << '\n';
        return exitError;
    } catch (const std::exception& e) {
        std::cerr << "stampora-records: " << e.what() << '\n';
        return exitError;
    }
}

} // namespace stampora::records
