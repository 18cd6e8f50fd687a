/*
 * Tests the code page 932 record line in both directions. recordLine must produce exact bytes,
 * compared as hex, and parseRecordLine must read good lines back to the same record and give each
 * bad line a specific LineFault. Status words must map to StampKind and back. Seeded random tests
 * check that writing then reading keeps a line's bytes, that damaged lines are rejected or read
 * consistently, and that one reused RecordLineReader answers each line as parseRecordLine does
 * alone.
 */
#include "core/cp932.h"
#include "core/record_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace stampora {
namespace {

// Shows bytes as hex so that a wrong encoding is readable in a failure.
std::string hex(const std::string& bytes)
{
    std::string out;
    char two[4];
    // Each byte becomes two uppercase hex digits and a space, so "AB" shows as "41 42 ". Reading
    // through unsigned char keeps bytes above 0x7F from printing sign-extended, and two holds the
    // three characters plus the terminating NUL.
    for (const unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    return out;
}

struct LineCase {
    std::string name;
    StampRecord record;
    std::string bytes;
};

class RecordLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(RecordLine, EncodesInCodePage932)
{
    EXPECT_EQ(hex(recordLine(GetParam().record)), hex(GetParam().bytes));
}

const std::string at = "2003/02/15 08:59";

// Quotes and commas inside a field are written as they are, never doubled. Characters with no code
// page 932 form, and control characters, each become one "?": in "1\r\n2\t3\x7F" the CR, LF, tab
// and DEL give four. Invalid input gives one "?" per bad piece, as the three bytes of the
// surrogate case give three.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLine,
    ::testing::Values(
        LineCase{"worked_example", {"305", at, "出勤"},
                 "\"305\",\"2003/02/15 08:59\",\"\x8F\x6F\x8B\xCE\"\r\n"},
        LineCase{"empty_record", {"", "", ""}, "\"\",\"\",\"\"\r\n"},
        LineCase{"go_out", {"1", at, "外出"}, "\"1\",\"" + at + "\",\"\x8A\x4F\x8F\x6F\"\r\n"},
        LineCase{"come_back", {"1", at, "復帰"}, "\"1\",\"" + at + "\",\"\x95\x9C\x8B\x41\"\r\n"},
        LineCase{"clock_out", {"1", at, "退勤"}, "\"1\",\"" + at + "\",\"\x91\xDE\x8B\xCE\"\r\n"},
        LineCase{"quote_and_comma_unchanged", {"3\"0,5", "", ""}, "\"3\"0,5\",\"\",\"\"\r\n"},
        LineCase{"spaces_kept", {"  ", "", ""}, "\"  \",\"\",\"\"\r\n"},
        // Code page 932's own extensions, which plain Shift_JIS lacks.
        LineCase{"cp932_extensions", {"①～ⅰ", "", ""},
                 "\"\x87\x40\x81\x60\xFA\x40\",\"\",\"\"\r\n"},
        LineCase{"half_width_katakana_and_kanji", {"ｱ社員", "", ""},
                 "\"\xB1\x8E\xD0\x88\xF5\",\"\",\"\"\r\n"},
        LineCase{"unrepresentable_letters", {"caf\xC3\xA9\xF0\x9F\x98\x80", "", ""},
                 "\"caf??\",\"\",\"\"\r\n"},
        LineCase{"line_breaks_and_controls", {"1\r\n2\t3\x7F", "", ""},
                 "\"1??2?3?\",\"\",\"\"\r\n"},
        LineCase{"invalid_utf8", {"\xFF" "1" "\xE3\x81" "2" "\xC0\xAF", "", ""},
                 "\"?1?2??\",\"\",\"\"\r\n"},
        LineCase{"surrogate_encoded", {"\xED\xA0\x80", "", ""}, "\"???\",\"\",\"\"\r\n"},
        LineCase{"truncated_at_end", {"9\xE5\x87", "", ""}, "\"9?\",\"\",\"\"\r\n"}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return row.param.name; });

TEST(RecordLineSize, WorkedExampleIsThirtyThreeBytes)
{
    // The 33 bytes are six quotes, two commas, three digits, 16 for the time, four for the status
    // word and two for CR LF. An empty record keeps only quotes, commas and CR LF, which is 10
    // bytes.
    EXPECT_EQ(recordLine({"305", at, "出勤"}).size(), 33u);
    EXPECT_EQ(recordLine({"", "", ""}).size(), 10u);
}

TEST(StatusWord, KindOfEachWordIsItsKind)
{
    // stampKindOf must take back every word statusWord gives. Near misses, such as a trailing
    // space, a prefix, a doubled word or an ASCII word, give no kind.
    for (const StampKind kind :
         {StampKind::ClockIn, StampKind::GoOut, StampKind::ComeBack, StampKind::ClockOut})
        EXPECT_EQ(stampKindOf(statusWord(kind)), kind);
    for (const std::string word : {"", "出勤 ", "出", "出勤出勤", "in"})
        EXPECT_EQ(stampKindOf(word), std::nullopt) << word;
}

// The byte form the worked example gives for the status 出勤.
const std::string clockIn = "\x8F\x6F\x8B\xCE";

struct ParseCase {
    std::string name;
    std::string bytes;
    StampRecord record;
};

class ParseGood : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseGood, ReadsTheRecordBack)
{
    // Besides the fields, the parsed record is written again and must give the very same bytes, so
    // parsing loses nothing recordLine put in.
    const ParsedLine parsed = parseRecordLine(GetParam().bytes);
    ASSERT_EQ(parsed.fault, LineFault::None);
    EXPECT_EQ(parsed.record, GetParam().record);
    EXPECT_EQ(hex(recordLine(parsed.record)), hex(GetParam().bytes));
}

