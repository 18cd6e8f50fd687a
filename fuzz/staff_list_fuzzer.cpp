// Arbitrary bytes as a 社員名簿 file. Reading never fails but by refusing
// with a message that names the file; a list that reads has no problem, finds
// each of its employees by number and writes back to bytes that read as the
// same list, and so does the same list written in each of the other formats
// that can hold its text (code page 932 may refuse a character, and must say
// so rather than write something else).
#include "records/staff/staff_file.h"
#include "records/staff/staff_list.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace stampora::records;

constexpr std::string_view fileName = "staff.csv";

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "staff_list_fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void require(bool holds, const char* what, const std::string& detail = {})
{
    if (!holds)
        fail(what, detail);
}

void checkLookups(const StaffList& list)
{
    require(!list.problem(fileName), "a list that reads has a problem");
    for (const Employee& e : list.employees()) {
        require(list.find(e.number()) == &e, "an employee is not found by number", e.number());
        require(list.numberTwin(e.number()) == nullptr, "a listed number has a twin",
                e.number());
        require(e.fields().size() == list.columns().size(), "a row is not as wide as the header");
        if (e.joined() && e.left())
            require(*e.joined() <= *e.left(), "退職日 before 入社日 was read");
    }
}

// Writes `list` in its format and requires the bytes to read back as it.
void checkRoundTrip(const StaffList& list, bool mayRefuse)
{
    std::string bytes;
    try {
        bytes = staffListText(list, fileName);
    } catch (const StaffListError& e) {
        if (!mayRefuse)
            fail("a list read from a file is refused on writing", e.what());
        return;
    }
    try {
        const StaffList again = parseStaffList(bytes, fileName);
        require(again == list, "what was written reads as another list", bytes);
        require(staffListText(again, fileName) == bytes, "writing again gives other bytes", bytes);
    } catch (const StaffListError& e) {
        fail("what was written is refused on reading", std::string(e.what()) + "\n" + bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StaffList list({"社員番号", "氏名"});
    try {
        list = parseStaffList(bytes, fileName);
    } catch (const StaffListError& e) {
        const std::string_view what = e.what();
        require(what.starts_with(std::string(fileName) + (e.line() > 0 ? " の " : ": ")),
                "a refusal does not name the file and line", e.what());
        require(e.line() >= 0, "a refusal on a negative line");
        return 0;
    }
    checkLookups(list);
    checkRoundTrip(list, false);
    const StaffFileFormat read = list.format();
    for (const StaffEncoding encoding :
         {StaffEncoding::Utf8, StaffEncoding::Utf8WithBom, StaffEncoding::Cp932}) {
        list.setFormat({encoding, !read.crlf});
        // A UTF-8 list may hold what code page 932 cannot; the reverse never.
        checkRoundTrip(list, encoding == StaffEncoding::Cp932 && read.encoding != StaffEncoding::Cp932);
    }
    return 0;
}
