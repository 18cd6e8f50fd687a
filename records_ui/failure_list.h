#pragma once

// Reasons the window cannot go on, one for each folder: a few are said in a
// message box; many (hundreds of unreadable folders remembered) in a dialog
// of its own that says how many and lists them in a list that scrolls, its
// OK button always on the screen.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListView;

namespace stampora::records_ui {

class FailureList : public QDialog {
    Q_OBJECT
public:
    // More reasons than this go into the list.
    static constexpr qsizetype boxedAtMost = 3;

    FailureList(const QString& title, const QString& intro, const QStringList& reasons,
                QWidget* parent);

    QString intro() const;
    QListView* list() const { return list_; }

private:
    QLabel* intro_ = nullptr;
    QListView* list_ = nullptr;
};

// `intro` says what the reasons stop and is followed by them, in a message
// box or, past boxedAtMost, in a FailureList with their count. Window
// modal, as showFailure.
void showFailureList(QWidget* window, const QString& title, const QString& intro,
                  const QStringList& reasons);

} // namespace stampora::records_ui
