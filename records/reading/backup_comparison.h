#pragma once

// A backup that differs from .dat usually differs by a few lines: records
// one of them failed to get, or lines that clocks sharing the folder
// appended in turns. What it shares with .dat is taken from .dat's reading;
// only its own lines are read.
#include "records/reading/number_table.h"
#include "records/reading/record_copies.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace stampora::records {

// Reads the backup `file`, which is .dat's first `offset` bytes followed by
// `kept`, as readFolder reads a copy alone: the same lines, bad lines,
// counts and stamps. `dat` is .dat's reading, of `datBytes`; `offset`
// starts a line, as readWhole gives it.
RecordCopy readBackup(const std::filesystem::path& file, std::size_t offset, std::string_view kept,
                      const RecordCopy& dat, std::string_view datBytes, NumberTable& numbers);

} // namespace stampora::records
