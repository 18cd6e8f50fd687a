#pragma once

// Whether a folder's records, with its corrections so far, hold a stamp:
// what a 取消 of it would take away. The command line and the window ask the
// same question before a void is written.
#include "records/reading/reading_lock.h"

#include <filesystem>
#include <string>

namespace stampora::records {

// The stamp is given as the records write it ("YYYY/MM/DD HH:MM" and its
// status word); one that reads as no stamp is not held. Throws ReadError or
// CorrectionError when the folder or its corrections file cannot be read,
// and after a lock wait that `locks` ended or that ran out.
bool folderHoldsStamp(const std::filesystem::path& folder, const std::string& number,
                      const std::string& time, const std::string& status,
                      const LockWaiting& locks = {});

} // namespace stampora::records
