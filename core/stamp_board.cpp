#include "core/stamp_board.h"

#include <utility>

namespace stampora {

void StampBoard::setEntry(std::string text)
{
    entry_ = std::move(text);
}

void StampBoard::stamp(StampKind kind, const LocalDateTime& now)
{
    // Only the empty string counts as no entry: spaces are a number as typed.
    if (entry_.empty()) {
        number_.clear();
        stampedAt_.clear();
        status_.clear();
        lastRecord_.clear();
        return;
    }
    number_ = entry_;
    stampedAt_ = formatStampTime(now);
    status_ = statusWord(kind);
}

void StampBoard::cancel()
{
    entry_.clear();
    number_.clear();
    stampedAt_.clear();
    status_.clear();
    lastRecord_.clear();
}

void StampBoard::record(const RecordJournal& journal)
{
    journal.append(StampRecord{number_, stampedAt_, status_});
    // Fixed-width gaps so that echoes of equally long numbers line up in the
    // fixed-pitch echo label.
    lastRecord_ = number_ + "     " + stampedAt_ + "            " + status_;
    entry_.clear();
    number_.clear();
    stampedAt_.clear();
    status_.clear();
}

} // namespace stampora
