// Drives a stamp board and recordLine with arbitrary bytes as the typed
// entry and checks every line the journal makes against an encoding built
// here character by character with iconv's CP932 table, and that it reads
// back: parseRecordLine gives a record whose line is that line. The three
// texts of recordLine are also read as a line of their own, which must be
// no record or one that reads the same once written again.
//
// The input is a list of commands, each an opcode byte (taken modulo 5)
// followed by its operands:
//   0 setEntry    length byte (modulo 64), that many bytes of entry
//   1 stamp       kind byte, then year (2 bytes), month, day, hour, minute, weekday
//   2 cancel
//   3 record      into a journal in a scratch folder, read back afterwards
//   4 recordLine  three texts, each a length byte and its bytes
#include "core/record_journal.h"
#include "core/stamp_board.h"
#include "core/time_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <iconv.h>
#include <unistd.h>

namespace {

using stampora::StampRecord;

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "board_fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string hex(std::string_view bytes)
{
    std::string out;
    char buffer[4];
    for (const char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size)
    {
    }
    bool empty() const { return at_ >= size_; }
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0u; }
    std::string text()
    {
        const std::size_t length = byte() % 64;
        const std::size_t n = std::min(length, size_ - std::min(at_, size_));
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

// The extent of the character starting at s[i] by the table of well-formed
// UTF-8 byte sequences: a whole character, or the longest start of one
// (at least one byte), which the journal writes as a single '?'.
struct Extent {
    std::size_t length = 1;
    bool whole = false;
};

Extent nextCharacter(std::string_view s, std::size_t i)
{
    const unsigned lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80)
        return {1, true};
    std::size_t needed = 0;
    unsigned secondLow = 0x80;
    unsigned secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return {1, false};
    }
    std::size_t k = 1;
    for (; k < needed && i + k < s.size(); ++k) {
        const unsigned b = static_cast<unsigned char>(s[i + k]);
        const unsigned low = k == 1 ? secondLow : 0x80;
        const unsigned high = k == 1 ? secondHigh : 0xBF;
        if (b < low || b > high)
            break;
    }
    return {k, k == needed};
}

// What one field must become: ASCII other than the control characters as
// it is, every other whole character by iconv's CP932 table where it has
// one, everything else one '?'.
std::string expectedField(std::string_view text)
{
    static const iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        fail("no CP932 converter in iconv");
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const Extent c = nextCharacter(text, i);
        const unsigned lead = static_cast<unsigned char>(text[i]);
        if (!c.whole || lead < 0x20 || lead == 0x7F) {
            out += '?';
        } else if (lead < 0x80) {
            out += text[i];
        } else {
            char input[4];
            text.copy(input, c.length, i);
            char output[8];
            char* in = input;
            char* o = output;
            std::size_t inLeft = c.length;
            std::size_t outLeft = sizeof output;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
                out += '?';
            else
                out.append(output, static_cast<std::size_t>(o - output));
        }
        i += c.length;
    }
    return out;
}

// A record the board can hand the journal: time and status both empty, or a
// real stamp time and a status word.
bool writable(const StampRecord& record)
{
    return record.stampedAt.empty() && record.status.empty()
        ? true
        : stampora::parseStampTime(record.stampedAt) && stampora::stampKindOf(record.status);
}

void checkReadBack(const StampRecord& record, const std::string& line)
{
    if (!writable(record))
        return;
    const stampora::ParsedLine parsed = stampora::parseRecordLine(line);
    if (parsed.fault != stampora::LineFault::None)
        fail("a line the journal writes does not read back", hex(line));
    if (stampora::recordLine(parsed.record) != line)
        fail("a line read back is written differently", hex(line));
}

void checkReadAnything(const std::string& bytes)
{
    const stampora::ParsedLine parsed = stampora::parseRecordLine(bytes);
    if (parsed.fault != stampora::LineFault::None)
        return;
    const stampora::ParsedLine again = stampora::parseRecordLine(stampora::recordLine(parsed.record));
    if (again.fault != stampora::LineFault::None || !(again.record == parsed.record))
        fail("a record read from bytes does not read the same once written", hex(bytes));
}

