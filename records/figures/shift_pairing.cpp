#include "records/figures/shift_pairing.h"

#include "records/base/calendar.h"
#include "records/base/large_blocks.h"
#include "records/figures/shift_work.h"

#include <utility>

namespace stampora::records {
namespace {

// The open shift of the number whose events come in, and its open going
// out: each stamp kind moves it on, a row leaves it when a shift closes or
// a stamp fits none.
class ShiftPairing {
public:
    explicit ShiftPairing(std::size_t eventCount)
    {
        reserveLarge(rows_, eventCount / 3); // a shift is usually three or four stamps
    }

    void take(const Event& e)
    {
        if (shift_ && shift_->number != e.number)
            close(NoClockOut);
        switch (e.kind) {
        case StampKind::ClockIn:
            clockIn(e);
            break;
        case StampKind::GoOut:
            goOut(e);
            break;
        case StampKind::ComeBack:
            comeBack(e);
            break;
        case StampKind::ClockOut:
            clockOut(e);
            break;
        }
        // Whichever row took the stamp: the open shift, or the row just closed.
        if (isAddedStamp(e))
            (shift_ ? shift_->flags : rows_.back().flags) |= Corrected;
    }

    std::vector<TimesheetRow> finish()
    {
        if (shift_)
            close(NoClockOut);
        return std::move(rows_);
    }

private:
    void clockIn(const Event& e)
    {
        if (shift_)
            close(NoClockOut);
        shift_.emplace();
        shift_->number = e.number;
        shift_->at = e.minute;
        shift_->order = e.order;
        shift_->clockIn = e.minute;
    }

    void goOut(const Event& e)
    {
        if (!shift_) {
            lone(e);
            return;
        }
        if (isOut_)
            shift_->flags |= NoComeBack;
        isOut_ = true;
        wentOut_ = e.minute;
    }

    void comeBack(const Event& e)
    {
        if (!shift_) {
            lone(e);
        } else if (!isOut_) {
            shift_->flags |= NoGoOut;
        } else {
            ++shift_->breaks;
            shift_->breakMinutes += e.minute - wentOut_;
            breaks_.emplace_back(wentOut_, e.minute);
            isOut_ = false;
        }
    }

    void clockOut(const Event& e)
    {
        if (!shift_) {
            lone(e);
        } else if (e.minute - *shift_->clockIn > longestShiftMinutes) {
            close(NoClockOut);
            lone(e);
        } else {
            // A going out still open is dropped before the time is worked out.
            shift_->clockOut = e.minute;
            shift_->worked = e.minute - *shift_->clockIn - shift_->breakMinutes;
            const WorkSplit split = splitWork(*shift_->clockIn, e.minute, breaks_);
            shift_->lateNight = split.lateNight;
            shift_->workedOnFirstDay = split.onFirstDay;
            close(breakTooShort(*shift_->worked, shift_->breakMinutes) ? ShortBreak : 0u);
        }
    }

    void close(unsigned flags)
    {
        if (isOut_)
            shift_->flags |= NoComeBack;
        shift_->flags |= flags;
        rows_.push_back(*shift_);
        shift_.reset();
        isOut_ = false;
        breaks_.clear();
    }

    // A stamp with no open shift to take it.
    void lone(const Event& e)
    {
        TimesheetRow row;
        row.number = e.number;
        row.at = e.minute;
        row.order = e.order;
        row.lone = e.kind;
        if (e.kind == StampKind::ClockOut)
            row.clockOut = e.minute;
        row.flags = NoClockIn;
        rows_.push_back(row);
    }

    std::vector<TimesheetRow> rows_;
    std::optional<TimesheetRow> shift_;
    bool isOut_ = false;
    std::int64_t wentOut_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> breaks_; // the open shift's so far
};

} // namespace

std::int64_t TimesheetRow::date() const { return dayOf(at); }

std::vector<TimesheetRow> pairShifts(std::vector<Event> events)
{
    sortEvents(events);
    ShiftPairing pairing(events.size());
    for (const Event& e : events)
        pairing.take(e);
    return pairing.finish();
}

} // namespace stampora::records