// The number may be empty and may hold quotes and commas, since it is never escaped. The kanji
// case has a trail byte equal to ASCII backslash, which must stay part of its character.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseGood,
    ::testing::Values(
        ParseCase{"worked_example", "\"305\",\"2003/02/15 08:59\",\"" + clockIn + "\"\r\n",
                  {"305", at, "出勤"}},
        ParseCase{"empty_record", "\"\",\"\",\"\"\r\n", {"", "", ""}},
        ParseCase{"number_without_time_or_status", "\"305\",\"\",\"\"\r\n", {"305", "", ""}},
        ParseCase{"empty_number", "\"\",\"" + at + "\",\"" + clockIn + "\"\r\n", {"", at, "出勤"}},
        // The number holds what looks like a whole record: only reading
        // from the right finds the real time and status.
        ParseCase{"number_holding_a_record",
                  "\"1\",\"2001/01/01 00:00\",\"\x91\xDE\x8B\xCE\",\"" + at + "\",\"" + clockIn
                      + "\"\r\n",
                  {"1\",\"2001/01/01 00:00\",\"退勤", at, "出勤"}},
        ParseCase{"number_of_quotes", "\"\"\"\",\"\",\"\"\r\n", {"\"\"", "", ""}},
        ParseCase{"number_ending_in_quote_comma", "\"3\",\",\"" + at + "\",\"" + clockIn
                      + "\"\r\n", {"3\",", at, "出勤"}},
        ParseCase{"kanji_with_backslash_trail_byte", "\"\x83\x5C\x95\x5C\",\"\",\"\"\r\n",
                  {"ソ表", "", ""}},
        ParseCase{"leap_day", "\"9\",\"2004/02/29 23:59\",\"" + clockIn + "\"\r\n",
                  {"9", "2004/02/29 23:59", "出勤"}}),
    [](const ::testing::TestParamInfo<ParseCase>& row) { return row.param.name; });

struct FaultCase {
    std::string name;
    std::string bytes;
    LineFault fault;
};

