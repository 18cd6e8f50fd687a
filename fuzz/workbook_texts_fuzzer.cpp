// Arbitrary texts written into a workbook through the library, as a
// 社員名簿's names and numbers reach it: sheet names, a page header and
// cells. Whatever the texts, the workbook is written, and every XML part
// of the .xlsx parses with a strict XML parser (libexpat): a control
// character, a cut UTF-8 sequence or U+FFFE let through raw makes a part
// that spreadsheet programs refuse.
//
// Input: texts separated by the byte 0xFF, which UTF-8 never holds (NUL is
// itself worth writing, so it cannot be the separator).
#include "records/sheets/sheet_names.h"
#include "records/sheets/xlsx_book.h"
#include "records/sheets/xlsx_sheet.h"
#include "scratch_folder.h"

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace stampora::records;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "workbook_texts_fuzzer: %s\n", what.c_str());
    std::abort();
}

std::uint32_t le(const std::string& s, std::size_t at, int bytes)
{
    if (at + static_cast<std::size_t>(bytes) > s.size())
        fail("the .xlsx is cut short");
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    return v;
}

std::string inflated(std::string_view deflated, std::size_t size)
{
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        fail("inflateInit2");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        fail("a part does not inflate");
    return out;
}

// Every entry of the zip file's central directory: its name and bytes.
std::vector<std::pair<std::string, std::string>> zipEntries(const std::string& zip)
{
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        fail("no end of central directory");
    const std::uint32_t count = le(zip, end + 10, 2);
    std::size_t at = le(zip, end + 16, 4);
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (le(zip, at, 4) != 0x02014b50)
            fail("a broken central directory");
        const std::uint32_t method = le(zip, at + 10, 2);
        const std::uint32_t packed = le(zip, at + 20, 4);
        const std::uint32_t size = le(zip, at + 24, 4);
        const std::uint32_t nameLength = le(zip, at + 28, 2);
        const std::uint32_t extra = le(zip, at + 30, 2);
        const std::uint32_t comment = le(zip, at + 32, 2);
        const std::uint32_t local = le(zip, at + 42, 4);
        std::string name = zip.substr(at + 46, nameLength);
        const std::size_t data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const std::string_view bytes = std::string_view(zip).substr(data, packed);
        entries.emplace_back(std::move(name),
                             method == 0 ? std::string(bytes) : inflated(bytes, size));
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

void requireWellFormed(const std::string& name, const std::string& xml)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    const std::string why = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    const auto line = XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    if (!ok)
        fail(name + " is not well-formed XML: " + why + " at line " + std::to_string(line));
}

std::vector<std::string> textsOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stampora::fuzz::makeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> texts = textsOf(data, size);
    texts.resize(std::max<std::size_t>(texts.size(), 4));
    const std::filesystem::path file = stampora::fuzz::scratchFolder() / "texts.xlsx";
    {
        XlsxBook book(file);
        const XlsxFormats formats(book.get());
        // As numbers become the 出勤簿 sheets' names, each text a sheet.
        const std::vector<std::string> numbers(texts.begin(), texts.begin() + 4);
        const std::vector<std::string> names = bookSheetNames(numbers);
        for (std::size_t s = 0; s < names.size(); ++s) {
            XlsxSheet sheet(book, names[s], formats);
            sheet.printSetup(false, 0, 1, pageHeader("出勤簿", texts[s], texts[(s + 1) % texts.size()]));
            // -max_len keeps every text within a cell's 32,767 characters.
            for (std::size_t k = 0; k < texts.size(); ++k)
                sheet.text(static_cast<lxw_row_t>(k), 0, texts[k], formats.cells.text);
        }
        book.close();
    }
    std::ifstream in(file, std::ios::binary);
    const std::string zip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& [name, bytes] : zipEntries(zip))
        if (name.ends_with(".xml") || name.ends_with(".rels"))
            requireWellFormed(name, bytes);
    stampora::fuzz::removeFile(file);
    return 0;
}
