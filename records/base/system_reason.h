#pragma once

// The system's reason for a failed call, in the words the office side shows:
// Japanese for the failures a clerk meets (a full disk, a missing folder, no
// permission), the system's own text with its errno for the rest.
#include <string>
#include <string_view>

namespace stampora::records {

std::string systemReason(int error);

// Why a command or the window stopped when the memory it may use ran out
// (std::bad_alloc), after the folder or file it was reading.
inline constexpr std::string_view outOfMemoryReason =
    "記録が大きすぎて、このコンピューターで使えるメモリに収まりません";
// The same for one file, after its name.
inline constexpr std::string_view fileOutOfMemoryReason =
    "ファイルが大きすぎて、このコンピューターで使えるメモリに収まりません";

} // namespace stampora::records
