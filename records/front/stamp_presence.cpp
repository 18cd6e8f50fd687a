#include "records/front/stamp_presence.h"

#include "records/base/calendar.h"
#include "records/reading/number_table.h"
#include "records/front/folder_corrections.h"
#include "records/reading/events.h"
#include "records/reading/record_copies.h"

#include "core/time_texts.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace stampora::records {

bool folderHoldsStamp(const std::filesystem::path& folder, const std::string& number,
                      const std::string& time, const std::string& status,
                      const LockWaiting& locks)
{
    const std::optional<LocalDateTime> at = parseStampTime(time);
    const std::optional<StampKind> kind = stampKindOf(status);
    if (!at || !kind)
        return false;
    NumberTable numbers;
    const RecordFolder records = readFolder(folder, numbers, locks);
    std::vector<Event> events;
    collectEvents(records, 0, events);
    FolderFindings unused;
    correctFolderEvents(folder, 0, numbers, events, 0, unused, locks);
    const std::uint32_t id = numbers.add(number);
    const std::int64_t minute = stampMinute(*at);
    return std::any_of(events.begin(), events.end(), [&](const Event& e) {
        return e.number == id && e.minute == minute && e.kind == *kind;
    });
}

} // namespace stampora::records
