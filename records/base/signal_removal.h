#pragma once

// Temporary files that a signal ending the program removes first: an output
// written under a temporary name is never left behind by SIGINT, SIGTERM or
// SIGHUP. The program then ends as the signal asks, with its usual status.
// The handler only unlinks names kept in place beforehand and hands the
// signal on; a signal the program ignores (SIGHUP under nohup) stays
// ignored.
#include <string>

namespace stampora::records {

// Makes a file from a mkostemp pattern, with O_CLOEXEC, and has it removed
// by those signals until forgotten; no signal comes between the two.
// Returns its descriptor, or -1 with errno set (also when too many are kept
// at once or the name is too long to keep).
int makeRemovedOnSignal(std::string& pattern);

// The file is the caller's again: renamed into place or removed.
void forgetRemovedOnSignal(const std::string& path);

} // namespace stampora::records
