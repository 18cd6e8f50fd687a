/*
 * Builds and runs the 修正 dialog. The constructor lays out the row's recorded stamps with 取消 boxes,
 * the stamps to add, 理由, 修正者 and, when there are several folders, a folder choice. OK runs
 * write(), which turns the ticked boxes and rows into correction lines, has the records library
 * check the batch and hands it to a window thread; watcher_ calls written() when that finishes.
 * While the write runs, setBusy disables the inputs, and reject() sets the shared stop flag that
 * the lock wait reads instead of closing. Success remembers 修正者 and accepts; failure leaves the
 * dialog open with its inputs.
 */
#include "records_ui/correction_dialog.h"

#include "records/base/calendar.h"
#include "records/sheets/cell_texts.h"
#include "records/corrections/corrections_append.h"
#include "records_ui/controls.h"
#include "records_ui/qt_dates.h"
#include "records_pages/qt_text.h"
#include "records_ui/window_settings.h"
#include "records_ui/window_threads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <functional>
#include <memory>

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

// The four kinds offered for an added stamp, in the order the kind box lists them.
constexpr std::array<stampora::StampKind, 4> kinds{
    stampora::StampKind::ClockIn, stampora::StampKind::GoOut, stampora::StampKind::ComeBack,
    stampora::StampKind::ClockOut};

std::string stampText(std::int64_t minute)
{
    // The stamp's day and time joined by a space. The same text labels a recorded stamp and goes
    // into the lines written, so what the user sees is what is written.
    return rec::dateText(rec::dayOf(minute)) + " " + rec::timeText(minute);
}

// Tells `dialog`, on the window's thread and if it is still there, which
// file the writing waits for. Told from the writing's thread.
std::function<void(const std::filesystem::path&)> waitingNotice(QLabel* status,
                                                                std::chrono::seconds longest)
{
    // A QPointer, so that a dialog closed during the wait leaves a null pointer rather than a
    // dangling one. invokeMethod on the application object runs the update on the GUI thread,
    // because widgets may not be touched from the writing's thread.
    return [status = QPointer<QLabel>(status), longest](const std::filesystem::path& file) {
        const QString said = text(rec::lockWaitingText(file, longest)) + QStringLiteral("（Esc で中止）");
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [status, said] {
                if (status) {
                    status->setText(said);
                    status->setToolTip(said);
                }
            },
            Qt::QueuedConnection);
    };
}

} // namespace

