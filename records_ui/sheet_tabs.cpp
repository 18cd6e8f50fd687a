/*
 * A tab widget with five pages: 明細, 集計, 出勤簿, 確認 and 修正履歴, each a table over a TextModel fed by a
 * row source. 明細 passes through two proxies, the fault filter and then the number filter; 修正履歴
 * passes through a number filter of its own. display hands a new reading to every source, keeping
 * the scroll position and the chosen employee. chooseEmployee refills 出勤簿 and its 合計 for one
 * employee. correctionTarget maps the current cell of 明細 or 出勤簿 back to a timesheet row and its
 * folders.
 */
#include "records_ui/sheet_tabs.h"

#include "records/figures/timesheet.h"
#include "records_ui/controls.h"
#include "records_pages/qt_text.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace stampora::records_ui {

namespace rec = stampora::records;

SheetTabs::SheetTabs(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("sheets"));
    setAccessibleName(QStringLiteral("勤務表の表"));
    // The chain is detailModel_ → faultFilter_ → detailFilter_ → view, so mapping back to the
    // source goes through both proxies in reverse.
    faultFilter_.setSourceModel(&detailModel_);
    detailFilter_.setSourceModel(&faultFilter_);

    addTab(createDetailPage(), QStringLiteral("明細"));

    totalView_ = makeTable(QStringLiteral("集計"), &totalModel_, this);
    // Its last column is a count, read on the right beside the others.
    totalView_->horizontalHeader()->setStretchLastSection(false);
    totalView_->setToolTip(QStringLiteral("行をダブルクリックするか Enter で、その社員の出勤簿を表示します"));
    addTab(totalView_, QStringLiteral("集計"));

    addTab(createBookPage(), QStringLiteral("出勤簿"));

    findingView_ = makeTable(QStringLiteral("確認"), &findingModel_, this);
    findingView_->setTextElideMode(Qt::ElideMiddle);
    addTab(findingView_, QStringLiteral("確認"));

    correctionPage_ = createCorrectionPage();
    addTab(correctionPage_, QStringLiteral("修正履歴"));

    // Trimmed, so spaces around a pasted number do not spoil the whole match. The count label
    // follows each change.
    connect(numberFilterEdit_, &QLineEdit::textChanged, this, [this](const QString& number) {
        detailFilter_.setNumber(number.trimmed());
        showDetailCount();
    });
    // Moving through the employee list redraws the book beside it.
    connect(employeeView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { chooseEmployee(current.row()); });
    // activated fires on a double click or on Enter, as the tooltip says.
    connect(totalView_, &QTableView::activated, this,
            [this](const QModelIndex& index) { showBookOf(totalRows_.numberAt(index.row())); });
    // Both need numberFilterEdit_ and faultsOnly_, which createDetailPage has made by now.
    createFilterAction();
    createFaultsAction();
}

QWidget* SheetTabs::createDetailPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("社員番号で絞り込み"), page);
    numberFilterEdit_ = new QLineEdit(page);
    numberFilterEdit_->setObjectName(QStringLiteral("numberFilter"));
    numberFilterEdit_->setAccessibleName(QStringLiteral("社員番号で絞り込み"));
    numberFilterEdit_->setPlaceholderText(QStringLiteral("すべての社員"));
    numberFilterEdit_->setClearButtonEnabled(true);
    numberFilterEdit_->setMaximumWidth(200);
    filterLabel->setBuddy(numberFilterEdit_);
    faultsOnly_ = new QCheckBox(QStringLiteral("要修正のみ"), page);
    faultsOnly_->setObjectName(QStringLiteral("faultsOnly"));
    faultsOnly_->setAccessibleName(QStringLiteral("要修正の行だけを表示"));
    connect(faultsOnly_, &QCheckBox::toggled, this, [this](bool only) {
        faultFilter_.setFaultsOnly(only);
        showDetailCount();
    });
    detailCountLabel_ = new QLabel(page);
    detailCountLabel_->setObjectName(QStringLiteral("detailCount"));
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(numberFilterEdit_);
    filterRow->addSpacing(12);
    filterRow->addWidget(faultsOnly_);
    filterRow->addSpacing(12);
    // Stretch 1 gives the count label the rest of the row.
    filterRow->addWidget(detailCountLabel_, 1);
    layout->addLayout(filterRow);
    detailView_ = makeTable(QStringLiteral("明細"), &detailFilter_, page);
    layout->addWidget(detailView_, 1);
    return page;
}