void checkLine(const StampRecord& record, const std::string& line)
{
    if (line.size() < 10 || line.compare(line.size() - 2, 2, "\r\n") != 0)
        fail("the line does not end in CR LF", hex(line));
    for (std::size_t i = 0; i + 2 < line.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        if (b < 0x20 || b == 0x7F)
            fail("a control byte inside the line", hex(line));
    }
    const std::string expected = "\"" + expectedField(record.number) + "\",\""
        + expectedField(record.stampedAt) + "\",\"" + expectedField(record.status) + "\"\r\n";
    if (line != expected)
        fail("the line differs from the character-by-character encoding",
             "number " + hex(record.number) + "\nstamp time " + hex(record.stampedAt)
                 + "\nstatus " + hex(record.status) + "\nline     " + hex(line)
                 + "\nexpected " + hex(expected));
    checkReadBack(record, line);
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder for the journal, on a memory file system where there is
// one: the syncs there cost nothing, and the disk is not what is tried here.
std::filesystem::path scratch;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

bool isStampTime(const std::string& s)
{
    // "YYYY/MM/DD HH:MM"
    static constexpr std::string_view shape = "9999/99/99 99:99";
    if (s.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (shape[i] == '9' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i])
            return false;
    return true;
}

void stamp(stampora::StampBoard& board, Input& in)
{
    const auto kind = static_cast<stampora::StampKind>(in.byte() % 4);
    stampora::LocalDateTime t;
    const unsigned high = in.byte();
    t.year = 1000 + static_cast<int>((high << 8 | in.byte()) % 9000);
    t.month = 1 + static_cast<int>(in.byte() % 12);
    t.day = 1 + static_cast<int>(in.byte() % 31);
    t.hour = static_cast<int>(in.byte() % 24);
    t.minute = static_cast<int>(in.byte() % 60);
    t.weekday = static_cast<int>(in.byte() % 7);

    const std::string entry = board.entry();
    const std::string echo = board.lastRecord();
    board.stamp(kind, t);
    if (entry.empty()) {
        if (!board.number().empty() || !board.stampedAt().empty() || !board.status().empty()
            || !board.lastRecord().empty())
            fail("a stamp with an empty entry left texts behind");
    } else if (board.number() != entry || board.status() != stampora::statusWord(kind)
               || !isStampTime(board.stampedAt()) || board.lastRecord() != echo
               || board.entry() != entry) {
        fail("a stamp did not take the entry, the kind and the time", hex(entry));
    }
}

void record(stampora::StampBoard& board)
{
    // Emptied first, so each file must hold exactly this one line afterwards.
    for (const std::string_view name : stampora::recordFileNames)
        std::filesystem::resize_file(scratch / name, 0);
    const StampRecord pending{board.number(), board.stampedAt(), board.status()};
    const stampora::RecordJournal journal(scratch);
    try {
        board.record(journal);
    } catch (const std::system_error& e) {
        fail("the journal failed in the scratch folder", e.what());
    }
    for (const std::string_view name : stampora::recordFileNames) {
        const std::string bytes = readFile(scratch / name);
        checkLine(pending, bytes);
    }
    const std::string echo =
        pending.number + "     " + pending.stampedAt + "            " + pending.status;
    if (board.lastRecord() != echo || !board.entry().empty() || !board.number().empty()
        || !board.stampedAt().empty() || !board.status().empty())
        fail("the board after recording is not the echo and four empty texts");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    std::string pattern = (base / "stampora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("mkdtemp failed", pattern);
    scratch = pattern;
    std::atexit(removeScratch);
    for (const std::string_view name : stampora::recordFileNames)
        std::ofstream(scratch / name, std::ios::binary);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    stampora::StampBoard board;
    while (!in.empty()) {
        switch (in.byte() % 5) {
        case 0: {
            std::string entry = in.text();
            board.setEntry(entry);
            if (board.entry() != entry)
                fail("the entry was not kept as given", hex(entry));
            break;
        }
        case 1:
            stamp(board, in);
            break;
        case 2:
            board.cancel();
            if (!board.entry().empty() || !board.number().empty() || !board.stampedAt().empty()
                || !board.status().empty() || !board.lastRecord().empty())
                fail("cancel left a text behind");
            break;
        case 3:
            record(board);
            break;
        case 4: {
            StampRecord r;
            r.number = in.text();
            r.stampedAt = in.text();
            r.status = in.text();
            checkLine(r, stampora::recordLine(r));
            checkReadAnything(r.number + r.stampedAt + r.status + "\r\n");
            break;
        }
        }
    }
    return 0;
}
