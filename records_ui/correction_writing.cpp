/*
 * Appends a correction batch, run off the window's thread. holderOf picks the one folder whose
 * records hold every stamp to void, searching the candidates in order, and writeCorrection appends
 * the batch there. Each failure, including one thrown while searching or appending, comes back as
 * a result with no folder and a title and message for the dialog.
 */
#include "records_ui/correction_writing.h"

#include "records/front/stamp_presence.h"
#include "records_pages/qt_text.h"

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

CorrectionWritten refused(const QString& why)
{
    return {std::nullopt, QStringLiteral("修正できません"), why};
}

// The folder that holds every stamp to void: the chosen one when there is
// none to void.
std::optional<std::filesystem::path> holderOf(const CorrectionWriting& writing,
                                              const rec::LockWaiting& locks, QString& why)
{
    std::optional<std::filesystem::path> holder;
    for (const rec::CorrectionLine& line : writing.batch.lines) {
        if (line.action != rec::CorrectionAction::Void)
            continue;
        const stampora::StampRecord& stamp = line.stamp;
        std::optional<std::filesystem::path> in;
        // The first candidate that holds the stamp wins, so the chosen folder is preferred when
        // several hold it.
        for (const std::filesystem::path& each : writing.candidates)
            if (!in && rec::folderHoldsStamp(each, stamp.number, stamp.stampedAt, stamp.status, locks))
                in = each;
        if (!in) {
            why = QStringLiteral("取り消す打刻（%1）が、表示しているどのフォルダの記録にもありません。")
                      .arg(text(stamp.status + " " + stamp.stampedAt));
            return std::nullopt;
        }
        // All voids must share one folder, since the whole batch is appended to that one folder.
        if (holder && *holder != *in) {
            why = QStringLiteral("取り消す打刻が別々のフォルダにあります。1 つずつ修正してください。");
            return std::nullopt;
        }
        holder = in;
    }
    // A batch that only adds stamps goes to the first candidate, the chosen folder.
    return holder ? holder : writing.candidates.front();
}

} // namespace

CorrectionWritten writeCorrection(const CorrectionWriting& writing, const rec::LockWaiting& locks)
{
    std::optional<std::filesystem::path> folder;
    try {
        QString why;
        folder = holderOf(writing, locks, why);
        if (!folder)
            return refused(why);
    } catch (const std::exception& e) {
        // An exception thrown while searching becomes a refusal carrying its text.
        return refused(text(e.what()));
    }
    try {
        rec::appendCorrections(*folder, writing.batch, locks,
                               rec::voidsMustBeHeld(*folder, writing.batch.lines, locks));
    } catch (const std::exception& e) {
        // The message names the folder and the library's reason, and says the input is still
        // there.
        return {std::nullopt, QStringLiteral("修正を書き込めません"),
                QStringLiteral("フォルダ %1 に修正を書き込めませんでした。入力はこのまま残っています。\n\n%2")
                    .arg(QString::fromStdString(folder->string()), text(e.what()))};
    }
    // Success carries only the folder, with an empty title and message.
    return {folder, {}, {}};
}

} // namespace stampora::records_ui
