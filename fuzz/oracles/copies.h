#pragma once

// The folder as read against the plain readings of the bytes written: each
// copy, the differences between them and the check's counts and report.
#include "fuzz/oracles/plain_reading.h"
#include "fuzz/records_input.h"
#include "records/reading/record_copies.h"

#include <array>

namespace stampora::fuzz {

void checkFolder(const records::RecordFolder& folder, const Plan& plan,
                 const std::array<Reference, 3>& refs, const Holdings& held,
                 const records::NumberTable& numbers);

} // namespace stampora::fuzz
