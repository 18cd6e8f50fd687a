#pragma once

// What 修正's OK does, on one of the window's threads: the folder that
// holds every stamp to void found among those shown, then the lines
// appended there, the 取消 decided again under the corrections file's
// lock. Every lock wait is bounded, told and stoppable, as a reading's.
#include "records/corrections/corrections_append.h"
#include "records/reading/reading_lock.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace stampora::records_ui {

struct CorrectionWriting {
    // The folder chosen first, then the others shown, in the order a 取消's
    // stamp is looked for.
    std::vector<std::filesystem::path> candidates;
    stampora::records::CorrectionBatch batch;
};

struct CorrectionWritten {
    std::optional<std::filesystem::path> folder;  // where the lines went; nothing when they did not
    QString title;                                // why not: a title and a message
    QString message;
};

// Blocks: for a thread of its own. `locks` says how long a lock is waited
// for, whom that is told, and when to stop waiting.
CorrectionWritten writeCorrection(const CorrectionWriting& writing,
                                  const stampora::records::LockWaiting& locks);

} // namespace stampora::records_ui