class ParseBad : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ParseBad, NamesWhyTheLineIsNoRecord)
{
    EXPECT_EQ(parseRecordLine(GetParam().bytes).fault, GetParam().fault);
}

// good lacks its CR LF, so each case chooses its own ending.
const std::string good = "\"305\",\"2003/02/15 08:59\",\"" + clockIn + "\"";

std::string withTime(const std::string& time)
{
    return "\"305\",\"" + time + "\",\"" + clockIn + "\"\r\n";
}

// Several cases fix which fault wins. A missing CR LF beats everything else, even on an empty
// line, and a bad encoding beats a bad shape. Zero bytes ahead of a line give ControlCharacter,
// and so does a lone CR inside one. The time must be a zero-padded slash-and-colon date of a real
// calendar minute. The status must be one of the four words' exact bytes, and time and status must
// be both empty or both set.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseBad,
    ::testing::Values(
        FaultCase{"torn_half_line", good.substr(0, 12), LineFault::NoLineEnd},
        FaultCase{"torn_before_lf", good + "\r", LineFault::NoLineEnd},
        FaultCase{"lf_without_cr", good + "\n", LineFault::NoLineEnd},
        FaultCase{"nothing", "", LineFault::NoLineEnd},
        FaultCase{"blank_line", "\r\n", LineFault::NotThreeFields},
        FaultCase{"lone_lead_byte_in_number", "\"30\x81\",\"\",\"\"\r\n",
                  LineFault::NotCodePage932},
        FaultCase{"unassigned_code", "\"\x85\x40\",\"" + at + "\",\"" + clockIn + "\"\r\n",
                  LineFault::NotCodePage932},
        FaultCase{"bad_encoding_wins_over_bad_shape", "\xFF\xFF\r\n", LineFault::NotCodePage932},
        FaultCase{"nul_bytes_of_a_power_cut", std::string(6, '\0') + good + "\r\n",
                  LineFault::ControlCharacter},
        FaultCase{"tab_in_number", "\"3\t5\",\"\",\"\"\r\n", LineFault::ControlCharacter},
        FaultCase{"two_lines_run_together", good + "\r" + good + "\r\n",
                  LineFault::ControlCharacter},
        FaultCase{"two_fields", "\"305\",\"" + at + "\"\r\n", LineFault::NotThreeFields},
        FaultCase{"four_fields_unquoted_tail", good + ",x\r\n", LineFault::NotThreeFields},
        FaultCase{"no_quotes", "305,2003/02/15 08:59," + clockIn + "\r\n",
                  LineFault::NotThreeFields},
        FaultCase{"space_after_comma", "\"305\", \"" + at + "\",\"" + clockIn + "\"\r\n",
                  LineFault::NotThreeFields},
        FaultCase{"month_13", withTime("2003/13/15 08:59"), LineFault::BadStampTime},
        FaultCase{"no_feb_29_in_2003", withTime("2003/02/29 08:59"), LineFault::BadStampTime},
        FaultCase{"hour_24", withTime("2003/02/15 24:00"), LineFault::BadStampTime},
        FaultCase{"minute_60", withTime("2003/02/15 08:60"), LineFault::BadStampTime},
        FaultCase{"dashes", withTime("2003-02-15 08:59"), LineFault::BadStampTime},
        FaultCase{"seconds", withTime("2003/02/15 08:59:00"), LineFault::BadStampTime},
        FaultCase{"unpadded", withTime("2003/2/15 8:59"), LineFault::BadStampTime},
        FaultCase{"sign_in_digits", withTime("2003/+2/15 08:59"), LineFault::BadStampTime},
        FaultCase{"other_word", "\"305\",\"" + at + "\",\"\x8B\xCE\x96\xB1\"\r\n",
                  LineFault::BadStatus},
        FaultCase{"status_in_utf8", "\"305\",\"" + at + "\",\"\xE5\x87\xBA\xE5\x8B\xA4\"\r\n",
                  LineFault::BadStatus},
        FaultCase{"status_with_space", "\"305\",\"" + at + "\",\"" + clockIn + " \"\r\n",
                  LineFault::BadStatus},
        FaultCase{"time_without_status", "\"305\",\"" + at + "\",\"\"\r\n",
                  LineFault::HalfEmpty},
        FaultCase{"status_without_time", "\"305\",\"\",\"" + clockIn + "\"\r\n",
                  LineFault::HalfEmpty}),
    [](const ::testing::TestParamInfo<FaultCase>& row) { return row.param.name; });

