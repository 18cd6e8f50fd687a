#pragma once

// The threads the records window reads, looks and watches on. Not Qt's
// global pool: Qt's painting scales and converts images on that pool's
// threads and waits for them, so a reading of thousands of folders there
// held every repaint of the window until it ended.
class QThreadPool;

namespace stampora::records_ui {

// Made on first use; the application waits for its work as it ends. For
// the window's thread only, while a QCoreApplication exists.
QThreadPool* windowThreads();

} // namespace stampora::records_ui
