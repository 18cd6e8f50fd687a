#include "records_ui/timesheet_window.h"

#include "records_ui/book_pages.h"
#include "records/commands.h"
#include "records/output_file.h"
#include "records/sheets.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <functional>

namespace rec = stampora::records;

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Days since 1970-01-01, as the library counts them.
std::int64_t dayNumber(const QDate& date) { return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay(); }

QDate firstOfMonth(const QDate& date) { return {date.year(), date.month(), 1}; }

// A caption with its shortcut, as the tooltip shows it.
QString withShortcut(const QString& what, const QKeySequence& keys)
{
    return QStringLiteral("%1（%2）").arg(what, keys.toString(QKeySequence::NativeText));
}

const QColor soundColour(0, 128, 0);
const QColor problemColour(192, 0, 0);

// Column widths from the header and a sample of rows spread over the
// model: a table of a million rows is never measured row by row.
void fitColumns(QTableView* view)
{
    QAbstractItemModel* model = view->model();
    const QFontMetrics cell(view->font());
    const QFontMetrics head(view->horizontalHeader()->font());
    const int rows = model->rowCount();
    const int samples = std::min(rows, 200);
    const int last = model->columnCount() - 1;
    for (int c = 0; c <= last; ++c) {
        int width = head.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int i = 0; i < samples; ++i) {
            const int r = samples < rows ? static_cast<int>(std::int64_t{i} * rows / samples) : i;
            width = std::max(width, cell.horizontalAdvance(model->index(r, c).data().toString()) + 16);
        }
        view->horizontalHeader()->resizeSection(c, std::min(width, 480));
    }
}

QTableView* makeTable(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->hide();
    // Fixed row heights: the view never asks every row of a long table.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return view;
}

QPushButton* makeButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TimesheetWindow::TimesheetWindow(const StartOptions& options, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("勤務表"));
    setObjectName(QStringLiteral("TimesheetWindow"));
    detailFilter.setSourceModel(&detailModel);
    buildControls();
    buildActions();

    connect(&loader_, &SheetLoader::loaded, this, &TimesheetWindow::display);
    connect(&loader_, &SheetLoader::progressed, this, [this](int done, int steps, const QString& what) {
        progressBar->setRange(0, steps);
        progressBar->setValue(done);
        statusLabel->setText(what);
    });
    connect(&loader_, &SheetLoader::busyChanged, this, [this](bool busy) {
        progressBar->setVisible(busy);
        updateActions();
    });
    // A clock wrote to a folder shown: the window follows by itself.
    connect(&loader_, &SheetLoader::changedOnDisk, this, &TimesheetWindow::reload);
    connect(&saveWatcher_, &QFutureWatcher<QString>::finished, this, [this] {
        const QString error = saveWatcher_.result();
        const QString path = savingTo_;
        savingTo_.clear();
        updateActions();
        if (!error.isEmpty()) {
            statusLabel->setText(QStringLiteral("保存できませんでした"));
            fail(QStringLiteral("保存できません"), error);
            emit saveFailed(error);
            return;
        }
        statusLabel->setText(QStringLiteral("保存しました: %1").arg(path));
        emit saved(path);
    });

    restoreSettings(options);
    updateActions();
    resize(1180, 760);
    reload();
}

TimesheetWindow::~TimesheetWindow() { saveWatcher_.waitForFinished(); }

