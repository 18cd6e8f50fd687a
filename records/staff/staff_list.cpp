#include "records/staff/staff_list.h"

#include "records/base/calendar.h"
#include "records/base/utf8_text.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace stampora::records {
namespace {

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view withoutLeadingZeros(std::string_view number)
{
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : number.substr(first);
}

// One to `most` ASCII digits, left-padded with zeros to `width`.
bool appendPadded(std::string& out, std::string_view digits, std::size_t most, std::size_t width)
{
    if (digits.empty() || digits.size() > most
        || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    out.append(width - std::min(width, digits.size()), '0');
    out.append(digits);
    return true;
}

std::string errorText(std::string_view fileName, int line, std::string_view reason)
{
    std::string text(fileName);
    if (line > 0)
        text += " の " + std::to_string(line) + " 行目";
    text += ": ";
    text += reason;
    return text;
}

} // namespace

StaffListError::StaffListError(std::string_view fileName, int line, std::string_view reason)
    : std::runtime_error(errorText(fileName, line, reason))
    , line_(line)
{
}

std::optional<std::int64_t> parseStaffDate(std::string_view text)
{
    text = trimmed(text);
    if (text.size() < 8)
        return std::nullopt;
    const char separator = text[4];
    if (separator != '/' && separator != '-')
        return std::nullopt;
    const std::size_t second = text.find(separator, 5);
    if (second == std::string_view::npos)
        return std::nullopt;
    // parseIsoDate keeps the calendar's rules; this only spells the date its way.
    std::string iso;
    if (!appendPadded(iso, text.substr(0, 4), 4, 4))
        return std::nullopt;
    iso += '-';
    if (!appendPadded(iso, text.substr(5, second - 5), 2, 2))
        return std::nullopt;
    iso += '-';
    if (!appendPadded(iso, text.substr(second + 1), 2, 2))
        return std::nullopt;
    return parseIsoDate(iso);
}

bool Employee::employedOn(std::int64_t day) const
{
    return employedDuring(day, day);
}

bool Employee::employedDuring(std::int64_t first, std::int64_t last) const
{
    return (!joined_ || *joined_ <= last) && (!left_ || *left_ >= first);
}

std::string_view staffMarkText(StaffMark mark)
{
    switch (mark) {
    case StaffMark::NotOnList:
        return "名簿にない";
    case StaffMark::OutsideEmployment:
        return "在籍期間外";
    case StaffMark::None:
        break;
    }
    return "";
}

std::string leadingZeroWarning(std::string_view recordNumber, std::string_view listNumber)
{
    return "記録の " + std::string(recordNumber) + " は名簿の " + std::string(listNumber)
         + " と別の番号です";
}

std::optional<std::string> staffHeaderProblem(const std::vector<std::string>& columns)
{
    constexpr std::array titles{staffNumberTitle, staffNameTitle, staffKanaTitle,
                                staffJoinedTitle, staffLeftTitle};
    for (const std::string_view title : titles) {
        std::size_t count = 0;
        for (const std::string& column : columns)
            count += trimmed(column) == title ? 1 : 0;
        if (count > 1)
            return "見出しに " + std::string(title) + " が " + std::to_string(count) + " つあります";
        if (count == 0 && (title == staffNumberTitle || title == staffNameTitle))
            return "見出しに " + std::string(title) + " の列がありません";
    }
    return std::nullopt;
}

StaffList::StaffList(std::vector<std::string> columns, StaffFileFormat format)
    : columns_(std::move(columns))
    , format_(format)
{
    if (const auto problem = staffHeaderProblem(columns_))
        throw std::invalid_argument(*problem);
    numberColumn_ = *columnOf(staffNumberTitle);
    nameColumn_ = *columnOf(staffNameTitle);
    kanaColumn_ = columnOf(staffKanaTitle);
    joinedColumn_ = columnOf(staffJoinedTitle);
    leftColumn_ = columnOf(staffLeftTitle);
}

std::optional<std::size_t> StaffList::columnOf(std::string_view title) const
{
    title = trimmed(title);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (trimmed(columns_[i]) == title)
            return i;
    return std::nullopt;
}

void StaffList::derive(Employee& e) const
{
    e.number_ = e.fields_[numberColumn_];
    e.name_ = e.fields_[nameColumn_];
    e.kana_ = kanaColumn_ ? e.fields_[*kanaColumn_] : std::string();
    e.joined_ = joinedColumn_ ? parseStaffDate(e.fields_[*joinedColumn_]) : std::nullopt;
    e.left_ = leftColumn_ ? parseStaffDate(e.fields_[*leftColumn_]) : std::nullopt;
}

void StaffList::indexEmployee(std::size_t row)
{
    const std::string& number = employees_[row].number_;
    byNumber_.try_emplace(number, row);
    byNumberWithoutZeros_.try_emplace(std::string(withoutLeadingZeros(number)), row);
}

void StaffList::reindex()
{
    byNumber_.clear();
    byNumberWithoutZeros_.clear();
    for (std::size_t row = 0; row < employees_.size(); ++row)
        indexEmployee(row);
}

const Employee* StaffList::find(std::string_view number) const
{
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : &employees_[found->second];
}

const Employee* StaffList::leadingZeroTwin(std::string_view recordNumber) const
{
    if (recordNumber.empty() || find(recordNumber) != nullptr)
        return nullptr;
    const auto found = byNumberWithoutZeros_.find(withoutLeadingZeros(recordNumber));
    return found == byNumberWithoutZeros_.end() ? nullptr : &employees_[found->second];
}

std::vector<const Employee*> StaffList::employedDuring(std::int64_t first,
                                                       std::int64_t last) const
{
    std::vector<const Employee*> employed;
    for (const Employee& e : employees_)
        if (e.employedDuring(first, last))
            employed.push_back(&e);
    return employed;
}

StaffMark StaffList::markFor(std::string_view number, std::int64_t day) const
{
    const Employee* e = find(number);
    if (e == nullptr)
        return StaffMark::NotOnList;
    return e->employedOn(day) ? StaffMark::None : StaffMark::OutsideEmployment;
}

std::size_t StaffList::addEmployee(std::vector<std::string> fields)
{
    if (fields.size() > columns_.size())
        throw std::invalid_argument("more fields than the staff list has columns");
    fields.resize(columns_.size());
    Employee e;
    e.fields_ = std::move(fields);
    derive(e);
    employees_.push_back(std::move(e));
    indexEmployee(employees_.size() - 1);
    return employees_.size() - 1;
}

std::size_t StaffList::addEmployee(std::string_view number, std::string_view name)
{
    std::vector<std::string> fields(columns_.size());
    fields[numberColumn_] = number;
    fields[nameColumn_] = name;
    return addEmployee(std::move(fields));
}

void StaffList::setField(std::size_t row, std::size_t column, std::string text)
{
    Employee& e = employees_.at(row);
    e.fields_.at(column) = std::move(text);
    derive(e);
    if (column == numberColumn_)
        reindex();
}

std::size_t StaffList::ensureColumn(std::string_view title)
{
    if (const auto column = columnOf(title))
        return *column;
    const std::string_view known = trimmed(title);
    if (known.empty())
        throw std::invalid_argument("a staff list column needs a title");
    columns_.emplace_back(title);
    const std::size_t column = columns_.size() - 1;
    if (known == staffKanaTitle)
        kanaColumn_ = column;
    if (known == staffJoinedTitle)
        joinedColumn_ = column;
    if (known == staffLeftTitle)
        leftColumn_ = column;
    for (Employee& e : employees_) {
        e.fields_.emplace_back();
        derive(e);
    }
    return column;
}

std::optional<StaffListError> StaffList::problem(std::string_view fileName,
                                                 const std::vector<int>& lines) const
{
    const auto lineOf = [&](std::size_t row) {
        return row < lines.size() ? lines[row] : static_cast<int>(row) + 2;
    };
    const auto badDate = [&](const Employee& e, std::optional<std::size_t> column) {
        return column && !trimmed(e.fields_[*column]).empty()
            && !parseStaffDate(e.fields_[*column]);
    };
    for (std::size_t row = 0; row < employees_.size(); ++row) {
        const Employee& e = employees_[row];
        const int line = lineOf(row);
        std::string reason;
        if (e.number_.empty()) {
            reason = "社員番号が空です";
        } else if (!fitsInCell(e.number_) || !fitsInCell(e.name_)) {
            reason = std::string(fitsInCell(e.number_) ? "氏名" : "社員番号") + "が "
                   + std::to_string(cellCharacterLimit) + " 文字を超えていて、勤務表のセルに入りません";
        } else if (trimmed(e.name_).empty()) {
            reason = "社員番号 " + e.number_ + " の氏名が空です";
        } else if (const std::size_t first = byNumber_.at(e.number_); first != row) {
            reason = "社員番号 " + e.number_ + " が " + std::to_string(lineOf(first))
                   + " 行目にもあります";
        } else if (badDate(e, joinedColumn_)) {
            reason = "入社日 " + e.fields_[*joinedColumn_] + " は日付ではありません";
        } else if (badDate(e, leftColumn_)) {
            reason = "退職日 " + e.fields_[*leftColumn_] + " は日付ではありません";
        } else if (e.joined_ && e.left_ && *e.left_ < *e.joined_) {
            reason = "退職日 " + e.fields_[*leftColumn_] + " が入社日 "
                   + e.fields_[*joinedColumn_] + " より前です";
        }
        if (!reason.empty())
            return StaffListError(fileName, line, reason);
    }
    return std::nullopt;
}

StaffList staffListFromNumbers(const std::vector<std::string>& numbers)
{
    StaffList list({std::string(staffNumberTitle), std::string(staffNameTitle),
                    std::string(staffKanaTitle), std::string(staffJoinedTitle),
                    std::string(staffLeftTitle)});
    for (const std::string& number : numbers)
        if (list.find(number) == nullptr)
            list.addEmployee(number, "");
    return list;
}

} // namespace stampora::records
