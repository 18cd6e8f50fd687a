#pragma once

// A finding's days: a difference is about one record, and so one day. A
// bad or torn line's own date is used when its text still holds a readable
// one; otherwise the days of the records written just before and just after
// it in the same file bound it, since a clock appends its stamps as they
// happen. A torn last line after the stamps of 12/12 is thus after a
// November shown; a line with no readable neighbour on either side cannot
// be placed and counts as within the period, so that nothing that may touch
// the figures is said to be apart.
#include "records/base/calendar.h"
#include "records/reading/record_copies.h"

#include <vector>

namespace stampora::records {

// The days each of a copy's bad lines can be about, in the order of its
// badLines, each end open when unknown. One pass over its records, holding
// nothing per record.
std::vector<DateRange> badLineDays(const RecordCopy& copy);

} // namespace stampora::records
