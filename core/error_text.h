#pragma once

// The one text for an errno, in every message that names a system error:
// the clock's failure report and the records library's.
#include <string>

namespace stampora {

std::string errorText(int error);

} // namespace stampora
