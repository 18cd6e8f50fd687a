#pragma once

// 社員名簿: the employee list a clerk keeps as a CSV file, in memory. Its
// columns are the file's header in order: 社員番号 and 氏名 always, フリガナ,
// 入社日 and 退職日 when the clerk has them, and any other column (所属,
// 雇用形態) kept as it is so that the list is written back whole. Numbers are
// text, matched exactly as the record files hold them. Reading and writing
// the file are in records/staff_file.h; both refuse a list that problem()
// finds fault with, so a list read from a file never has one.
//
// Its users: the timesheet shows find(number)->name() after each number,
// puts employedDuring(first, last) on the sheets even without a stamp, marks
// a row with markFor(number, day), and where find has nothing but
// numberTwin has, warns with numberTwinWarning. The window edits with
// addEmployee, setField and ensureColumn, shows problem() and writes with
// writeStaffList; a list not yet kept starts from staffListFromNumbers.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stampora::records {

inline constexpr std::string_view staffNumberTitle = "社員番号";
inline constexpr std::string_view staffNameTitle = "氏名";
inline constexpr std::string_view staffKanaTitle = "フリガナ";
inline constexpr std::string_view staffJoinedTitle = "入社日";
inline constexpr std::string_view staffLeftTitle = "退職日";

// Why a list is refused: what() is the whole message, naming the file and
// the line ("staff.csv の 4 行目: 社員番号 0012 が 2 行目にもあります"), or the
// file alone ("staff.csv: 読めません（…）") when line() is 0. Lines are
// 1-based, the header being line 1.
class StaffListError : public std::runtime_error {
public:
    StaffListError(std::string_view fileName, int line, std::string_view reason);
    int line() const { return line_; }

private:
    int line_ = 0;
};

// The bytes the list was read in, and is written back in.
enum class StaffEncoding {
    Utf8,        // without a byte order mark
    Utf8WithBom, // what a spreadsheet writes as "CSV UTF-8"
    Cp932,       // what a spreadsheet on Japanese Windows writes as plain CSV
};

struct StaffFileFormat {
    StaffEncoding encoding = StaffEncoding::Utf8WithBom;
    bool crlf = true; // the line end: CR LF, or LF alone
    bool operator==(const StaffFileFormat&) const = default;
};

// A date as the list holds it, "YYYY/MM/DD" or "YYYY-MM-DD" (month and day
// of one or two digits, as a spreadsheet shows them), spaces around it
// allowed, as days since 1970-01-01; nothing for anything else.
std::optional<std::int64_t> parseStaffDate(std::string_view text);

class Employee {
public:
    const std::string& number() const { return number_; }
    const std::string& name() const { return name_; }
    const std::string& kana() const { return kana_; } // empty without the column
    // Days since 1970-01-01; nothing when empty or without the column, an
    // open end.
    std::optional<std::int64_t> joined() const { return joined_; }
    std::optional<std::int64_t> left() const { return left_; }
    // The texts of all the list's columns, in its order, as in the file.
    const std::vector<std::string>& fields() const { return fields_; }

    // On the payroll that day: 入社日 not after it, 退職日 not before it.
    bool employedOn(std::int64_t day) const;
    // On the payroll on some day from `first` to `last`, both included.
    bool employedDuring(std::int64_t first, std::int64_t last) const;

    bool operator==(const Employee&) const = default;

private:
    friend class StaffList;

    std::vector<std::string> fields_;
    std::string number_;
    std::string name_;
    std::string kana_;
    std::optional<std::int64_t> joined_;
    std::optional<std::int64_t> left_;
};

// How a record's number and day stand against the list.
enum class StaffMark {
    None,
    NotOnList,         // 名簿にない
    OutsideEmployment, // 在籍期間外: before the 入社日 or after the 退職日
};
// "名簿にない", "在籍期間外", "" for None.
std::string_view staffMarkText(StaffMark mark);

// `記録の 0007 は名簿の 7 と別の番号です`: the warning for a record's number
// whose twin (StaffList::numberTwin) is on the list; where width or spaces
// make the difference, it says so (`記録の 12 は名簿の １２ と別の番号です
// （名簿の番号は全角です）`), spaces shown between 「」.
std::string numberTwinWarning(std::string_view recordNumber, std::string_view listNumber);

