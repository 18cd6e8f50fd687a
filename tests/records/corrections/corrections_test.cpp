// Corrections applied to a folder's stamps, as a table of the cases the
// office meets: the recorded stamps, the corrections in file order, and the
// stamps that stand afterwards.
#include "records/corrections/corrections.h"

#include "records/base/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace stampora::records {
namespace {

// Builds a StampKey from a number, a parsed time text and a kind. The parse result is dereferenced
// without a check, so every time text in this file must be in a form parseStampTime accepts.
StampKey stamp(std::uint32_t number, const char* at, StampKind kind)
{
    return {number, stampMinute(*parseStampTime(at)), kind};
}

constexpr auto in = StampKind::ClockIn;
constexpr auto out = StampKind::ClockOut;
constexpr auto add = CorrectionAction::Add;
constexpr auto cancel = CorrectionAction::Void;

struct ApplyCase {
    const char* name;
    std::vector<StampKey> recorded;
    std::vector<CorrectionStep> steps;       // their lines: 2, 3, ... in this order
    std::vector<StampKey> standing;          // recorded less voided, then added
    std::vector<std::uint32_t> nothingToVoid;
};

std::ostream& operator<<(std::ostream& o, const ApplyCase& c) { return o << c.name; }

class Apply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(Apply, LeavesTheStampsTheOfficeMeant)
{
    const ApplyCase& c = GetParam();
    // The steps are copied and numbered 2, 3, ... here so the table rows need not carry lines. The
    // expected nothingToVoid values depend on this numbering.
    std::vector<CorrectionStep> steps = c.steps;
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i].line = static_cast<std::uint32_t>(i + 2);
    const AppliedCorrections applied = applyCorrections(c.recorded, steps);
    EXPECT_EQ(correctedStamps(c.recorded, applied), c.standing);
    EXPECT_EQ(applied.nothingToVoid, c.nothingToVoid);
    // The voided list must come out sorted whatever order the void steps came in.
    EXPECT_TRUE(std::is_sorted(applied.voided.begin(), applied.voided.end()));
}

const StampKey in9 = stamp(305, "2026/12/12 09:00", in);
const StampKey out18 = stamp(305, "2026/12/12 18:00", out);
// Same number and minute as in9 but the clock-out kind, so it differs from in9 by kind alone.
const StampKey in9As = stamp(305, "2026/12/12 09:00", out);
// Shares in9's minute and kind but has number 7. A void of in9 must therefore not match it.
const StampKey other = stamp(7, "2026/12/12 09:00", in);
const StampKey night22 = stamp(305, "2026/12/12 22:00", in);
// Falls on the calendar date after night22, so an added stamp is not tied to the date of the stamp
// it follows.
const StampKey nightOut = stamp(305, "2026/12/13 06:00", out);

// Each standing list is the recorded stamps less those voided, then the added ones. A single void
// removes only one of two identical recorded stamps. A void right after an add of the same key
// cancels the added one, so the recorded out18 stays. A void then an add of the same stamp leaves
// it standing.
const ApplyCase applyCases[] = {
    {"nothing_to_apply", {in9, out18}, {}, {in9, out18}, {}},
    {"forgotten_clock_out_added", {in9}, {{add, out18}}, {in9, out18}, {}},
    {"wrong_clock_in_turned_into_clock_out", {in9, other}, {{cancel, in9}, {add, in9As}},
     {other, in9As}, {}},
    {"voided_twice", {in9, out18}, {{cancel, in9}, {cancel, in9}}, {out18}, {3}},
    {"void_with_no_target", {in9}, {{cancel, out18}}, {in9}, {2}},
    {"void_of_another_number_finds_nothing", {other}, {{cancel, in9}}, {other}, {2}},
    {"stamp_held_twice_voided_once", {in9, in9, out18}, {{cancel, in9}}, {in9, out18}, {}},
    {"addition_undone_by_a_correction", {in9}, {{add, out18}, {cancel, out18}}, {in9}, {}},
    {"added_one_voided_before_the_clocks", {in9, out18}, {{add, out18}, {cancel, out18}},
     {in9, out18}, {}},
    {"void_undone_by_adding_it_again", {in9, out18}, {{cancel, out18}, {add, out18}},
     {in9, out18}, {}},
    {"night_shift_clock_out_on_the_next_date", {night22}, {{add, nightOut}}, {night22, nightOut}, {}},
};

INSTANTIATE_TEST_SUITE_P(Corrections, Apply, ::testing::ValuesIn(applyCases),
                         [](const ::testing::TestParamInfo<ApplyCase>& row) {
                             // Each instance is named after its row, so the names must stay valid
                             // test-name identifiers, hence the underscores.
                             return std::string(row.param.name);
                         });

TEST(ApplyCorrections, NumbersAreMappedByTheCallersIdsAndFindingsShowTheLine)
{
    CorrectionsFile file;
    file.path = "stampora-corrections.csv";
    Correction voided;
    voided.line = 5;
    voided.action = CorrectionAction::Void;
    voided.number = "A-305";
    voided.minute = in9.minute;
    voided.kind = in;
    voided.text = "2026-12-13T10:15:30+09:00,山田,clerk,取消,A-305,2026/12/12 09:00,出勤,二重,";
    file.corrections = {voided, voided};
    file.corrections[1].line = 6;

    const std::vector<CorrectionStep> steps =
        correctionSteps(file.corrections, [](const std::string& n) { return n == "A-305" ? 305u : 0u; });
    const std::vector<StampKey> recorded{in9};
    const AppliedCorrections applied = applyCorrections(recorded, steps);
    EXPECT_EQ(applied.voided, (std::vector<std::size_t>{0}));
    const std::vector<CorrectionFinding> findings = nothingToVoidFindings(file, applied);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].line, 6u);
    // The finding text joins the file path, the correction's line, a fixed message and the
    // correction's raw text.
    EXPECT_EQ(findingText(findings[0]),
              "stampora-corrections.csv 6行目（取り消す打刻がありません）: " + voided.text);
}

} // namespace
} // namespace stampora::records