// Characters numbers are drawn from: ASCII with the line's own punctuation,
// kana, kanji, code page 932's extensions, characters that change on the
// way (U+2014 is written as the code that reads back as U+2015), and
// characters code page 932 cannot hold at all.
const std::vector<std::string> numberCharacters{
    "0", "1", "9", "A", "z", " ", "\"", ",", "?", "\\", "~", "'", "=",
    "あ", "ン", "ｱ", "ﾟ", "社", "員", "表", "ソ", "①", "Ⅻ", "～", "∵", "纊", "ⅰ", "￢",
    "\xE2\x80\x94", "é", "\xF0\x9F\x98\x80", "\t", "\r", "\n", "\x7F", "\xFF", "\xC3"};

// Draws 0 to 8 characters. survives stays true only while each character encodes and decodes back
// to itself, so an empty number survives.
std::string randomNumber(std::mt19937& random, bool& survives)
{
    std::uniform_int_distribution<std::size_t> length(0, 8);
    std::uniform_int_distribution<std::size_t> pick(0, numberCharacters.size() - 1);
    std::string number;
    survives = true;
    for (std::size_t n = length(random); n > 0; --n) {
        const std::string& c = numberCharacters[pick(random)];
        std::string bytes;
        cp932::encode(c, bytes);
        survives = survives && cp932::decode(bytes) == c;
        number += c;
    }
    return number;
}

std::string randomStampTime(std::mt19937& random)
{
    // Days stop at 28 so every drawn date exists in every month, and each field is zero-padded.
    std::uniform_int_distribution<int> year(1990, 2099), month(1, 12), day(1, 28), hour(0, 23),
        minute(0, 59);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", year(random), month(random),
                  day(random), hour(random), minute(random));
    return text;
}

// Every line the journal can write reads back as a record whose line is that
// line; where every character of the number survives code page 932, the
// record is the one written.
TEST(ParseProperty, InvertsRecordLineOverRandomRecords)
{
    std::mt19937 random(20240601);
    const std::vector<std::string> words{"出勤", "外出", "復帰", "退勤"};
    for (int i = 0; i < 20000; ++i) {
        bool survives = true;
        StampRecord record;
        record.number = randomNumber(random, survives);
        // One record in eight keeps time and status empty, the both-empty form the parser accepts.
        if (random() % 8 != 0) {
            record.stampedAt = randomStampTime(random);
            record.status = words[random() % words.size()];
        }
        const std::string line = recordLine(record);
        const ParsedLine parsed = parseRecordLine(line);
        // Every written line must parse, even when characters of the number became "?", and
        // writing the parsed record must give the same bytes. The record itself must equal the one
        // written only when every character survived.
        ASSERT_EQ(parsed.fault, LineFault::None) << hex(line);
        ASSERT_EQ(hex(recordLine(parsed.record)), hex(line));
        if (survives) {
            ASSERT_EQ(parsed.record, record) << hex(line);
        }
    }
}

