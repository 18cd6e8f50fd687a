#pragma once

// Where the check's findings stand against the period a timesheet shows,
// and what they mean for its figures: the line on top of the records window
// speaks of the period shown, not of the whole folder. A finding's days
// are found by the check (finding_days.h).
#include "records/base/calendar.h"
#include "records/check/check.h"
#include "records/check/finding_days.h"
#include "records/front/folder_reading.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stampora::records {

enum class FindingPlace {
    WholeFile, // about a file as a whole: its line count, its absence
    InPeriod,  // within the period, or not placed outside it
    Before,
    After,
};

FindingPlace placeOf(const Finding& finding, const DateRange& period);

// What the line on top says of the period shown.
struct PeriodFindings {
    // Touching the figures shown.
    std::size_t rowsToCorrect = 0;      // rows within the period that needsCorrection
    std::size_t differences = 0;        // records the copies hold differently
    std::size_t brokenLines = 0;        // bad and torn lines
    std::size_t correctionProblems = 0; // lines of a corrections file not taken
    // Apart from them.
    std::size_t missingCopies = 0;
    std::size_t differencesOutside = 0;
    std::size_t brokenLinesOutside = 0;

    bool touchesFigures() const
    {
        return rowsToCorrect + differences + brokenLines + correctionProblems > 0;
    }
    bool anythingApart() const { return missingCopies + differencesOutside + brokenLinesOutside > 0; }
};

// The findings of every folder read, and the rows of the timesheet when
// there is one, against the period it was asked for.
PeriodFindings periodFindings(const TimesheetReading& reading, const DateRange& period);

} // namespace stampora::records