QWidget* SheetTabs::createBookPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    employeeView_ = makeTable(QStringLiteral("社員"), &employeeModel_, page);
    employeeView_->setSelectionMode(QAbstractItemView::SingleSelection);
    employeeView_->setFixedWidth(200); // "number 氏名"
    layout->addWidget(employeeView_);
    auto* side = new QVBoxLayout;
    bookTitle_ = new QLabel(page);
    bookTitle_->setObjectName(QStringLiteral("bookTitle"));
    // Plain text, so a name is shown as it is and never read as markup.
    bookTitle_->setTextFormat(Qt::PlainText);
    bookTitle_->setFont(strongFont(bookTitle_->font()));
    side->addWidget(bookTitle_);
    bookView_ = makeTable(QStringLiteral("出勤簿"), &bookModel_, page);
    bookView_->setSelectionMode(QAbstractItemView::NoSelection);
    side->addWidget(bookView_, 1);
    // The 合計 under the days, as on the printed page.
    auto* totalsLabel = new QLabel(QStringLiteral("合計"), page);
    totalsLabel->setFont(strongFont(totalsLabel->font()));
    side->addWidget(totalsLabel);
    bookTotalView_ = makeTable(QStringLiteral("出勤簿の合計"), &bookTotalModel_, page);
    bookTotalView_->setSelectionMode(QAbstractItemView::NoSelection);
    // Kept out of the Tab order; the totals are only for reading.
    bookTotalView_->setFocusPolicy(Qt::NoFocus);
    totalsLabel->setBuddy(bookTotalView_);
    side->addWidget(bookTotalView_);
    layout->addLayout(side, 1);
    return page;
}

QWidget* SheetTabs::createCorrectionPage()
{
    auto* page = new QWidget(this);
    page->setAccessibleName(QStringLiteral("修正履歴"));
    auto* layout = new QVBoxLayout(page);
    auto* filterRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("社員番号で絞り込み"), page);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("correctionFilter"));
    edit->setAccessibleName(QStringLiteral("修正履歴を社員番号で絞り込み"));
    edit->setPlaceholderText(QStringLiteral("すべての社員"));
    edit->setClearButtonEnabled(true);
    edit->setMaximumWidth(200);
    label->setBuddy(edit);
    filterRow->addWidget(label);
    filterRow->addWidget(edit);
    filterRow->addStretch(1);
    layout->addLayout(filterRow);
    correctionFilter_.setSourceModel(&correctionModel_);
    // The correction rows say which column holds the number, since it need not be the first.
    correctionFilter_.setNumberColumn(correctionRows_.numberColumn());
    correctionView_ = makeTable(QStringLiteral("修正履歴"), &correctionFilter_, page);
    correctionView_->setTextElideMode(Qt::ElideMiddle);
    layout->addWidget(correctionView_, 1);
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& number) { correctionFilter_.setNumber(number.trimmed()); });
    return page;
}

void SheetTabs::addRowAction(QAction* action)
{
    // A row action needs a current row in the book, so selection is switched on here; without an
    // action the book stays NoSelection.
    bookView_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QTableView* view : {detailView_, bookView_}) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(action);
    }
}

