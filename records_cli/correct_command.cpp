/*
 * Checks the correct command's options, builds a batch of one Add or Void line and appends it to
 * the folder's corrections file, then echoes the line written on `out`. Every refusal goes through
 * one line on `err` and exitError.
 */
#include "records_cli/correct_command.h"

#include "records/base/calendar.h"
#include "records_cli/commands.h"
#include "records/corrections/corrections_append.h"
#include "records/front/stamp_presence.h"

#include "core/time_texts.h"

#include <algorithm>
#include <ostream>

namespace stampora::records {

std::string recordTimeText(const std::string& text)
{
    // "YYYY-MM-DD HH:MM": the dashes at 4 and 7 become the records' slashes.
    if (text.size() == 16 && text[4] == '-' && text[7] == '-' && text[10] == ' ') {
        std::string slashed = text;
        slashed[4] = slashed[7] = '/';
        return slashed;
    }
    return text;
}

int runCorrect(const CorrectRequest& request, std::ostream& out, std::ostream& err)
{
    const auto refuse = [&err](const std::string& why) {
        err << "stampora-records: " << why << '\n';
        return exitError;
    };
    // Equal flags mean both or neither were given, and either case is refused.
    if (request.add == request.voids)
        return refuse("--add か --void のどちらか一つを指定してください");
    const StampRecord stamp{request.number, recordTimeText(request.time), request.status};
    const CorrectionAction action = request.add ? CorrectionAction::Add : CorrectionAction::Void;
    try {
        const LockWaiting wait = lockWaiting(request.wait, err);
        const CorrectionBatch batch = correctionBatch(
            request.by.empty() ? currentLogin() : request.by, request.reason, {{action, stamp}});
        // batchProblem is checked before anything is appended, so a refused batch writes nothing.
        if (const std::string problem = batchProblem(batch); !problem.empty())
            return refuse(problem);
        // voidsMustBeHeld is evaluated as an argument, so it runs before appendCorrections.
        appendCorrections(request.folder, batch, wait,
                          voidsMustBeHeld(request.folder, batch.lines, wait));
    } catch (const std::runtime_error& e) { // UsageError, ReadError, CorrectionError
        return refuse(e.what());
    }
    // The echo is printed only after appendCorrections has returned without throwing.
    out << (request.folder / correctionsFileName).string() << ": " << actionWord(action) << " "
        << stamp.number << " " << stamp.stampedAt << " " << stamp.status << '\n';
    out.flush();
    return exitSound;
}

} // namespace stampora::records
