// Reads arbitrary bytes back as one folder's three record files, as real
// files, and makes the timesheet of them the way stampora-records does:
// check, events, rows and figures, the CSV in both encodings, each number's
// attendance book and the workbook. Beyond not crashing, every result must
// keep what it promises:
//  - each copy as read equals a plain line-by-line reading of its bytes, so
//    the reader's shortcuts for backups alike or nearly alike with .dat
//    cannot change what is read;
//  - the check's counts, differences and report agree with those readings;
//  - events, rows, figures, CSV, attendance books and workbook keep their
//    documented properties and the law's bounds, on a copy of the
//    timesheet that outlives the original, as a window's worker hands it on.
// With a 社員名簿 among the input, the same with its names, marks and people
// without rows; a list refused is refused whole, as the command line does.
// The input's layout is in records_input.h; the oracles, under oracles/,
// work out what they expect without the records library's own rules.
#include "core/record_journal.h"
#include "fuzz/oracles/copies.h"
#include "fuzz/oracles/events.h"
#include "fuzz/oracles/plain_reading.h"
#include "fuzz/oracles/timesheet.h"
#include "fuzz/records_input.h"
#include "fuzz/require.h"
#include "fuzz/scratch_folder.h"
#include "records/reading/record_copies.h"
#include "records/staff/staff_file.h"
#include "records/figures/timesheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace {

using namespace stampora;
using namespace stampora::fuzz;
using namespace stampora::records;

// Writes the plan's files, removing those it leaves out, and reads each
// plainly.
std::array<Reference, 3> writeCopies(const Plan& plan)
{
    std::array<Reference, 3> refs;
    for (std::size_t c = 0; c < 3; ++c) {
        const std::filesystem::path file = scratchFolder() / recordFileNames[c];
        if (plan.files[c]) {
            writeFile(file, *plan.files[c]);
            refs[c] = readPlainly(*plan.files[c]);
        } else {
            removeFile(file);
        }
    }
    return refs;
}

// The first day of the range, set around the records wherever in time they
// lie.
std::int64_t firstDayOf(const std::vector<Event>& events, const Plan& plan)
{
    std::int64_t earliest = 20148; // 2025-03-01
    if (!events.empty())
        earliest = dayOf(
            std::min_element(events.begin(), events.end(), [](const Event& a, const Event& b) {
                return a.minute < b.minute;
            })->minute);
    return earliest + plan.fromOffset;
}

// The same ids for the same texts, in a table of its own.
NumberTable ownNumbers(const NumberTable& numbers)
{
    NumberTable own;
    for (std::uint32_t id = 0; id < numbers.size(); ++id)
        own.add(numbers.text(id));
    return own;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Plan plan = planOf(data, size);
    const std::array<Reference, 3> refs = writeCopies(plan);
    const Holdings held = holdingsOf(refs);

    NumberTable numbers;
    RecordFolder folder;
    try {
        folder = readFolder(scratchFolder(), numbers);
    } catch (const std::exception& e) {
        fail("reading the scratch folder failed", e.what());
    }
    checkFolder(folder, plan, refs, held, numbers);

    std::vector<Event> events;
    collectEvents(folder, 0, events);
    checkEvents(events, held, numbers);

    const std::int64_t from = firstDayOf(events, plan);
    DateRange range;
    if (plan.hasFrom)
        range.from = from;
    if (plan.hasTo)
        range.to = from + plan.length;

    std::shared_ptr<const StaffList> staff;
    if (plan.staff) {
        try {
            staff = std::make_shared<const StaffList>(parseStaffList(*plan.staff, "staff.csv"));
        } catch (const StaffListError&) {
            return 0; // refused whole; staff_list_fuzzer checks the reading itself
        }
    }

    // Taken as a copy, as a window takes it from its worker, once the
    // original is gone.
    const Timesheet sheet = [&] {
        const Timesheet built =
            buildTimesheet(events, ownNumbers(numbers), range, plan.settings, staff);
        return Timesheet(built);
    }();
    checkPeriod(sheet, range, plan.settings);
    checkTimesheet(sheet, scratchFolder());

    // Records far apart make a period too long for attendance books: try
    // them on a period the input chooses within it too.
    if (!bookable(sheet)) {
        const DateRange narrow{from, from + plan.length};
        checkTimesheet(buildTimesheet(std::move(events), numbers, narrow, plan.settings, staff),
                       scratchFolder());
    }
    return 0;
}