std::optional<CorrectionTarget> SheetTabs::correctionTarget() const
{
    if (!reading_ || !reading_->sheet)
        return std::nullopt;
    const rec::Timesheet& sheet = *reading_->sheet;
    CorrectionTarget target;
    const rec::TimesheetRow* row = nullptr;
    // Each view sits on its page, or is the page itself, so the current page is known by the
    // view's parent.
    if (currentWidget() == detailView_->parentWidget()) {
        // An index the proxies cannot map gives row -1, and rowAt then answers nothing.
        const QModelIndex index =
            faultFilter_.mapToSource(detailFilter_.mapToSource(detailView_->currentIndex()));
        row = detailRows_.rowAt(index.row());
        if (row == nullptr)
            return std::nullopt;
        target.number = sheet.numbers.text(row->number);
        target.day = row->date();
    } else if (currentWidget() == bookView_->parentWidget()) {
        // A day with no record still gives a target: its row is null and only its day and number
        // are set.
        const rec::BookLine* line = bookRows_.lineAt(bookView_->currentIndex().row());
        if (line == nullptr || !bookRows_.number())
            return std::nullopt;
        row = line->row;
        target.number = sheet.numbers.text(*bookRows_.number());
        target.day = line->day;
    } else {
        return std::nullopt;
    }
    // shown holds every folder read, in order.
    for (const rec::FolderReading& folder : reading_->folders)
        target.shown.push_back(folder.directory);
    if (row != nullptr) {
        target.row = *row;
        // A row's folder is found from its order. A day without a row gets every folder instead.
        target.folders.push_back(reading_->folders[rec::folderOfOrder(row->order)].directory);
    } else {
        target.folders = target.shown;
    }
    return target;
}

// Ctrl+F, from anywhere in the window.
void SheetTabs::createFilterAction()
{
    auto* filter = new QAction(QStringLiteral("社員番号で絞り込み"), this);
    filter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // WindowShortcut lets it work whichever page or widget has the focus.
    filter->setShortcutContext(Qt::WindowShortcut);
    addAction(filter);
    connect(filter, &QAction::triggered, this, [this] {
        // Page 0 is 明細, where both filters live.
        setCurrentIndex(0);
        numberFilterEdit_->setFocus();
        numberFilterEdit_->selectAll();
    });
    numberFilterEdit_->setToolTip(
        withShortcut(QStringLiteral("社員番号を入れると、その社員の行だけを表示します"), filter->shortcut()));
}

// Ctrl+Shift+E, from anywhere in the window: the rows that 修正… (Ctrl+E)
// is for.
void SheetTabs::createFaultsAction()
{
    QAction* faults = addWindowShortcut(this, QStringLiteral("要修正の行だけを表示"),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), faultsOnly_);
    connect(faults, &QAction::triggered, this, [this] {
        setCurrentIndex(0);
        faultsOnly_->toggle();
        faultsOnly_->setFocus();
    });
}

// Tabbing runs from the tabs to the number filter, to the check box, to the 明細 table.
QList<QWidget*> SheetTabs::focusOrder() { return {this, numberFilterEdit_, faultsOnly_, detailView_}; }

void SheetTabs::display(const Reading& reading)
{
    // What the user was looking at stays in view across a reload.
    const int detailScroll = detailView_->verticalScrollBar()->value();
    // The employee is kept as number text, because rowOf looks it up by text in the new reading's
    // list.
    const QString employee = bookRows_.number() && reading_ && reading_->sheet
        ? text(reading_->sheet->numbers.text(*bookRows_.number()))
        : QString();

    reading_ = reading;
    // Each source is refilled inside its model's change.
    detailModel_.change([&] { detailRows_.show(reading_); });
    totalModel_.change([&] { totalRows_.show(reading_); });
    employeeModel_.change([&] { employeeRows_.show(reading_); });
    findingModel_.change([&] { findingRows_.show(reading_); });
    correctionModel_.change([&] { correctionRows_.show(reading_); });
    for (QTableView* view : {detailView_, totalView_, findingView_, employeeView_, correctionView_})
        fitColumns(view);
    // A long folder path shows its ends; the whole of it is in the tooltip.
    QHeaderView* findingHeader = findingView_->horizontalHeader();
    // What to do is cut too, so that the details beside it stay in view;
    // the whole of each is in its tooltip.
    for (const auto& [column, widest] : {std::pair(FindingRows::Folder, 180), std::pair(FindingRows::Advice, 420)})
        findingHeader->resizeSection(column, std::min(findingHeader->sectionSize(column), widest));
    // Restored after the refit, so the same part of 明細 stays in view.
    detailView_->verticalScrollBar()->setValue(detailScroll);

    const int row = employeeRows_.rowOf(employee);
    // An employee gone from the new reading, or none at all, falls back to the first row.
    chooseEmployee(row >= 0 ? row : 0);
    showDetailCount();
}

