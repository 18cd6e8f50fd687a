#pragma once

// What the programs with a window do before their window can show: when no
// window system can be reached, one line that names the cause for each one
// tried and status 1, instead of Qt's several lines and an abort.
namespace stampora {

// Prints "PROGRAM: no display to show the window on (...)" and answers false
// when none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set.
bool displayNamed(const char* program);

// Around the construction of QApplication: Qt's messages are held back
// meanwhile, and a failure to connect ends the program with the one line.
// Released, the held messages go on to Qt's own handler.
void holdStartupMessages(const char* program);
void releaseStartupMessages();

} // namespace stampora
