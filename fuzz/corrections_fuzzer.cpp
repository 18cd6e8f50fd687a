// Arbitrary bytes as a corrections file. Reading never fails; every line
// returned as a correction carries a 検査値 that the fuzzer, splitting the
// bytes into lines itself, finds chained to the head or to a 検査値 of a
// line before it; findings are one printable line each; and a correction
// made from a valid one and appended as appendCorrections would reads back
// as that correction, with no new finding. Then the file, written to a
// scratch folder, is applied as the timesheet applies it to stamps made
// from its own lines: what goes is what was there, what comes is marked
// added, and a row paired from an added stamp is marked 修正.
#include "records/base/calendar.h"
#include "records/corrections/corrections_file.h"
#include "records/front/folder_corrections.h"
#include "records/base/sha256_text.h"
#include "records/base/utf8_text.h"
#include "fuzz/require.h"
#include "fuzz/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace stampora;
using namespace stampora::records;
using stampora::fuzz::require;

// The 検査値 of each line that ends in LF, by line number, found without the
// library's reading: the 64 bytes before CR LF, when hex after a comma.
std::vector<std::pair<std::uint32_t, std::string>> checksumsByLine(std::string_view bytes)
{
    std::vector<std::pair<std::uint32_t, std::string>> found;
    std::uint32_t line = 1;
    for (std::size_t at = 0; at < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            break;
        const std::string_view text = bytes.substr(at, end + 1 - at);
        at = end + 1;
        if (text.size() < 67 || !text.ends_with("\r\n") || text[text.size() - 67] != ',')
            continue;
        const std::string_view tail = text.substr(text.size() - 66, 64);
        bool hex = true;
        for (const char c : tail)
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (hex)
            found.emplace_back(line, std::string(tail));
    }
    return found;
}

void checkChained(std::string_view bytes, const CorrectionsFile& file)
{
    const auto checksums = checksumsByLine(bytes);
    for (const Correction& c : file.corrections) {
        require(c.text.size() > 64 && c.text.ends_with(c.checksum), "a correction's text ends in its 検査値");
        const std::string_view hashed = std::string_view(c.text).substr(0, c.text.size() - 64);
        bool chained = sha256Hex(correctionsHead, hashed) == c.checksum;
        for (const auto& [line, sum] : checksums)
            chained = chained || (line < c.line && sha256Hex(sum, hashed) == c.checksum);
        require(chained, "a correction read is chained to the head or an earlier 検査値");
    }
}

void checkFindings(const CorrectionsFile& file)
{
    std::set<std::uint32_t> lines;
    for (const Correction& c : file.corrections)
        require(lines.insert(c.line).second && c.line >= 2, "each correction on a line of its own");
    for (const CorrectionFinding& f : file.findings) {
        require(utf8Fault(f.shown) == Utf8Fault::None, "shown bytes are printable UTF-8");
        for (const char ch : f.shown)
            require(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F, "no control byte is shown");
        const std::string text = findingText(f);
        require(text.find('\n') == std::string::npos && text.find('\r') == std::string::npos,
                "a finding is one line");
        require(f.line == 1 || lines.insert(f.line).second, "a line is a correction or one finding");
    }
}

// Appends, as appendCorrections does, a line made from the first
// correction read, and checks that it reads back as that correction, after
// everything that was there and without a new finding.
void checkAppended(std::string bytes, const CorrectionsFile& file)
{
    if (!file.begun || file.corrections.empty())
        return;
    const Correction c = file.corrections.front();
    if (bytes.back() != '\n')
        bytes += "\r\n";
    const CorrectionsFile before = parseCorrections(bytes, file.path);
    const StampRecord stamp{c.number, formatStampTime(stampTime(c.minute)),
                            std::string(statusWord(c.kind))};
    const std::string line =
        correctionLine({c.madeAt, c.by, c.login, c.action, &stamp, c.reason}, before.chainTail);
    const CorrectionsFile after = parseCorrections(bytes + line, file.path);
    require(after.findings.size() == before.findings.size(), "an appended line adds no finding");
    require(after.corrections.size() == before.corrections.size() + 1, "an appended line is read");
    const Correction& added = after.corrections.back();
    require(added.madeAt == c.madeAt && added.by == c.by && added.login == c.login
                && added.reason == c.reason && added.number == c.number && added.minute == c.minute
                && added.kind == c.kind && added.action == c.action,
            "an appended line reads back as written");
}

void checkApplied(std::string_view bytes, const CorrectionsFile& file)
{
    using stampora::fuzz::scratchFolder;
    stampora::fuzz::writeFile(scratchFolder() / correctionsFileName, bytes);
    NumberTable numbers;
    std::vector<Event> events;
    for (const Correction& c : file.corrections)
        if (events.size() < 16)
            events.push_back({c.minute, numbers.add(c.number), c.kind, events.size()});
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.number, a.minute, a.order) < std::tie(b.number, b.minute, b.order);
    });
    const std::vector<Event> before = events;
    FolderFindings check;
    const FolderCorrections applied = correctFolderEvents(scratchFolder(), 0, numbers, events, 0, check);

    std::map<std::tuple<std::uint32_t, std::int64_t, StampKind>, int> held;
    for (const Event& e : before)
        ++held[{e.number, e.minute, e.kind}];
    for (const StampKey& k : applied.voided)
        require(--held[{k.number, k.minute, k.kind}] >= 0, "only a stamp that was there is voided");
    std::size_t added = 0;
    for (const Event& e : events) {
        if (isAddedStamp(e)) {
            ++added;
            continue;
        }
        require(--held[{e.number, e.minute, e.kind}] >= 0, "a recorded stamp stays at most once");
    }
    require(events.size() == before.size() - applied.voided.size() + added,
            "the stamps are those recorded, less the voided, plus the added");
    std::vector<TimesheetRow> rows = pairShifts(events);
    markVoidedRows(rows, applied.voided);
    if (added > 0)
        require(std::any_of(rows.begin(), rows.end(), [](const TimesheetRow& r) { return (r.flags & Corrected) != 0; }),
                "a correction that changed the stamps marks a row");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stampora::fuzz::makeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CorrectionsFile file = parseCorrections(bytes, "stampora-corrections.csv");
    checkChained(bytes, file);
    checkFindings(file);
    checkAppended(bytes, file);
    checkApplied(bytes, file);
    return 0;
}