void SheetTabs::markCheck(bool sound)
{
    // The tab's title tells whether the checks found a problem without opening the tab.
    setTabText(indexOf(findingView_), sound ? QStringLiteral("確認") : QStringLiteral("確認（問題あり）"));
}

void SheetTabs::showDetailCount()
{
    // For example, with 120 rows and none shown the label reads 該当なし（全 120 行）; with 30 shown it
    // reads 30 行（全 120 行のうち）; with no rows at all it reads 0 行.
    const int all = detailModel_.rowCount();
    const int shown = detailFilter_.rowCount();
    QString words;
    if (shown == 0 && all > 0)
        words = QStringLiteral("該当なし（全 %1 行）").arg(all);
    else
        words = shown == all ? QStringLiteral("%1 行").arg(all)
                             : QStringLiteral("%1 行（全 %2 行のうち）").arg(shown).arg(all);
    // The note is added only when the faults-only box is on and nothing remains.
    if (faultFilter_.faultsOnly() && shown == 0)
        words += QStringLiteral("　要修正の行はありません");
    detailCountLabel_->setText(words);
}

void SheetTabs::chooseEmployee(int row)
{
    const std::optional<std::uint32_t> number = employeeRows_.numberAt(row);
    // When the list's current row is another one, moving it fires currentRowChanged, which calls
    // back here with a matching row and falls through. A row with no number, such as 0 in an empty
    // list, refills with no employee.
    if (number && employeeView_->currentIndex().row() != row) {
        // Comes back here through currentRowChanged.
        employeeView_->setCurrentIndex(employeeModel_.index(row, 0));
        return;
    }
    bookModel_.change([&] { bookRows_.show(reading_, number); });
    fitColumns(bookView_);
    bookTotalModel_.change([&] { bookTotalRows_.show(reading_, number); });
    fitColumns(bookTotalView_);
    // As tall as its months, no taller: the days keep the room.
    const int rows = std::max(bookTotalModel_.rowCount(), 1);
    bookTotalView_->setFixedHeight(bookTotalView_->horizontalHeader()->height()
                                   + bookTotalView_->verticalHeader()->defaultSectionSize() * std::min(rows, 4)
                                   + 2 * bookTotalView_->frameWidth());
    if (number && reading_ && reading_->sheet) {
        const rec::Timesheet& sheet = *reading_->sheet;
        // An empty name leaves out the ideographic space and the name.
        const std::string_view name = sheet.staff.name(*number);
        bookTitle_->setText(QStringLiteral("社員番号 %1%2　　期間 %3")
                                .arg(text(sheet.numbers.text(*number)),
                                     name.empty() ? QString() : QStringLiteral("　") + text(name),
                                     text(rec::periodText(sheet.days.value_or(sheet.range)))));
    } else {
        bookTitle_->setText(QStringLiteral("この期間に記録のある社員はいません"));
    }
    // Sent after every refill, with or without an employee.
    emit bookEmployeeChanged();
}

void SheetTabs::showBookOf(const QString& number)
{
    const int row = employeeRows_.rowOf(number);
    // A number not in the employee list changes nothing and stays on the current page.
    if (row < 0)
        return;
    chooseEmployee(row);
    // The page switches only after the book is filled.
    setCurrentIndex(indexOf(bookView_->parentWidget()));
}

} // namespace stampora::records_ui