// What staffListText's rows must not hold: the first field of `fields`
// with a control character other than TAB, LF and CR, DEL, bytes not
// UTF-8, or more characters than a cell holds, as "2 列目（氏名）の 3 文字目に
// 制御文字 U+000B があります…" (titles from `columns`; none when `columns`
// is `fields` itself). `line`, the line the fields start on, is moved on to
// the line of the fault.
std::optional<std::string> staffFieldProblem(const std::vector<std::string>& columns,
                                             const std::vector<std::string>& fields, int& line);

// Why `columns` cannot head a list (社員番号 or 氏名 missing, a recognised
// title twice), as the reason after "の 1 行目: "; nothing when they can.
// Titles are recognised with spaces and tabs around them ignored.
std::optional<std::string> staffHeaderProblem(const std::vector<std::string>& columns);

class StaffList {
public:
    // An empty list under these titles; throws std::invalid_argument when
    // staffHeaderProblem finds one.
    explicit StaffList(std::vector<std::string> columns, StaffFileFormat format = {});

    const std::vector<std::string>& columns() const { return columns_; }
    const std::vector<Employee>& employees() const { return employees_; }
    std::size_t size() const { return employees_.size(); }
    const StaffFileFormat& format() const { return format_; }
    void setFormat(StaffFileFormat format) { format_ = format; }
    // The index of the column titled `title` (spaces around it ignored).
    std::optional<std::size_t> columnOf(std::string_view title) const;

    // The employee whose number is exactly `number`, in constant time;
    // nullptr when none. In a list with a number twice, the first.
    const Employee* find(std::string_view number) const;
    // The employee whose number differs from `recordNumber` only in leading
    // zeros ("7" for "0007", "0007" for "7"), in the width of its digits and
    // letters ("１２" for "12") or in spaces around it (" 0007 " for "7");
    // nullptr when none, when `recordNumber` itself is on the list and when
    // it is empty. Constant time.
    const Employee* numberTwin(std::string_view recordNumber) const;
    // Everyone on the payroll on some day from `first` to `last`, in the
    // list's order: the people on the sheets even without a stamp.
    std::vector<const Employee*> employedDuring(std::int64_t first, std::int64_t last) const;
    // A record of `number` dated `day`: None, NotOnList or OutsideEmployment.
    StaffMark markFor(std::string_view number, std::int64_t day) const;

    // Edits, as the window makes them. Neither checks the list: problem()
    // says what is wrong with it, and writing refuses it until it is right.
    // Appends an employee with these fields (fewer than the columns: the
    // rest empty; more: std::invalid_argument) and returns its index.
    std::size_t addEmployee(std::vector<std::string> fields);
    std::size_t addEmployee(std::string_view number, std::string_view name);
    // Sets one field's text; std::out_of_range for a row or column not there.
    void setField(std::size_t row, std::size_t column, std::string text);
    // The column titled `title`, added at the end (empty for everyone) when
    // the list has none, such as 退職日 to record a first leaving.
    std::size_t ensureColumn(std::string_view title);

    // The first thing that would make the list refused, in order of the
    // rows, as the error naming `fileName` and the line: a control character
    // or bytes not UTF-8 in any field or title (naming its column and
    // character), a field no cell of a workbook holds, an empty number or
    // name, a number twice, a date that is not one, 退職日 before 入社日.
    // `lines` gives the file's line of each row when read from a file;
    // without it, a row is on the line it will be written on (a line break
    // inside a field moves the rows after it).
    std::optional<StaffListError> problem(std::string_view fileName,
                                          const std::vector<int>& lines = {}) const;

    bool operator==(const StaffList& other) const
    {
        return columns_ == other.columns_ && employees_ == other.employees_
            && format_ == other.format_;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

    void derive(Employee& employee) const;
    void indexEmployee(std::size_t row);
    void reindex();

    std::vector<std::string> columns_;
    std::vector<Employee> employees_;
    StaffFileFormat format_;
    std::size_t numberColumn_ = 0;
    std::size_t nameColumn_ = 0;
    std::optional<std::size_t> kanaColumn_;
    std::optional<std::size_t> joinedColumn_;
    std::optional<std::size_t> leftColumn_;
    Index byNumber_;           // number → its first row
    Index byNumberCore_; // number less width, spaces and leading zeros → its first row
};

// A new list of 社員番号, 氏名, フリガナ, 入社日 and 退職日 with one employee for
// each of `numbers` (in their order, a number given twice once), names
// empty to be filled in, in UTF-8 with a byte order mark and CR LF.
StaffList staffListFromNumbers(const std::vector<std::string>& numbers);

} // namespace stampora::records
