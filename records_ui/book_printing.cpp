/*
 * Opens Qt's print preview of the 出勤簿 for a loaded reading. previewBooks names the document, sets
 * up the page and paints the books each time the preview asks for pages. When everyone's books are
 * shown and an employee is given, a deferred call moves the preview to that employee's first page
 * after painting. Before the dialog runs modally, reachByKeyboard gives its print action Ctrl+P
 * and its tool buttons keyboard focus.
 */
#include "records_ui/book_printing.h"

#include "records/figures/timesheet.h"
#include "records_pages/book_pages.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>

namespace stampora::records_ui {

namespace {

// Qt's preview leaves its tool buttons out of the focus chain and its
// print action without keys.
void reachByKeyboard(QPrintPreviewDialog& preview)
{
    // The action is found by its label in Qt's own translation context, so the match holds
    // whatever language Qt's texts are in. If several actions match, the last one found is kept.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    QAction* printAction = nullptr;
    for (QAction* action : preview.findChildren<QAction*>())
        if (action->text() == print)
            printAction = action;
    if (printAction == nullptr) {
        qWarning("印刷プレビューに印刷の操作が見つかりません");
        return;
    }
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    printAction->setShortcutContext(Qt::WindowShortcut);
    printAction->setToolTip(QStringLiteral("%1（Ctrl+P）").arg(print));
    for (QToolButton* button : preview.findChildren<QToolButton*>()) {
        button->setFocusPolicy(Qt::StrongFocus);
        if (button->defaultAction() == printAction) {
            button->setObjectName(QStringLiteral("printButton"));
            button->setAccessibleName(print);
            // Deferred until the event loop runs, which for this dialog happens inside exec(), so
            // the focus lands once the dialog is on screen.
            QTimer::singleShot(0, button, [button] { button->setFocus(Qt::OtherFocusReason); });
        }
    }
}

} // namespace

void previewBooks(QWidget* window, const Reading& reading, const QString& period,
                  std::optional<std::uint32_t> only, std::optional<std::uint32_t> at)
{
    // With no reading, no sheet or a sheet without rows, there is nothing to print, and no dialog
    // is shown.
    if (!reading || !reading->sheet || reading->sheet->rows.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(only ? QStringLiteral("出勤簿 %1 %2")
                                  .arg(period, QString::fromStdString(reading->sheet->numbers.text(*only)))
                            : QStringLiteral("出勤簿 %1").arg(period));
    stampora::pages::setUpBookPage(printer);
    QPrintPreviewDialog preview(&printer, window);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("出勤簿の印刷プレビュー"));
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [reading, only, at, pages](QPrinter* target) {
                         QPainter painter(target);
                         stampora::pages::paintBooks(painter, *target, *reading->sheet, only);
                         painter.end();
                         // Only a preview of everyone with a known employee moves. A single
                         // employee's book already starts at its first page.
                         if (only || !at || pages == nullptr)
                             return;
                         // The preview shows its pages once this returns.
                         const int first = stampora::pages::firstPageOf(*target, *reading->sheet, *at);
                         // Queued with `pages` as the context, so the call is dropped if that
                         // widget is gone before it runs.
                         QTimer::singleShot(0, pages, [pages, first] {
                             pages->setCurrentPage(first);
                             // The dialog's page number and arrows follow
                             // this signal only, which a page set by hand
                             // does not send.
                             emit pages->previewChanged();
                         });
                     });
    reachByKeyboard(preview);
    preview.resize(900, 760);
    preview.exec();
}

} // namespace stampora::records_ui
