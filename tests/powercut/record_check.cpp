/*
 * Reads the logs of a power-cut run into a Ledger and checks the record files against it. readLog
 * files each log line as a tried number, an acknowledged number or a failure text, and every log
 * is meant to be read into the same Ledger before checkRecordFiles runs. checkRecordFiles builds
 * the expected line of every tried or acknowledged number, then walks each file in recordFileNames
 * line by line. It counts exact record lines per number and flags a bare LF, a record glued after
 * other bytes, and torn pieces. Per file it then reports duplicate records and acknowledged
 * numbers that are not there as whole lines, with visible making bytes printable for the messages.
 */
#include "tests/powercut/record_check.h"

#include "tests/powercut/powercut_record.h"
#include "core/record_journal.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace stampora::powercut {
namespace {

// A missing or unreadable file gives an empty string, because the stream fails and the iterator
// starts at its end. Such a file then has no lines, so every acknowledged record counts as lost in
// it.
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a file, each with its LF; a last line without one is the
// file's torn tail.
std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        // The end includes the LF, so each line keeps its terminator and the CR LF test can see
        // it. A tail without one runs to the end of the bytes: "a\r\nb" gives "a\r\n" and "b".
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        lines.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end);
    }
    return lines;
}

// The number of the record whose field starts at `at` ("12345678",), if any.
std::string numberAt(std::string_view line, std::size_t at)
{
    // The field takes 11 bytes: a quote, 8 digits, a quote and a comma. For example, at 0 in
    // "\"00001234\",..." it yields "00001234". Any other shape, or a line too short, gives an
    // empty string.
    if (line.size() < at + 11 || line[at] != '"' || line[at + 9] != '"' || line[at + 10] != ',')
        return {};
    for (std::size_t i = at + 1; i < at + 9; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i])))
            return {};
    return std::string(line.substr(at + 1, 8));
}

std::string someOf(const std::vector<std::string>& numbers)
{
    std::string text;
    // At most five numbers are shown, and ", ..." marks that more exist. Seven numbers a to g give
    // "a, b, c, d, e, ...".
    for (std::size_t i = 0; i < numbers.size() && i < 5; ++i)
        text += (i == 0 ? "" : ", ") + numbers[i];
    return numbers.size() > 5 ? text + ", ..." : text;
}

} // namespace

void readLog(const std::filesystem::path& log, Ledger& ledger)
{
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // The number is everything after the prefix. Any other line, blank ones included, is kept
        // whole as a failure, prefixed with the log's file name.
        if (line.starts_with("try "))
            ledger.tried.insert(line.substr(4));
        else if (line.starts_with("ok "))
            ledger.acknowledged.insert(line.substr(3));
        else
            ledger.failures.push_back(log.filename().string() + ": " + line);
    }
}

Findings checkRecordFiles(const std::filesystem::path& folder, const Ledger& ledger)
{
    // Maps each number to the exact bytes its record should have. Acknowledged numbers that were
    // never logged as tried are added too, and the count test avoids rebuilding lines already
    // made.
    std::map<std::string, std::string> lineOf;
    for (const std::string& number : ledger.tried)
        lineOf[number] = recordLine(recordFor(number));
    for (const std::string& number : ledger.acknowledged)
        if (!lineOf.count(number))
            lineOf[number] = recordLine(recordFor(number));

    Findings findings;
    for (const std::string_view name : recordFileNames) {
        const std::filesystem::path path = folder / name;
        const std::string file(name);
        const std::string bytes = readAll(path);
        // Counts, for this file only, how many lines equal each number's whole record.
        std::map<std::string, int> whole;
        int lineNumber = 0;
        for (const std::string_view line : splitLines(bytes)) {
            ++lineNumber;
            const std::string where = file + " line " + std::to_string(lineNumber);
            // This test runs before matching, so a bare LF is reported whether or not the line is
            // a known record.
            if (line.ends_with("\n") && !line.ends_with("\r\n"))
                findings.problems.push_back(where + " ends in LF without CR: " + visible(line));
            const std::string number = numberAt(line, 0);
            const auto known = lineOf.find(number);
            if (known != lineOf.end() && line == known->second) {
                ++whole[number];
                continue;
            }
            bool glued = false;
            // The search starts at index 1 because a record at the line's start was handled above.
            // Each later quote is tried as the start of a record field. A torn "\"0000" followed
            // on the same line by a whole record is caught at the second quote.
            for (std::size_t at = line.find('"', 1); at != std::string_view::npos;
                 at = line.find('"', at + 1)) {
                const auto record = lineOf.find(numberAt(line, at));
                if (record != lineOf.end() && line.substr(at).starts_with(record->second)) {
                    findings.problems.push_back(where + " holds record " + record->first
                                                + " after other bytes: " + visible(line));
                    glued = true;
                }
            }
            // A line that is neither a whole record nor holds a glued one counts as a torn piece
            // only when it ends in LF, that is, when more bytes followed it. The file's
            // unterminated last line is its torn tail and is not counted.
            if (!glued && line.ends_with("\n"))
                ++findings.tornPieces;
        }
        for (const auto& [number, count] : whole)
            if (count > 1)
                findings.problems.push_back(file + " holds record " + number + " "
                                            + std::to_string(count) + " times");
        std::vector<std::string> lost;
        // Losses are checked per file, so every acknowledged number must be a whole line in each
        // record file.
        for (const std::string& number : ledger.acknowledged)
            if (!whole.count(number))
                lost.push_back(number);
        if (!lost.empty())
            findings.problems.push_back(
                file + (std::filesystem::exists(path) ? "" : " (missing)") + ": "
                + std::to_string(lost.size()) + " acknowledged records lost: " + someOf(lost));
    }
    return findings;
}

std::string visible(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so escapes in the text can't be mistaken for literal
        // bytes: '\\' becomes "\x5C" and CR becomes "\x0D".
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            text += c;
        } else {
            char escaped[8];
            // Eight bytes hold the four characters of "\xNN" and the terminating null.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace stampora::powercut
