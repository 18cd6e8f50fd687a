#pragma once

// The events collected from the folder against where the plain readings
// found each record: every event stands on a line of its copy, and each
// record comes as often as the copy that holds it most.
#include "fuzz/oracles/plain_reading.h"
#include "records/figures/timesheet.h"

#include <vector>

namespace stampora::fuzz {

void checkEvents(const std::vector<records::Event>& events, const Holdings& held,
                 const records::NumberTable& numbers);

} // namespace stampora::fuzz
