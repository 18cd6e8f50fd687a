#pragma once

// Drawing the 出勤簿 pages without a window: fonts and painting need a
// QGuiApplication, a display does not. A program that has none of its own
// (the command line) holds one of these, on Qt's offscreen platform, for as
// long as it draws.
#include <QGuiApplication>

#include <memory>

namespace stampora::pages {

class PageDrawing {
public:
    PageDrawing();
    ~PageDrawing();
    PageDrawing(const PageDrawing&) = delete;
    PageDrawing& operator=(const PageDrawing&) = delete;

private:
    int argc_ = 3;
    char* argv_[4] = {};
    std::unique_ptr<QGuiApplication> app_;
};

} // namespace stampora::pages
