#include "records_ui/window_threads.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace stampora::records_ui {

namespace {

QThreadPool* pool = nullptr;

// As for Qt's global pool: the application, ending, waits for the work
// still under way (a reading stops at its next stage) while it still is one.
void endThreads()
{
    pool->waitForDone();
    delete pool;
    pool = nullptr;
}

} // namespace

QThreadPool* windowThreads()
{
    if (pool == nullptr) {
        pool = new QThreadPool;
        // A reading and the looks at its folders at once, however few the cores.
        pool->setMaxThreadCount(std::max(QThread::idealThreadCount(), 2));
        qAddPostRoutine(endThreads);
    }
    return pool;
}

} // namespace stampora::records_ui
