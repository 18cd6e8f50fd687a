#pragma once

// A clock appends each record to the three copies one after another, each
// under its own lock, so copies read one after another may hold a line in
// one and not yet in the next: a difference that is not there. The copies'
// lengths are therefore taken together, under the three read locks at once,
// at a moment when no clock is between two copies; reading each copy up to
// its length then gives the folder as it was at that moment, whatever
// clocks append while it is read (they only ever append).
#include "records/reading/reading_lock.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace stampora::records {

inline constexpr std::size_t wholeCopy = std::string_view::npos;

// The length of each copy of `directory` at one moment, in the order of
// recordFileNames; wholeCopy for a copy that is missing, empty or not a
// regular file (reading it says so). Copies whose lengths differ are looked at
// again, after the writers' locks are released, until the lengths agree or
// stay as they were: a difference that stays is a real one. Throws
// ReadError as readWhole does when a lock is not released.
std::array<std::size_t, 3> copyLengths(const std::filesystem::path& directory,
                                       const LockWaiting& wait);

} // namespace stampora::records