// A line damaged anywhere is either no record or a record that reads the
// same once written again: the reader never accepts half of a line.
TEST(ParseProperty, DamagedLinesAreRejectedOrReadConsistently)
{
    std::mt19937 random(7);
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero byte, where a plain literal would end the string. The
    // damage set mixes quote, comma, CR, LF, two high bytes, zero, space, digits, slash and colon.
    const std::string damage = "\"\",\r\n\x81\x8F\x00 9/:"s;
    for (int i = 0; i < 20000; ++i) {
        bool survives = true;
        std::string line =
            recordLine({randomNumber(random, survives), randomStampTime(random), "退勤"});
        // One to three edits, each replacing, deleting or inserting one byte at a random place.
        for (int cuts = 1 + static_cast<int>(random() % 3); cuts > 0; --cuts) {
            const std::size_t where = random() % line.size();
            switch (random() % 3) {
            case 0: line[where] = damage[random() % damage.size()]; break;
            case 1: line.erase(where, 1); break;
            default: line.insert(where, 1, damage[random() % damage.size()]); break;
            }
            // A line erased to empty stops the edits, since random() % line.size() would then
            // divide by zero.
            if (line.empty())
                break;
        }
        const ParsedLine parsed = parseRecordLine(line);
        if (parsed.fault != LineFault::None)
            continue;
        // Only accepted lines are checked further. They must end in CR LF, and their record must
        // come back unchanged from a second write and parse.
        ASSERT_TRUE(line.ends_with("\r\n"));
        const ParsedLine again = parseRecordLine(recordLine(parsed.record));
        ASSERT_EQ(again.fault, LineFault::None) << hex(line);
        ASSERT_EQ(again.record, parsed.record) << hex(line);
    }
}

// A file is read line after line by one reader, which reads a date only
// when it changes: what it gives for each line is what parseRecordLine gives
// for that line alone, whatever came before. The lines share a few dates,
// and some are damaged, in the date, the time or anywhere.
TEST(ParseProperty, OneReaderForManyLinesReadsEachAsParseRecordLine)
{
    // Three shared days, each the first 11 characters of a random time, date and space, so the
    // reader often meets a date it has read before.
    std::mt19937 random(3);
    const std::vector<std::string> words{"出勤", "外出", "復帰", "退勤", ""};
    std::vector<std::string> days;
    for (int d = 0; d < 3; ++d)
        days.push_back(randomStampTime(random).substr(0, 11));
    // One reader serves all lines, so any date it keeps from an earlier line would show up as a
    // mismatch.
    RecordLineReader reader;
    for (int i = 0; i < 40000; ++i) {
        bool survives = true;
        const std::string& word = words[random() % words.size()];
        // Seven lines in eight have their date replaced by one of the shared days.
        std::string time = randomStampTime(random);
        if (random() % 8 != 0)
            time.replace(0, 11, days[random() % days.size()]);
        // An empty status word gets an empty time too, so both-empty lines also occur.
        std::string line =
            recordLine({randomNumber(random, survives), word.empty() ? "" : time, word});
        const std::size_t timeAt = line.find(time);
        // One line in three gets a byte of its time changed to one of "0/9: x". One line in four
        // gets a random byte changed to a high byte, tab, quote, comma or digit.
        if (random() % 3 == 0 && timeAt != std::string::npos)
            line[timeAt + random() % time.size()] = "0/9: x"[random() % 6];
        if (random() % 4 == 0)
            line[random() % line.size()] = "\x81\t\",9"[random() % 5];
        const ParsedLine alone = parseRecordLine(line);
        // The reader must give the same fault. On success its number, time text and kind must
        // match, and the time value is compared through formatStampTime only when a kind was
        // found.
        ASSERT_EQ(reader.read(line), alone.fault) << hex(line);
        if (alone.fault != LineFault::None)
            continue;
        ASSERT_EQ(reader.number(), alone.record.number) << hex(line);
        ASSERT_EQ(reader.stampedAtText(), alone.record.stampedAt) << hex(line);
        ASSERT_EQ(reader.kind(), alone.kind) << hex(line);
        if (alone.kind) {
            ASSERT_EQ(formatStampTime(reader.stampedAt()), formatStampTime(alone.stampedAt));
        }
    }
}

} // namespace
} // namespace stampora
