#include "records_pages/page_drawing.h"

#include <cstdio>

namespace stampora::pages {
namespace {

// Qt keeps the arguments it is given for the application's life.
char programName[] = "stampora-records";
char platformOption[] = "-platform";
char offscreen[] = "offscreen";

QtMessageHandler previous = nullptr;

// Qt's notes about its own set-up (no XDG_RUNTIME_DIR on a server, the
// offscreen platform's limits) say nothing to whoever asked for the pages;
// what Qt calls critical still reaches standard error.
void onlyCritical(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (previous != nullptr)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

PageDrawing::PageDrawing()
{
    argv_[0] = programName;
    argv_[1] = platformOption;
    argv_[2] = offscreen;
    if (QCoreApplication::instance() != nullptr)
        return;
    previous = qInstallMessageHandler(onlyCritical);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

PageDrawing::~PageDrawing()
{
    if (app_) {
        app_.reset();
        qInstallMessageHandler(previous);
    }
}

} // namespace stampora::pages