CorrectionDialog::CorrectionDialog(CorrectionTarget target, QWidget* parent)
    : QDialog(parent), target_(std::move(target))
{
    setWindowTitle(QStringLiteral("打刻の修正"));
    setObjectName(QStringLiteral("correction"));
    setAccessibleName(QStringLiteral("修正"));
    auto* layout = new QVBoxLayout(this);
    // Plain text, so an employee number is never read as rich-text markup.
    auto* title = new QLabel(QStringLiteral("社員番号 %1　　%2")
                                 .arg(text(target_.number), text(rec::dateText(target_.day))),
                             this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addWidget(createRecorded());
    layout->addWidget(createAdded());

    auto* form = new QFormLayout;
    const auto field = [&](const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAccessibleName(name);
        form->addRow(name, edit);
        return edit;
    };
    reason_ = field(QStringLiteral("理由"));
    reason_->setPlaceholderText(QStringLiteral("必須（例: 退勤の押し忘れ）"));
    by_ = field(QStringLiteral("修正者"));
    // 修正者 starts from the last name stored, and written() stores it only after a write succeeds.
    by_->setText(QSettings().value(window_settings::correctedBy).toString());
    // With a single folder there is no choice to make, and candidates() takes the first folder
    // without a box.
    if (target_.folders.size() > 1) {
        folder_ = new QComboBox(this);
        folder_->setAccessibleName(QStringLiteral("フォルダ"));
        for (const std::filesystem::path& folder : target_.folders)
            folder_->addItem(QString::fromStdString(folder.string()));
        form->addRow(QStringLiteral("書き込むフォルダ"), folder_);
    }
    layout->addLayout(form);

    // The status line of the writing, and its 中止.
    auto* busyLine = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("correctionStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    busyLine->addWidget(status_, 1);
    stop_ = makeButton(QStringLiteral("中止"), this);
    stop_->setObjectName(QStringLiteral("stopCorrection"));
    stop_->setAccessibleName(QStringLiteral("書き込みを中止"));
    stop_->setToolTip(withShortcut(QStringLiteral("書き込みを中止"), QKeySequence(Qt::Key_Escape)));
    stop_->hide();
    // 中止 goes through reject(), so it stops a running write rather than closing the dialog.
    connect(stop_, &QPushButton::clicked, this, &CorrectionDialog::reject);
    busyLine->addWidget(stop_);
    layout->addLayout(busyLine);
    // finished arrives on the dialog's thread, so written() may touch widgets.
    connect(&watcher_, &QFutureWatcher<CorrectionWritten>::finished, this, &CorrectionDialog::written);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok_ = ok;
    ok->setText(QStringLiteral("OK"));
    ok->setAccessibleName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("キャンセル"));
    cancel->setAccessibleName(QStringLiteral("キャンセル"));
    // OK is wired to write() instead of accept(), so the dialog closes only after written() sees a
    // folder written.
    connect(buttons, &QDialogButtonBox::accepted, this, &CorrectionDialog::write);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    reason_->setFocus();
}

QWidget* CorrectionDialog::createRecorded()
{
    auto* box = new QGroupBox(QStringLiteral("記録の打刻（取り消すものに印）"), this);
    auto* grid = new QGridLayout(box);
    const std::vector<rec::RowStamp> stamps =
        target_.row ? rec::stampsOf(*target_.row) : std::vector<rec::RowStamp>{};
    if (stamps.empty())
        grid->addWidget(new QLabel(QStringLiteral("この日の打刻はありません"), box), 0, 0);
    for (const rec::RowStamp& stamp : stamps) {
        // Each stamp's grid row is its index in voids_, which keeps label, box and stamp in step.
        const int r = static_cast<int>(voids_.size());
        const QString what = text(std::string(stampora::statusWord(stamp.kind)) + " " + stampText(stamp.minute));
        auto* label = new QLabel(what, box);
        auto* cancel = new QCheckBox(QStringLiteral("取消"), box);
        cancel->setAccessibleName(QStringLiteral("取消"));
        cancel->setAccessibleDescription(what);
        grid->addWidget(label, r, 0);
        grid->addWidget(cancel, r, 1);
        voids_.push_back({cancel, stamp});
    }
    return box;
}

QWidget* CorrectionDialog::createAdded()
{
    auto* box = new QGroupBox(QStringLiteral("追加する打刻"), this);
    auto* outer = new QVBoxLayout(box);
    addGrid_ = new QGridLayout;
    outer->addLayout(addGrid_);
    const std::vector<rec::RowStamp> missing =
        rec::missingStamps(target_.row ? &*target_.row : nullptr, target_.day);
    for (const rec::RowStamp& stamp : missing)
        addStampRow(stamp, true);
    // A day that lacks nothing gets one unticked 出勤 at the day's first minute plus 540, which is
    // 09:00, as a starting point.
    if (missing.empty())
        addStampRow({target_.day * rec::minutesPerDay + 9 * 60, stampora::StampKind::ClockIn}, false);
    auto* more = new QPushButton(QStringLiteral("打刻を増やす"), box);
    more->setAutoDefault(false);
    connect(more, &QPushButton::clicked, this, [this] {
        // Each extra row starts ticked, as 出勤 at 09:00 of the target day.
        addStampRow({target_.day * rec::minutesPerDay + 9 * 60, stampora::StampKind::ClockIn}, true);
    });
    outer->addWidget(more, 0, Qt::AlignLeft);
    return box;
}

void CorrectionDialog::addStampRow(const rec::RowStamp& stamp, bool ticked)
{
    // The grid's widget is the group box from createAdded, so the new fields belong to it.
    auto* parent = addGrid_->parentWidget();
    AddRow row;
    row.use = new QCheckBox(QStringLiteral("追加"), parent);
    row.use->setAccessibleName(QStringLiteral("追加"));
    row.use->setChecked(ticked);
    row.date = new QDateEdit(dateOfDay(rec::dayOf(stamp.minute)), parent);
    row.date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    row.date->setCalendarPopup(true);
    row.date->setAccessibleName(QStringLiteral("日付"));
    // Minutes since the day's start; for 17:45 this is 1065, which gives QTime(17, 45).
    const auto minuteOfDay = static_cast<int>(stamp.minute - rec::dayOf(stamp.minute) * rec::minutesPerDay);
    row.time = new QTimeEdit(QTime(minuteOfDay / 60, minuteOfDay % 60), parent);
    row.time->setDisplayFormat(QStringLiteral("HH:mm"));
    row.time->setAccessibleName(QStringLiteral("時刻"));
    row.kind = new QComboBox(parent);
    row.kind->setAccessibleName(QStringLiteral("区分"));
    for (const stampora::StampKind kind : kinds)
        row.kind->addItem(text(stampora::statusWord(kind)));
    row.kind->setCurrentIndex(static_cast<int>(stamp.kind));
    // Each field with its label: a combo box names itself by its value, so
    // assistive tools find 区分 by the label whose buddy it is.
    const int r = static_cast<int>(adds_.size());
    addGrid_->addWidget(row.use, r, 0);
    int column = 1;
    for (const auto& [name, field] : {std::pair<QString, QWidget*>{QStringLiteral("日付"), row.date},
                                      {QStringLiteral("時刻"), row.time},
                                      {QStringLiteral("区分"), row.kind}}) {
        auto* label = new QLabel(name, parent);
        label->setBuddy(field);
        addGrid_->addWidget(label, r, column++);
        addGrid_->addWidget(field, r, column++);
    }
    // Changing a field means the stamp is wanted.
    const auto want = [use = row.use] { use->setChecked(true); };
    connect(row.date, &QDateEdit::dateChanged, row.use, want);
    connect(row.time, &QTimeEdit::timeChanged, row.use, want);
    connect(row.kind, &QComboBox::currentIndexChanged, row.use, want);
    adds_.push_back(row);
}

std::vector<std::filesystem::path> CorrectionDialog::candidates() const
{
    const std::filesystem::path chosen =
        folder_ ? target_.folders[static_cast<std::size_t>(folder_->currentIndex())] : target_.folders.front();
    std::vector<std::filesystem::path> all{chosen};
    // The other shown folders follow without repeating the chosen one, and holderOf searches them
    // in this order.
    for (const std::filesystem::path& each : target_.shown)
        if (each != chosen)
            all.push_back(each);
    return all;
}

void CorrectionDialog::write()
{
    // A second OK while a write is running is ignored.
    if (watcher_.isRunning())
        return;
    std::vector<rec::CorrectionLine> lines;
    for (const VoidRow& row : voids_)
        if (row.box->isChecked())
            lines.push_back({rec::CorrectionAction::Void,
                             {target_.number, stampText(row.stamp.minute),
                              std::string(stampora::statusWord(row.stamp.kind))}});
    for (const AddRow& row : adds_) {
        if (!row.use->isChecked())
            continue;
        // Converts back to a minute count: the date's day times minutesPerDay plus the time's
        // minutes, which reverses the split in addStampRow.
        const std::int64_t minute = dayOfDate(row.date->date()) * rec::minutesPerDay
            + row.time->time().hour() * 60 + row.time->time().minute();
        lines.push_back({rec::CorrectionAction::Add,
                         {target_.number, stampText(minute),
                          row.kind->currentText().toStdString()}});
    }
    // Kept so that written() stores the name that was actually written.
    writtenBy_ = by_->text().trimmed();
    CorrectionWriting writing{candidates(),
                              rec::correctionBatch(writtenBy_.toStdString(),
                                                   reason_->text().trimmed().toStdString(), std::move(lines))};
    // The library checks the batch. If it reports a problem, the problem is shown and nothing is
    // started.
    if (const std::string problem = rec::batchProblem(writing.batch); !problem.empty()) {
        QMessageBox::warning(this, QStringLiteral("修正できません"), text(problem));
        return;
    }
    // Each write gets a fresh flag shared with the lock wait, so a 中止 from an earlier write cannot
    // stop this one.
    stopped_ = std::make_shared<std::atomic<bool>>(false);
    rec::LockWaiting locks;
    locks.waiting = waitingNotice(status_, locks.longest);
    locks.stop = [stopped = stopped_] { return stopped->load(); };
    setBusy(true);
    // The writing is moved into the task and the lock settings copied. The task reaches the dialog
    // only through waitingNotice's queued call.
    watcher_.setFuture(QtConcurrent::run(windowThreads(), [writing = std::move(writing), locks] {
        return writeCorrection(writing, locks);
    }));
}

void CorrectionDialog::written()
{
    const CorrectionWritten done = watcher_.result();
    // Whether 中止 was asked for, read before the result is acted on.
    const bool stopped = stopped_ && stopped_->load();
    setBusy(false);
    // A folder in the result means the lines were appended, even if 中止 came too late.
    if (done.folder) {
        QSettings().setValue(window_settings::correctedBy, writtenBy_);
        accept();
        return;
    }
    // Stopped with no folder means nothing was written. Only the status line says so, and the
    // inputs stay as they are.
    if (stopped) {
        status_->setText(QStringLiteral("書き込みを中止しました。何も書き込んでいません"));
        return;
    }
    QMessageBox::warning(this, done.title, done.message);
}

void CorrectionDialog::setBusy(bool busy)
{
    // Everything typed stays as it is while the lines are written.
    for (QWidget* each : findChildren<QWidget*>())
        if (each != stop_ && each != status_ && !each->isWindow())
            each->setEnabled(!busy);
    stop_->setVisible(busy);
    // Clears any tooltip that waitingNotice set naming a file.
    status_->setToolTip({});
    status_->setText(busy ? QStringLiteral("修正を書き込んでいます…") : QString());
    if (busy)
        stop_->setFocus();
    else
        ok_->setFocus();
}

void CorrectionDialog::reject()
{
    if (!watcher_.isRunning()) {
        QDialog::reject();
        return;
    }
    // Only asks the wait to stop. The dialog stays open until written() reports, and after that
    // Esc or キャンセル closes it.
    stopped_->store(true);
    status_->setText(QStringLiteral("中止しています…"));
}

} // namespace stampora::records_ui
