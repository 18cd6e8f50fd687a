/*
 * Holds the staff list as rows of raw fields under a header. Each Employee's number, name, kana
 * and dates are derived from the columns whose trimmed titles match the known ones. derive must
 * run again whenever fields or column positions change, and both indexes (exact number and number
 * core) must be rebuilt when a number changes; setField and ensureColumn do both. Exact-number
 * lookups serve the marks and problem's duplicate check, where the first row wins. numberCore
 * finds a row whose number differs only in width, surrounding spaces or leading zeros. problem
 * reports the first header or row fault, with the file line it is on.
 */
#include "records/staff/staff_list.h"

#include "records/base/calendar.h"
#include "records/base/utf8_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace stampora::records {
namespace {

std::string_view trimmed(std::string_view text)
{
    // Only ASCII space and tab are trimmed; text that is all blanks gives an empty view.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view withoutLeadingZeros(std::string_view number)
{
    // All zeros, such as 000, becomes empty, so 000 and 0 share a core.
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : number.substr(first);
}

constexpr std::string_view ideographicSpace = "\u3000";

// Spaces around, ASCII or full-width (U+3000), taken away.
std::string_view withoutSpaces(std::string_view text)
{
    for (;;) {
        const std::string_view before = text;
        text = trimmed(text);
        while (text.starts_with(ideographicSpace))
            text.remove_prefix(ideographicSpace.size());
        while (text.ends_with(ideographicSpace))
            text.remove_suffix(ideographicSpace.size());
        if (text == before)
            return text;
    }
}

// Full-width digits and Latin letters (U+FF10..U+FF5A) as their ASCII forms.
std::string narrowed(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8CharAt(text, i);
        // Only three-byte characters in U+FF10..U+FF5A are mapped. That block mirrors ASCII
        // 0x30..0x7A, so subtracting 0xFF10 and adding '0' works: Ｚ (U+FF3A) becomes Z. Every
        // other byte is copied one at a time.
        if (c.length == 3 && c.code >= 0xFF10 && c.code <= 0xFF5A) {
            out += static_cast<char>(c.code - 0xFF10 + '0');
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// What a number is once width, spaces and leading zeros are set aside.
std::string numberCore(std::string_view number)
{
    const std::string narrow = narrowed(withoutSpaces(number));
    return std::string(withoutLeadingZeros(narrow));
}

// Cleaning changes the length only when it removes something; narrowing shrinks each three-byte
// full-width character to one byte.
bool hasSpacesAround(std::string_view text) { return withoutSpaces(text).size() != text.size(); }
bool hasFullWidth(std::string_view text) { return narrowed(text).size() != text.size(); }

// One to `most` ASCII digits, left-padded with zeros to `width`.
bool appendPadded(std::string& out, std::string_view digits, std::size_t most, std::size_t width)
{
    // The padding never underflows, because min caps it; for example, "5" for a month becomes
    // "05", and "123" with most 2 fails.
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
    // A line of 0 or less leaves the line out of the message.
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
    // Accepts yyyy/m/d or yyyy-m-d with the same separator twice, and month and day of one or two
    // digits. The minimum of 8 characters is the length of 2003/2/5, which becomes 2003-02-05.
    // "2003/2-5" fails because there is no second '/'.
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
    // A missing date is an open end: no joining date means employed from any time, and no leaving
    // date means still employed. Otherwise the span must overlap [first, last], joining by `last`
    // and leaving no earlier than `first`.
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
    // None, and any other value, gives empty text.
    return "";
}

std::string numberTwinWarning(std::string_view recordNumber, std::string_view listNumber)
{
    // If either number has surrounding spaces, both are bracketed. The reason mentions full width
    // only when just one side uses it.
    const bool spaces = hasSpacesAround(listNumber) || hasSpacesAround(recordNumber);
    // Spaces are shown between brackets, or they would not be seen at all.
    const auto shown = [spaces](std::string_view number) {
        return spaces ? "「" + std::string(number) + "」" : std::string(number);
    };
    std::string warning = "記録の " + shown(recordNumber) + " は名簿の " + shown(listNumber)
        + " と別の番号です";
    std::string why;
    if (hasFullWidth(listNumber) != hasFullWidth(recordNumber))
        why = hasFullWidth(listNumber) ? "名簿の番号は全角です" : "記録の番号は全角です";
    if (spaces)
        why += std::string(why.empty() ? "" : "、") + "前後に空白があります";
    return why.empty() ? warning : warning + "（" + why + "）";
}

std::optional<std::string> staffHeaderProblem(const std::vector<std::string>& columns)
{
    // Each known title may appear at most once among the trimmed column titles, and only the
    // number and name titles must appear; the first title that breaks a rule decides the message.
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
    // The check here guarantees that the dereferences of the number and name columns below never
    // meet an empty optional.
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
    // Returns the first match; the header check keeps known titles unique.
    title = trimmed(title);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (trimmed(columns_[i]) == title)
            return i;
    return std::nullopt;
}

// Copies rather than views, so fields can change afterwards. A date that does not parse is simply
// absent here, and problem reports it.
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
    // try_emplace keeps the first row for a number, so a duplicate maps to the earlier row;
    // problem relies on this to name the first line.
    byNumber_.try_emplace(number, row);
    byNumberCore_.try_emplace(numberCore(number), row);
}

void StaffList::reindex()
{
    byNumber_.clear();
    byNumberCore_.clear();
    for (std::size_t row = 0; row < employees_.size(); ++row)
        indexEmployee(row);
}

const Employee* StaffList::find(std::string_view number) const
{
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : &employees_[found->second];
}

// Only when the exact number is absent: a record's ０１２ finds the list's row for 12 through their
// shared core "12".
const Employee* StaffList::numberTwin(std::string_view recordNumber) const
{
    if (recordNumber.empty() || find(recordNumber) != nullptr)
        return nullptr;
    const auto found = byNumberCore_.find(numberCore(recordNumber));
    return found == byNumberCore_.end() ? nullptr : &employees_[found->second];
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
    // A longer row is refused, a shorter one is padded with empty fields; returns the new row's
    // index.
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
    // at() throws out_of_range for a bad row or column.
    Employee& e = employees_.at(row);
    e.fields_.at(column) = std::move(text);
    derive(e);
    // The indexes are rebuilt whole, because the old number's entry may have to pass to a later
    // row with the same number.
    if (column == numberColumn_)
        reindex();
}

std::size_t StaffList::ensureColumn(std::string_view title)
{
    if (const auto column = columnOf(title))
        return *column;
    // The stored title is the text as given, while the kana, joined and left roles compare the
    // trimmed title.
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
    // Every row gains an empty field and is derived again for its new column positions.
    for (Employee& e : employees_) {
        e.fields_.emplace_back();
        derive(e);
    }
    return column;
}

std::optional<std::string> staffFieldProblem(const std::vector<std::string>& columns,
                                             const std::vector<std::string>& fields, int& line)
{
    // `line` comes in as the record's first line and is advanced past each line break before a
    // fault. The place adds the column's title only for a row's field: when columns and fields are
    // the same vector (the header), it is left out.
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const std::string& field = fields[c];
        const std::string place = std::to_string(c + 1) + " 列目"
            + (c < columns.size() && !columns[c].empty() && &columns != &fields
                   ? "（" + columns[c] + "）"
                   : std::string());
        if (const std::optional<TextFault> fault = textFault(field)) {
            // The line the fault is on, for a field that runs over several.
            line += static_cast<int>(std::count(
                field.begin(), field.begin() + static_cast<std::ptrdiff_t>(fault->offset), '\n'));
            return place + "の " + std::to_string(fault->character) + " 文字目に"
                + textFaultName(*fault) + (fault->notUtf8 ? "" : " ")
                + "があります（表計算ソフトで消してください）";
        }
        if (!fitsInCell(field))
            return place + "が " + std::to_string(cellCharacterLimit)
                + " 文字を超えていて、勤務表のセルに入りません";
        // A clean field still moves line on by its line breaks, so a fault in a later field lands
        // on the right line.
        line += static_cast<int>(std::count(field.begin(), field.end(), '\n'));
    }
    return std::nullopt;
}

std::optional<StaffListError> StaffList::problem(std::string_view fileName,
                                                 const std::vector<int>& fileLines) const
{
    // Without the file's lines, each row's line as it will be written: a
    // line break inside a field moves the rows after it down.
    std::vector<int> lines = fileLines;
    if (lines.size() < employees_.size()) {
        int next = 2;
        for (const std::string& column : columns_)
            next += static_cast<int>(std::count(column.begin(), column.end(), '\n'));
        lines.clear();
        for (const Employee& e : employees_) {
            lines.push_back(next);
            next += 1;
            for (const std::string& field : e.fields_)
                next += static_cast<int>(std::count(field.begin(), field.end(), '\n'));
        }
    }
    {
        int line = 1;
        if (auto reason = staffFieldProblem(columns_, columns_, line))
            return StaffListError(fileName, line, "見出しの " + *reason);
    }
    // A blank date is allowed; only text that parseStaffDate refuses counts as bad.
    const auto badDate = [&](const Employee& e, std::optional<std::size_t> column) {
        return column && !trimmed(e.fields_[*column]).empty()
            && !parseStaffDate(e.fields_[*column]);
    };
    // Checks run in this order for each row, and the first fault of the first faulty row is
    // returned.
    for (std::size_t row = 0; row < employees_.size(); ++row) {
        const Employee& e = employees_[row];
        int line = lines[row];
        std::string reason;
        if (auto fieldReason = staffFieldProblem(columns_, e.fields_, line)) {
            reason = std::move(*fieldReason);
        } else if (e.number_.empty()) {
            reason = "社員番号が空です";
        } else if (trimmed(e.name_).empty()) {
            reason = "社員番号 " + e.number_ + " の氏名が空です";
        } else if (const std::size_t first = byNumber_.at(e.number_); first != row) {
            reason = "社員番号 " + e.number_ + " が " + std::to_string(lines[first])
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
    // The five known titles in order, with the default format; a repeated number is added once,
    // with an empty name.
    StaffList list({std::string(staffNumberTitle), std::string(staffNameTitle),
                    std::string(staffKanaTitle), std::string(staffJoinedTitle),
                    std::string(staffLeftTitle)});
    for (const std::string& number : numbers)
        if (list.find(number) == nullptr)
            list.addEmployee(number, "");
    return list;
}

} // namespace stampora::records
