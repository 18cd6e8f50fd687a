#pragma once

// The system's reason for a failed call, in the words the office side shows:
// Japanese for the failures a clerk meets (a full disk, a missing folder, no
// permission), the system's own text with its errno for the rest.
#include <string>

namespace stampora::records {

std::string systemReason(int error);

} // namespace stampora::records