void TimesheetWindow::buildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(10, 8, 10, 4);
    outer->setSpacing(8);

    // The actions along the top.
    auto* actionsRow = new QHBoxLayout;
    reloadButton = makeButton(QStringLiteral("再読み込み"), central);
    excelButton = makeButton(QStringLiteral("Excel に保存"), central);
    csvButton = makeButton(QStringLiteral("CSV に保存"), central);
    printButton = makeButton(QStringLiteral("印刷"), central);
    pdfButton = makeButton(QStringLiteral("PDF に保存"), central);
    for (QPushButton* b : {reloadButton, excelButton, csvButton, printButton, pdfButton}) {
        b->setMinimumWidth(std::max(b->sizeHint().width(), 104));
        actionsRow->addWidget(b);
        if (b == reloadButton)
            actionsRow->addSpacing(16);
    }
    actionsRow->addStretch(1);
    outer->addLayout(actionsRow);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter, 1);

    // Left: what is read, for which period, with which settings.
    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 4, 0);

    auto* folderBox = new QGroupBox(QStringLiteral("記録のフォルダ"), side);
    auto* folderLayout = new QVBoxLayout(folderBox);
    folderModel_ = new QStringListModel(this);
    folderView = new QListView(folderBox);
    folderView->setObjectName(QStringLiteral("folders"));
    folderView->setAccessibleName(QStringLiteral("記録のフォルダ"));
    folderView->setModel(folderModel_);
    folderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    folderView->setTextElideMode(Qt::ElideMiddle);
    folderView->setMinimumHeight(80);
    folderLayout->addWidget(folderView);
    auto* folderButtons = new QHBoxLayout;
    addFolderButton = makeButton(QStringLiteral("追加…"), folderBox);
    removeFolderButton = makeButton(QStringLiteral("外す"), folderBox);
    folderButtons->addWidget(addFolderButton);
    folderButtons->addWidget(removeFolderButton);
    folderButtons->addStretch(1);
    folderLayout->addLayout(folderButtons);
    sideLayout->addWidget(folderBox, 1);

    auto* periodBox = new QGroupBox(QStringLiteral("期間"), side);
    auto* periodLayout = new QGridLayout(periodBox);
    monthChoice = new QRadioButton(QStringLiteral("月"), periodBox);
    rangeChoice = new QRadioButton(QStringLiteral("日付で指定"), periodBox);
    auto* kinds = new QButtonGroup(periodBox);
    kinds->addButton(monthChoice);
    kinds->addButton(rangeChoice);
    monthChoice->setChecked(true);
    previousMonthButton = new QToolButton(periodBox);
    previousMonthButton->setText(QStringLiteral("◀"));
    previousMonthButton->setAccessibleName(QStringLiteral("前の月"));
    nextMonthButton = new QToolButton(periodBox);
    nextMonthButton->setText(QStringLiteral("▶"));
    nextMonthButton->setAccessibleName(QStringLiteral("次の月"));
    for (QToolButton* b : {previousMonthButton, nextMonthButton})
        b->setFocusPolicy(Qt::StrongFocus);
    monthEdit = new QDateEdit(periodBox);
    monthEdit->setObjectName(QStringLiteral("month"));
    monthEdit->setAccessibleName(QStringLiteral("月"));
    monthEdit->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    monthEdit->setAlignment(Qt::AlignCenter);
    fromEdit = new QDateEdit(periodBox);
    fromEdit->setAccessibleName(QStringLiteral("開始日"));
    toEdit = new QDateEdit(periodBox);
    toEdit->setAccessibleName(QStringLiteral("終了日"));
    for (QDateEdit* e : {fromEdit, toEdit}) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
    }
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(previousMonthButton);
    monthRow->addWidget(monthEdit, 1);
    monthRow->addWidget(nextMonthButton);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(fromEdit, 1);
    rangeRow->addWidget(new QLabel(QStringLiteral("〜"), periodBox));
    rangeRow->addWidget(toEdit, 1);
    periodLayout->addWidget(monthChoice, 0, 0, 1, 2);
    periodLayout->addLayout(monthRow, 1, 0, 1, 2);
    periodLayout->addWidget(rangeChoice, 2, 0, 1, 2);
    periodLayout->addLayout(rangeRow, 3, 0, 1, 2);
    sideLayout->addWidget(periodBox);

    auto* figureBox = new QGroupBox(QStringLiteral("計算の設定"), side);
    auto* figureLayout = new QFormLayout(figureBox);
    weekStartBox = new QComboBox(figureBox);
    holidayBox = new QComboBox(figureBox);
    weeklyHoursBox = new QComboBox(figureBox);
    for (int day = 0; day < rec::weekdayCount; ++day) {
        const QString name = text(rec::weekdayName(day)) + QStringLiteral("曜日");
        weekStartBox->addItem(name, day);
        holidayBox->addItem(name, day);
    }
    holidayBox->addItem(QStringLiteral("なし"), -1);
    for (const int hours : {40, 44})
        if (rec::validWeeklyHours(hours))
            weeklyHoursBox->addItem(QStringLiteral("%1 時間").arg(hours), hours);
    weekStartBox->setAccessibleName(QStringLiteral("週の起算日"));
    holidayBox->setAccessibleName(QStringLiteral("法定休日"));
    weeklyHoursBox->setAccessibleName(QStringLiteral("週の法定労働時間"));
    weeklyHoursBox->setToolTip(QStringLiteral("44 時間は特例措置対象事業場だけ"));
    figureLayout->addRow(QStringLiteral("週の起算日"), weekStartBox);
    figureLayout->addRow(QStringLiteral("法定休日"), holidayBox);
    figureLayout->addRow(QStringLiteral("週の法定労働時間"), weeklyHoursBox);
    sideLayout->addWidget(figureBox);
    side->setMinimumWidth(side->sizeHint().width());
    splitter->addWidget(side);

    // Right: the verdict and the tables.
    auto* main = new QWidget(splitter);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(4, 0, 0, 0);
    auto* verdictRow = new QHBoxLayout;
    verdictMark = new QLabel(main);
    verdictMark->setAccessibleName(QStringLiteral("確認の結果の印"));
    verdictLabel = new QLabel(main);
    verdictLabel->setObjectName(QStringLiteral("verdict"));
    verdictLabel->setTextFormat(Qt::PlainText);
    verdictLabel->setWordWrap(true);
    verdictLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont strong = verdictLabel->font();
    strong.setBold(true);
    strong.setPointSizeF(strong.pointSizeF() * 1.15);
    verdictLabel->setFont(strong);
    verdictMark->setFont(strong);
    verdictRow->addWidget(verdictMark);
    verdictRow->addWidget(verdictLabel, 1);
    mainLayout->addLayout(verdictRow);

    tabs = new QTabWidget(main);
    tabs->setAccessibleName(QStringLiteral("勤務表の表"));
    mainLayout->addWidget(tabs, 1);

    auto* detailPage = new QWidget(tabs);
    auto* detailLayout = new QVBoxLayout(detailPage);
    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("社員番号で絞り込み"), detailPage);
    numberFilterEdit = new QLineEdit(detailPage);
    numberFilterEdit->setObjectName(QStringLiteral("numberFilter"));
    numberFilterEdit->setAccessibleName(QStringLiteral("社員番号で絞り込み"));
    numberFilterEdit->setPlaceholderText(QStringLiteral("すべての社員"));
    numberFilterEdit->setClearButtonEnabled(true);
    numberFilterEdit->setMaximumWidth(200);
    filterLabel->setBuddy(numberFilterEdit);
    detailCountLabel = new QLabel(detailPage);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(numberFilterEdit);
    filterRow->addSpacing(12);
    filterRow->addWidget(detailCountLabel, 1);
    detailLayout->addLayout(filterRow);
    detailView = makeTable(QStringLiteral("明細"), &detailFilter, detailPage);
    detailLayout->addWidget(detailView, 1);
    tabs->addTab(detailPage, QStringLiteral("明細"));

    totalView = makeTable(QStringLiteral("集計"), &totalModel, tabs);
    // Its last column is a count, read on the right beside the others.
    totalView->horizontalHeader()->setStretchLastSection(false);
    totalView->setToolTip(QStringLiteral("行をダブルクリックするか Enter で、その社員の出勤簿を表示します"));
    tabs->addTab(totalView, QStringLiteral("集計"));

    auto* bookPage = new QWidget(tabs);
    auto* bookLayout = new QHBoxLayout(bookPage);
    employeeView = makeTable(QStringLiteral("社員"), &employeeModel, bookPage);
    employeeView->setSelectionMode(QAbstractItemView::SingleSelection);
    employeeView->setFixedWidth(150);
    bookLayout->addWidget(employeeView);
    auto* bookSide = new QVBoxLayout;
    bookTitle = new QLabel(bookPage);
    bookTitle->setTextFormat(Qt::PlainText);
    bookTitle->setFont(strong);
    bookSide->addWidget(bookTitle);
    bookView = makeTable(QStringLiteral("出勤簿"), &bookModel, bookPage);
    bookView->setSelectionMode(QAbstractItemView::NoSelection);
    bookSide->addWidget(bookView, 1);
    bookLayout->addLayout(bookSide, 1);
    tabs->addTab(bookPage, QStringLiteral("出勤簿"));

    findingView = makeTable(QStringLiteral("確認"), &findingModel, tabs);
    findingView->setTextElideMode(Qt::ElideMiddle);
    tabs->addTab(findingView, QStringLiteral("確認"));

    splitter->addWidget(main);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    progressBar = new QProgressBar(this);
    progressBar->setAccessibleName(QStringLiteral("読み込みの進み具合"));
    progressBar->setMaximumWidth(220);
    progressBar->setTextVisible(false);
    progressBar->hide();
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("status"));
    statusBar()->setContentsMargins(6, 0, 6, 0);
    statusBar()->addWidget(progressBar);
    statusBar()->addWidget(statusLabel, 1);

    connect(monthChoice, &QRadioButton::toggled, this, &TimesheetWindow::periodKindChanged);
    connect(monthEdit, &QDateEdit::dateChanged, this, [this] {
        rememberPeriod();
        reload();
    });
    for (QDateEdit* e : {fromEdit, toEdit})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            rememberPeriod();
            reload();
        });
    for (QComboBox* box : {weekStartBox, holidayBox, weeklyHoursBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            rememberFigures();
            reload();
        });
    connect(numberFilterEdit, &QLineEdit::textChanged, this, [this](const QString& number) {
        detailFilter.setNumber(number.trimmed());
        showDetailCount();
    });
    connect(employeeView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { chooseEmployee(current.row()); });
    connect(totalView, &QTableView::activated, this, [this](const QModelIndex& index) {
        showBookOf(totalModel.numberAt(index.row()));
    });
    connect(addFolderButton, &QPushButton::clicked, this, &TimesheetWindow::chooseFolder);
    connect(removeFolderButton, &QPushButton::clicked, this, &TimesheetWindow::removeChosenFolders);
    connect(previousMonthButton, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(nextMonthButton, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(folderView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TimesheetWindow::updateActions);

    // Top to bottom, left to right.
    QWidget* order[] = {reloadButton,  excelButton,     csvButton,   printButton,         pdfButton,
                        folderView,    addFolderButton, removeFolderButton, monthChoice,
                        previousMonthButton, monthEdit, nextMonthButton, rangeChoice, fromEdit,
                        toEdit,        weekStartBox,    holidayBox,  weeklyHoursBox,      tabs,
                        numberFilterEdit, detailView};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TimesheetWindow::buildActions()
{
    const auto action = [this](const QString& name, const QKeySequence& keys, QPushButton* button,
                               auto slot) {
        auto* a = new QAction(name, this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        if (button != nullptr) {
            button->setToolTip(withShortcut(name, keys));
            connect(button, &QPushButton::clicked, a, &QAction::trigger);
        }
        return a;
    };
    reloadAction_ = action(QStringLiteral("再読み込み"), QKeySequence(Qt::Key_F5), reloadButton,
                           &TimesheetWindow::reload);
    excelAction_ = action(QStringLiteral("Excel に保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
                          excelButton, &TimesheetWindow::saveExcel);
    csvAction_ = action(QStringLiteral("CSV に保存"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                        csvButton, &TimesheetWindow::saveCsv);
    printAction_ = action(QStringLiteral("印刷"), QKeySequence(Qt::CTRL | Qt::Key_P), printButton,
                          &TimesheetWindow::print);
    pdfAction_ = action(QStringLiteral("PDF に保存"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                        pdfButton, &TimesheetWindow::savePdf);
    // The buttons below only carry tooltips; their clicks are wired above.
    addFolderAction_ = action(QStringLiteral("フォルダを追加"), QKeySequence(Qt::CTRL | Qt::Key_O),
                              nullptr, &TimesheetWindow::chooseFolder);
    addFolderButton->setToolTip(withShortcut(QStringLiteral("フォルダを追加"), addFolderAction_->shortcut()));
    removeFolderAction_ = new QAction(QStringLiteral("フォルダを外す"), folderView);
    removeFolderAction_->setShortcut(QKeySequence::Delete);
    removeFolderAction_->setShortcutContext(Qt::WidgetShortcut);
    folderView->addAction(removeFolderAction_);
    connect(removeFolderAction_, &QAction::triggered, this, &TimesheetWindow::removeChosenFolders);
    removeFolderButton->setToolTip(
        QStringLiteral("選んだフォルダを一覧から外します（一覧で Delete）。記録ファイルはそのままです"));
    previousMonthAction_ = action(QStringLiteral("前の月"), QKeySequence(Qt::ALT | Qt::Key_Left),
                                  nullptr, [this] { stepMonth(-1); });
    previousMonthButton->setToolTip(withShortcut(QStringLiteral("前の月"), previousMonthAction_->shortcut()));
    nextMonthAction_ = action(QStringLiteral("次の月"), QKeySequence(Qt::ALT | Qt::Key_Right), nullptr,
                              [this] { stepMonth(1); });
    nextMonthButton->setToolTip(withShortcut(QStringLiteral("次の月"), nextMonthAction_->shortcut()));
    filterAction_ = action(QStringLiteral("社員番号で絞り込み"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           nullptr, [this] {
                               tabs->setCurrentIndex(0);
                               numberFilterEdit->setFocus();
                               numberFilterEdit->selectAll();
                           });
    numberFilterEdit->setToolTip(withShortcut(QStringLiteral("社員番号を入れると、その社員の行だけを表示します"),
                                              filterAction_->shortcut()));
    auto* quit = new QAction(QStringLiteral("閉じる"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void TimesheetWindow::restoreSettings(const StartOptions& options)
{
    restoring_ = true;
    QSettings settings;
    if (options.folders) {
        setFolders(*options.folders);
    } else {
        std::vector<std::filesystem::path> remembered;
        for (const QString& folder : settings.value(QStringLiteral("folders")).toStringList())
            remembered.emplace_back(folder.toStdString());
        setFolders(remembered);
    }
    const QDate today = QDate::currentDate();
    const bool range = !options.month
        && settings.value(QStringLiteral("period/kind")).toString() == QLatin1String("range");
    monthEdit->setDate(firstOfMonth(options.month.value_or(today)));
    fromEdit->setDate(settings.value(QStringLiteral("period/from"), firstOfMonth(today)).toDate());
    toEdit->setDate(settings.value(QStringLiteral("period/to"), today).toDate());
    (range ? rangeChoice : monthChoice)->setChecked(true);
    periodKindChanged();

    const auto choose = [](QComboBox* box, const QVariant& value) {
        const int index = box->findData(value.toInt());
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    const rec::FigureSettings defaults;
    choose(weekStartBox, settings.value(QStringLiteral("figures/weekStart"), defaults.weekStart));
    choose(holidayBox, settings.value(QStringLiteral("figures/legalHoliday"),
                                      defaults.legalHoliday.value_or(-1)));
    choose(weeklyHoursBox, settings.value(QStringLiteral("figures/weeklyHours"), defaults.weeklyHours));
    restoring_ = false;
}

// Remembered only when changed here: folders and a month given on the
// command line are for that run.
void TimesheetWindow::rememberFolders()
{
    if (restoring_)
        return;
    QSettings().setValue(QStringLiteral("folders"), folderModel_->stringList());
}

void TimesheetWindow::rememberPeriod()
{
    if (restoring_)
        return;
    QSettings settings;
    settings.setValue(QStringLiteral("period/kind"),
                      rangeChoice->isChecked() ? QStringLiteral("range") : QStringLiteral("month"));
    settings.setValue(QStringLiteral("period/from"), fromEdit->date());
    settings.setValue(QStringLiteral("period/to"), toEdit->date());
}

void TimesheetWindow::rememberFigures()
{
    if (restoring_)
        return;
    QSettings settings;
    settings.setValue(QStringLiteral("figures/weekStart"), weekStartBox->currentData());
    settings.setValue(QStringLiteral("figures/legalHoliday"), holidayBox->currentData());
    settings.setValue(QStringLiteral("figures/weeklyHours"), weeklyHoursBox->currentData());
}

void TimesheetWindow::periodKindChanged()
{
    const bool month = monthChoice->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{previousMonthButton, monthEdit, nextMonthButton})
        w->setEnabled(month);
    fromEdit->setEnabled(!month);
    toEdit->setEnabled(!month);
    if (previousMonthAction_ != nullptr) {
        previousMonthAction_->setEnabled(month);
        nextMonthAction_->setEnabled(month);
    }
    rememberPeriod();
    if (!restoring_)
        reload();
}

std::vector<std::filesystem::path> TimesheetWindow::folders() const
{
    std::vector<std::filesystem::path> out;
    for (const QString& folder : folderModel_->stringList())
        out.emplace_back(folder.toStdString());
    return out;
}

void TimesheetWindow::setFolders(const std::vector<std::filesystem::path>& folders)
{
    QStringList list;
    for (const std::filesystem::path& folder : folders)
        list << QString::fromStdString(folder.string());
    folderModel_->setStringList(list);
    rememberFolders();
    updateActions();
    if (!restoring_)
        reload();
}

void TimesheetWindow::addFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> list = folders();
    list.push_back(folder);
    try {
        rec::refuseRepeatedFolders(list);
    } catch (const std::exception& e) {
        fail(QStringLiteral("フォルダを追加できません"), QString::fromStdString(e.what()));
        return;
    }
    setFolders(list);
}

void TimesheetWindow::chooseFolder()
{
    QFileDialog dialog(this, QStringLiteral("記録のフォルダを追加"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    const QStringList list = folderModel_->stringList();
    dialog.setDirectory(list.isEmpty() ? QDir::homePath() : QFileInfo(list.back()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    addFolder(dialog.selectedFiles().front().toStdString());
}

void TimesheetWindow::removeChosenFolders()
{
    QList<int> rows;
    for (const QModelIndex& index : folderView->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows)
        folderModel_->removeRows(row, 1);
    rememberFolders();
    updateActions();
    reload();
}

void TimesheetWindow::stepMonth(int months)
{
    if (!monthChoice->isChecked())
        return;
    monthEdit->setDate(firstOfMonth(monthEdit->date()).addMonths(months));
}

rec::DateRange TimesheetWindow::range() const
{
    if (monthChoice->isChecked()) {
        const QDate month = monthEdit->date();
        return rec::monthRange(month.year(), month.month());
    }
    return {dayNumber(fromEdit->date()), dayNumber(toEdit->date())};
}

rec::FigureSettings TimesheetWindow::figureSettings() const
{
    rec::FigureSettings settings;
    settings.weekStart = weekStartBox->currentData().toInt();
    const int holiday = holidayBox->currentData().toInt();
    settings.legalHoliday = holiday >= 0 ? std::optional<int>(holiday) : std::nullopt;
    settings.weeklyHours = weeklyHoursBox->currentData().toInt();
    return settings;
}

QString TimesheetWindow::periodName() const
{
    if (monthChoice->isChecked())
        return monthEdit->date().toString(QStringLiteral("yyyy-MM"));
    return fromEdit->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_')
        + toEdit->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TimesheetWindow::reload()
{
    if (restoring_)
        return;
    if (rangeChoice->isChecked() && fromEdit->date() > toEdit->date()) {
        statusLabel->setText(QStringLiteral("開始日が終了日より後です。期間を直してください"));
        return;
    }
    loader_.request(folders(), range(), figureSettings());
}

void TimesheetWindow::display(Reading reading)
{
    // What the user was looking at stays in view across a reload.
    const int detailScroll = detailView->verticalScrollBar()->value();
    const QString employee = bookModel.number() && reading_ && reading_->sheet
        ? text(reading_->sheet->numbers.text(*bookModel.number()))
        : QString();

    reading_ = std::move(reading);
    detailModel.show(reading_);
    totalModel.show(reading_);
    employeeModel.show(reading_);
    findingModel.show(reading_);
    for (QTableView* view : {detailView, totalView, findingView, employeeView})
        fitColumns(view);
    // A long folder path shows its ends; the whole of it is in the tooltip.
    QHeaderView* findingHeader = findingView->horizontalHeader();
    findingHeader->resizeSection(FindingModel::Folder,
                                 std::min(findingHeader->sectionSize(FindingModel::Folder), 220));
    detailView->verticalScrollBar()->setValue(detailScroll);

    const int row = employeeModel.rowOf(employee);
    chooseEmployee(row >= 0 ? row : 0);
    showVerdict();
    showDetailCount();
    updateActions();

    const rec::Timesheet* sheet = reading_->sheet ? &*reading_->sheet : nullptr;
    statusLabel->setText(
        sheet ? QStringLiteral("%1 に読み込みました　期間 %2　明細 %3 行　社員 %4 人")
                    .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                         text(rec::periodText(sheet->days.value_or(sheet->range))))
                    .arg(sheet->rows.size())
                    .arg(employeeModel.rowCount())
              : QStringLiteral("勤務表を作れませんでした（確認を見てください）"));
    showFailures();
    emit shown();
}

void TimesheetWindow::showVerdict()
{
    QString words;
    bool sound = false;
    if (folderModel_->stringList().isEmpty()) {
        words = QStringLiteral("記録のフォルダを追加してください（Ctrl+O）");
        verdictMark->clear();
        verdictLabel->setText(words);
        verdictLabel->setStyleSheet(QString());
        verdictLabel->setAccessibleName(words);
        return;
    }
    if (findingModel.failedFolders() > 0) {
        words = QStringLiteral("問題あり（読めないフォルダ %1）　勤務表を作れません")
                    .arg(findingModel.failedFolders());
    } else {
        words = text(rec::verdictText(findingModel.counts()));
        sound = findingModel.counts().sound();
    }
    // The words say it; the colour and mark only repeat it.
    const QColor colour = sound ? soundColour : problemColour;
    const QString style = QStringLiteral("color: %1;").arg(colour.name());
    verdictMark->setText(sound ? QStringLiteral("●") : QStringLiteral("▲"));
    verdictMark->setStyleSheet(style);
    verdictLabel->setText(words);
    verdictLabel->setStyleSheet(style);
    verdictLabel->setAccessibleName(words);
    tabs->setTabText(tabs->indexOf(findingView),
                     sound ? QStringLiteral("確認") : QStringLiteral("確認（問題あり）"));
}

void TimesheetWindow::showFailures()
{
    QStringList errors;
    for (const rec::FolderReading& folder : reading_->folders)
        if (!folder.error.empty())
            errors << text(folder.error);
    const QString failures = errors.join(QLatin1Char('\n'));
    // Said once: a reload after a clock's write must not pile up boxes.
    if (failures == lastFailures_)
        return;
    lastFailures_ = failures;
    if (!failures.isEmpty())
        fail(QStringLiteral("記録を読めません"),
             QStringLiteral("次の理由で勤務表を作れません。記録ファイルには何も書き込んでいません。\n\n") + failures);
}

void TimesheetWindow::showDetailCount()
{
    const int all = detailModel.rowCount();
    const int shown = detailFilter.rowCount();
    detailCountLabel->setText(shown == all ? QStringLiteral("%1 行").arg(all)
                                           : QStringLiteral("%1 行（全 %2 行のうち）").arg(shown).arg(all));
}

void TimesheetWindow::chooseEmployee(int row)
{
    const std::optional<std::uint32_t> number = employeeModel.numberAt(row);
    if (number && employeeView->currentIndex().row() != row) {
        // Comes back here through currentRowChanged.
        employeeView->setCurrentIndex(employeeModel.index(row, 0));
        return;
    }
    bookModel.show(reading_, number);
    fitColumns(bookView);
    if (number && reading_ && reading_->sheet) {
        const rec::Timesheet& sheet = *reading_->sheet;
        bookTitle->setText(QStringLiteral("社員番号 %1　　期間 %2")
                               .arg(text(sheet.numbers.text(*number)),
                                    text(rec::periodText(sheet.days.value_or(sheet.range)))));
    } else {
        bookTitle->setText(QStringLiteral("この期間に記録のある社員はいません"));
    }
}

void TimesheetWindow::showBookOf(const QString& number)
{
    const int row = employeeModel.rowOf(number);
    if (row < 0)
        return;
    chooseEmployee(row);
    tabs->setCurrentIndex(tabs->indexOf(bookView->parentWidget()));
}

void TimesheetWindow::updateActions()
{
    const bool sheet = reading_ && reading_->sheet && !reading_->folders.empty();
    const bool employees = sheet && !reading_->sheet->rows.empty();
    const bool saving = !savingTo_.isEmpty();
    excelAction_->setEnabled(sheet && !saving);
    csvAction_->setEnabled(sheet && !saving);
    printAction_->setEnabled(employees);
    pdfAction_->setEnabled(employees && !saving);
    excelButton->setEnabled(excelAction_->isEnabled());
    csvButton->setEnabled(csvAction_->isEnabled());
    printButton->setEnabled(printAction_->isEnabled());
    pdfButton->setEnabled(pdfAction_->isEnabled());
    removeFolderButton->setEnabled(folderView->selectionModel()->hasSelection());
}

QString TimesheetWindow::askSavePath(const QString& caption, const QString& suggested,
                                     const QStringList& filters, QString* chosenFilter)
{
    if (askPath_)
        return askPath_(caption, suggested, filters, chosenFilter);
    QSettings settings;
    const QString folder = settings.value(QStringLiteral("output/folder"), QDir::homePath()).toString();
    QFileDialog dialog(this, caption, QDir(folder).filePath(suggested));
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosenFilter != nullptr)
        *chosenFilter = dialog.selectedNameFilter();
    const QString path = dialog.selectedFiles().front();
    settings.setValue(QStringLiteral("output/folder"), QFileInfo(path).absolutePath());
    return path;
}

void TimesheetWindow::runSave(const QString& path, std::function<void()> save)
{
    savingTo_ = path;
    updateActions();
    statusLabel->setText(QStringLiteral("保存しています: %1").arg(path));
    saveWatcher_.setFuture(QtConcurrent::run([save = std::move(save)]() -> QString {
        try {
            save();
            return {};
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        }
    }));
}

namespace {

std::vector<std::filesystem::path> foldersOf(const Reading& reading)
{
    std::vector<std::filesystem::path> folders;
    for (const rec::FolderReading& folder : reading->folders)
        folders.push_back(folder.directory);
    return folders;
}

} // namespace

void TimesheetWindow::saveExcel()
{
    if (!reading_ || !reading_->sheet || !savingTo_.isEmpty())
        return;
    const QString path = askSavePath(QStringLiteral("Excel に保存"),
                                     QStringLiteral("勤務表_%1.xlsx").arg(periodName()),
                                     {QStringLiteral("Excel ブック (*.xlsx)")}, nullptr);
    if (path.isEmpty())
        return;
    if (rec::outputFormatOf(path.toStdString()) != rec::OutputFormat::Xlsx) {
        fail(QStringLiteral("保存できません"),
             QStringLiteral("%1: Excel に保存するファイルの名前は .xlsx で終えてください").arg(path));
        return;
    }
    const Reading reading = reading_;
    runSave(path, [reading, file = path.toStdString()] {
        rec::saveTimesheet(*reading->sheet, file, foldersOf(reading));
    });
}

void TimesheetWindow::saveCsv()
{
    if (!reading_ || !reading_->sheet || !savingTo_.isEmpty())
        return;
    const QString utf8 = QStringLiteral("CSV UTF-8 BOM 付き (*.csv)");
    const QString cp932 = QStringLiteral("CSV Shift_JIS コードページ 932 (*.csv)");
    QString chosen = utf8;
    const QString path = askSavePath(QStringLiteral("CSV に保存"),
                                     QStringLiteral("勤務表_%1.csv").arg(periodName()), {utf8, cp932},
                                     &chosen);
    if (path.isEmpty())
        return;
    if (rec::outputFormatOf(path.toStdString()) != rec::OutputFormat::Csv) {
        fail(QStringLiteral("保存できません"),
             QStringLiteral("%1: CSV に保存するファイルの名前は .csv で終えてください").arg(path));
        return;
    }
    const rec::CsvEncoding encoding = chosen == cp932 ? rec::CsvEncoding::Cp932 : rec::CsvEncoding::Utf8;
    const Reading reading = reading_;
    runSave(path, [reading, encoding, file = path.toStdString()] {
        rec::saveTimesheet(*reading->sheet, file, foldersOf(reading), encoding);
    });
}

void TimesheetWindow::savePdf()
{
    if (!reading_ || !reading_->sheet || reading_->sheet->rows.empty() || !savingTo_.isEmpty())
        return;
    const QString path = askSavePath(QStringLiteral("PDF に保存"),
                                     QStringLiteral("出勤簿_%1.pdf").arg(periodName()),
                                     {QStringLiteral("PDF (*.pdf)")}, nullptr);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("保存できません"),
             QStringLiteral("%1: PDF に保存するファイルの名前は .pdf で終えてください").arg(path));
        return;
    }
    const Reading reading = reading_;
    runSave(path, [reading, file = path.toStdString()] {
        saveBooksPdf(*reading->sheet, file, foldersOf(reading));
    });
}

void TimesheetWindow::print()
{
    if (!reading_ || !reading_->sheet || reading_->sheet->rows.empty())
        return;
    const Reading reading = reading_;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("出勤簿 %1").arg(periodName()));
    setUpBookPage(printer);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("出勤簿の印刷プレビュー"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [reading](QPrinter* target) {
        QPainter painter(target);
        paintBooks(painter, *target, *reading->sheet);
    });
    preview.resize(900, 760);
    preview.exec();
}

void TimesheetWindow::fail(const QString& title, const QString& message)
{
    // Not modal for the whole program: the window stays usable behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void TimesheetWindow::closeEvent(QCloseEvent* event)
{
    // A workbook half written stays a temporary file that is removed; wait
    // for it rather than leave it.
    saveWatcher_.waitForFinished();
    event->accept();
}
