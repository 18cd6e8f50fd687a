#pragma once

#include "core/record_journal.h"
#include "core/time_texts.h"

#include <string>
#include <string_view>

namespace stampora {

// The texts the attendance window shows and the actions behind its buttons.
// The state is exactly the five texts; a stamp is pending when number,
// stampedAt and status are shown.
class StampBoard {
public:
    void setEntry(std::string text);
    void stamp(StampKind kind, const LocalDateTime& now);
    void cancel();
    // Appends the pending texts, whatever they hold. A journal failure passes
    // through unchanged and leaves every text as it was.
    void record(const RecordJournal& journal);

    const std::string& entry() const noexcept { return entry_; }
    const std::string& number() const noexcept { return number_; }
    const std::string& stampedAt() const noexcept { return stampedAt_; }
    const std::string& status() const noexcept { return status_; }
    const std::string& lastRecord() const noexcept { return lastRecord_; }

private:
    std::string entry_;
    std::string number_;
    std::string stampedAt_;
    std::string status_;
    std::string lastRecord_;
};

} // namespace stampora
