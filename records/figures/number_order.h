#pragma once

// The order employees are listed in: by number as a person reads it, and
// each one's rows in time.
#include "records/reading/record_copies.h"
#include "records/figures/shift_pairing.h"

#include <string_view>
#include <vector>

namespace stampora::records {

// Employee numbers with their digit runs compared as numbers: "9" before
// "10", "A2" before "A10". Negative, zero or positive like strcmp; numbers
// that compare equal that way fall back to their bytes.
int compareNumbers(std::string_view a, std::string_view b);

// Orders rows by number (compareNumbers), then time, then recording order.
void sortRows(std::vector<TimesheetRow>& rows, const NumberTable& numbers);

} // namespace stampora::records
