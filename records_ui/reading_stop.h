#pragma once

// The busy line's 中止: while the loader reads, a button on the status bar
// and Esc anywhere in the window call the reading off, and the status line
// says which file a writer's lock keeps it waiting for.
class QLabel;
class QMainWindow;

namespace stampora::records_ui {

class SheetLoader;

// Adds the button, named "stopReading", after the window's status widgets;
// `status` is the line the reading's progress is written on.
void addReadingStop(QMainWindow* window, SheetLoader& loader, QLabel* status);

} // namespace stampora::records_ui
