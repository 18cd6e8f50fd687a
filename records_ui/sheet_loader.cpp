#include "records_ui/sheet_loader.h"
#include "records_ui/window_threads.h"

#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace stampora::records_ui {

namespace rec = stampora::records;

namespace {

QString stageText(std::size_t folder, std::size_t folders, rec::ReadingStage stage,
                  const std::vector<std::filesystem::path>& paths)
{
    if (stage == rec::ReadingStage::Building)
        return QStringLiteral("勤務表を作っています");
    const QString what = stage == rec::ReadingStage::Reading  ? QStringLiteral("読んでいます")
                       : stage == rec::ReadingStage::Checking ? QStringLiteral("確かめています")
                                                              : QStringLiteral("まとめています");
    return QStringLiteral("%1 を%2（%3 / %4）")
        .arg(QString::fromStdString(paths[folder].string()), what)
        .arg(folder + 1)
        .arg(folders);
}

// Tells `loader`, on its own thread and if it still waits for request
// `generation`, that the reading waits for `file`. Told from the reading's
// thread, through an object of the loader's thread that outlives the
// reading however soon the loader goes.
std::function<void(const std::filesystem::path&)> waitingNotice(SheetLoader* loader,
                                                                std::chrono::seconds longest)
{
    const std::shared_ptr<QObject> relay(new QObject, [](QObject* o) { o->deleteLater(); });
    return [relay, self = QPointer<SheetLoader>(loader), asked = loader->requests(),
            longest](const std::filesystem::path& file) {
        const QString text = QString::fromStdString(rec::lockWaitingText(file, longest))
            + QStringLiteral("（Esc で中止）");
        QMetaObject::invokeMethod(
            relay.get(),
            [self, asked, text] {
                if (self && self->requests() == asked && self->busy())
                    emit self->waiting(text);
            },
            Qt::QueuedConnection);
    };
}

} // namespace

SheetLoader::SheetLoader(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFutureWatcher<Reading>::finished, this, &SheetLoader::finished);
    connect(&watcher_, &QFutureWatcher<Reading>::progressValueChanged, this, [this](int value) {
        emit progressed(value, watcher_.progressMaximum(), watcher_.progressText());
    });
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &SheetLoader::changedOnDisk);
    connect(&files_, &FolderWatch::changed, &settle_, qOverload<>(&QTimer::start));
}

SheetLoader::~SheetLoader()
{
    // The work holds nothing of this object: it ends by itself, soon, and
    // the program waits for it only once its windows are gone.
    watcher_.cancel();
}

void SheetLoader::cancel()
{
    if (!busy_)
        return;
    ++generation_;
    watcher_.cancel();
    busy_ = false;
    emit busyChanged(false);
}

void SheetLoader::request(std::vector<std::filesystem::path> folders, rec::DateRange range,
                          rec::FigureSettings settings, bool withCorrections,
                          std::shared_ptr<const rec::StaffList> staff)
{
    ++generation_;
    watcher_.cancel();
    auto shared = std::make_shared<const std::vector<std::filesystem::path>>(std::move(folders));
    files_.watch(shared);
    const int steps = static_cast<int>(rec::readingSteps(shared->size()));
    rec::LockWaiting locks;
    locks.waiting = waitingNotice(this, locks.longest);
    QFuture<Reading> future = QtConcurrent::run(
        windowThreads(),
        [folders = std::move(shared), range, settings, steps, withCorrections,
         staff = std::move(staff), locks = std::move(locks)](QPromise<Reading>& promise) {
            promise.setProgressRange(0, steps);
            rec::ReadingHooks hooks;
            hooks.locks = locks;
            hooks.stop = [&promise] { return promise.isCanceled(); };
            hooks.progress = [&](std::size_t folder, rec::ReadingStage stage) {
                promise.setProgressValueAndText(
                    static_cast<int>(rec::readingStep(folder, stage)),
                    stageText(folder, folders->size(), stage, *folders));
            };
            std::optional<rec::TimesheetReading> reading =
                rec::readTimesheet(*folders, range, settings, hooks, withCorrections, staff);
            if (reading)
                promise.addResult(std::make_shared<const rec::TimesheetReading>(std::move(*reading)));
        });
    // The old future's signals end here; it stops at its next stage.
    watcher_.setFuture(future);
    if (!busy_) {
        busy_ = true;
        emit busyChanged(true);
    }
    emit progressed(0, steps, QStringLiteral("読み込みを始めます"));
}

void SheetLoader::finished()
{
    const QFuture<Reading> future = watcher_.future();
    if (future.isCanceled() || future.resultCount() == 0)
        return; // superseded: the newer request's watcher says when it is done
    busy_ = false;
    emit busyChanged(false);
    emit loaded(future.result());
}

} // namespace stampora::records_ui
