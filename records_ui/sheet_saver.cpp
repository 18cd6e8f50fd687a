/*
 * Each public save method checks the reading and builds two things: a Format that says how the
 * kind of file is named and checked, and a Write that does the writing. It hands both to save.
 * save asks its questions in a fixed order: an empty period, then the path, then the suffix, then
 * a file held open elsewhere. It then sets savingTo_, so busy() refuses a second save, and runs
 * the Write through QtConcurrent, returning the exception's text as the error. finished, wired to
 * the watcher in the constructor, clears savingTo_ and reports saved or failed.
 */
#include "records_ui/sheet_saver.h"

#include "records/sheets/cell_texts.h"
#include "records/base/file_holders.h"
#include "records/base/output_file.h"
#include "records/sheets/cell_texts.h"
#include "records/sheets/csv_writer.h"
#include "records/sheets/timesheet_saving.h"
#include "records/figures/timesheet.h"
#include "records_pages/book_pages.h"
#include "records_ui/controls.h"
#include "records_ui/window_settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <string>

namespace stampora::records_ui {

namespace rec = stampora::records;

// What a kind of file is called and how its name ends.
struct SheetSaver::Format {
    QString what;        // in the dialog's caption and the refusal
    QString name;        // the suggested file's name, before the period
    QString suffix;
    QStringList filters; // the first is chosen unless the user chooses another
    // A false answer stops the save with a message naming the suffix that is expected.
    std::function<bool(const QString& path)> accepts;
};

namespace {

// The directory of every folder read, in the reading's order; each writer gets them beside the
// sheet.
std::vector<std::filesystem::path> foldersOf(const Reading& reading)
{
    std::vector<std::filesystem::path> folders;
    for (const rec::FolderReading& folder : reading->folders)
        folders.push_back(folder.directory);
    return folders;
}

bool hasFormat(const QString& path, rec::OutputFormat format)
{
    // Judged by outputFormatOf from the path's text, so a path ending .csv is refused when a
    // workbook is asked for.
    return rec::outputFormatOf(path.toStdString()) == format;
}

// The period of a reading without rows, as the window shows it; empty
// when there are rows to save.
QString emptyPeriod(const Reading& reading)
{
    // The period text comes from sheet.days when it is set, and from sheet.range otherwise.
    const rec::Timesheet& sheet = *reading->sheet;
    return sheet.rows.empty() ? QString::fromStdString(rec::periodText(sheet.days.value_or(sheet.range)))
                              : QString();
}

// A question whose safe answer, cancel, is the default and Escape's.
bool confirm(QWidget* window, const QString& name, const QString& title, const QString& words,
             const QString& yes)
{
    // NoButton, so only the two buttons added below are offered.
    QMessageBox box(QMessageBox::Warning, title, words, QMessageBox::NoButton, window);
    box.setObjectName(name);
    QPushButton* go = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Enter and Escape both land on cancel, so a key pressed by habit never writes anything.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Only a click on the yes button counts as yes; closing the box any other way is a no.
    return box.clickedButton() == go;
}

} // namespace

SheetSaver::SheetSaver(QWidget* window) : QObject(window), window_(window)
{
    // Every future later set on watcher_ ends in finished() here.
    connect(&watcher_, &QFutureWatcher<QString>::finished, this, &SheetSaver::finished);
}

SheetSaver::~SheetSaver() = default;

void SheetSaver::saveExcel(const Reading& reading, const QString& period)
{
    // Without a sheet there is nothing to write. An empty sheet still saves, after the question in
    // save.
    if (!reading || !reading->sheet)
        return;
    const Format excel{QStringLiteral("Excel"), QStringLiteral("勤務表"), QStringLiteral("xlsx"),
                       {QStringLiteral("Excel ブック (*.xlsx)")},
                       [](const QString& path) { return hasFormat(path, rec::OutputFormat::Xlsx); }};
    save(excel, period, emptyPeriod(reading), [reading](const std::string& file, const QString&) {
        rec::saveTimesheet(*reading->sheet, file, foldersOf(reading));
    });
}

void SheetSaver::saveCsv(const Reading& reading, const QString& period)
{
    if (!reading || !reading->sheet)
        return;
    // Named, because the Write compares the chosen filter with it to choose the encoding.
    const QString cp932 = QStringLiteral("CSV Shift_JIS コードページ 932 (*.csv)");
    const Format csv{QStringLiteral("CSV"), QStringLiteral("勤務表"), QStringLiteral("csv"),
                     {QStringLiteral("CSV UTF-8 BOM 付き (*.csv)"), cp932},
                     [](const QString& path) { return hasFormat(path, rec::OutputFormat::Csv); }};
    save(csv, period, emptyPeriod(reading), [reading, cp932](const std::string& file, const QString& filter) {
        // Only the Shift_JIS filter gives Cp932. The first filter, and anything else, gives UTF-8.
        const rec::CsvEncoding encoding = filter == cp932 ? rec::CsvEncoding::Cp932 : rec::CsvEncoding::Utf8;
        rec::saveTimesheet(*reading->sheet, file, foldersOf(reading), encoding);
    });
}

void SheetSaver::savePdf(const Reading& reading, const QString& period, std::optional<std::uint32_t> only)
{
    // A book with no rows is not saved at all, so save gets no empty-period text and asks nothing
    // about it.
    if (!reading || !reading->sheet || reading->sheet->rows.empty())
        return;
    const Format pdf{QStringLiteral("PDF"), QStringLiteral("出勤簿"), QStringLiteral("pdf"),
                     {QStringLiteral("PDF (*.pdf)")}, [](const QString& path) {
                         // Checked by QFileInfo's suffix in any letter case, not by
                         // outputFormatOf.
                         return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
                     }};
    // With period p and employee number text 42, this gives p_42, and the suggested file is
    // 出勤簿_p_42.pdf.
    const QString named =
        only ? period + u'_' + QString::fromStdString(reading->sheet->numbers.text(*only)) : period;
    save(pdf, named, QString(), [reading, only](const std::string& file, const QString&) {
        stampora::pages::saveBooksPdf(*reading->sheet, file, foldersOf(reading), only);
    });
}

void SheetSaver::save(const Format& format, const QString& period, const QString& empty, Write write)
{
    // One save at a time: a second request during a save is dropped without a word.
    if (busy())
        return;
    // The question says ブック for Excel and CSV for anything else. Answering no ends the save here.
    if (!empty.isEmpty()
        && !confirm(window_, QStringLiteral("emptyPeriodQuestion"), QStringLiteral("記録のない期間"),
                    QStringLiteral("期間 %1 には記録が 1 行もありません。見出しだけの空の%2を保存しますか？")
                        .arg(empty, format.what == QLatin1String("Excel") ? QStringLiteral("ブック")
                                                                           : QStringLiteral(" CSV ")),
                    QStringLiteral("空のまま保存")))
        return;
    // Starts as the first filter; the dialog may replace it with the one the user picks.
    QString filter = format.filters.front();
    // The suggested name is name_period.suffix, for example 勤務表_p.csv.
    const QString path = askPath(QStringLiteral("%1 に保存").arg(format.what),
                                 QStringLiteral("%1_%2.%3").arg(format.name, period, format.suffix),
                                 format.filters, &filter);
    if (path.isEmpty())
        return;
    if (!format.accepts(path)) {
        showFailure(window_, QStringLiteral("保存できません"),
                    QStringLiteral("%1: %2 に保存するファイルの名前は .%3 で終えてください")
                        .arg(path, format.what, format.suffix));
        return;
    }
    // Replaced under a program that has it open, the file loses that
    // program's changes, or it writes its own over ours.
    if (const std::optional<std::string> holder = rec::fileHolder(path.toStdString());
        holder
        && !confirm(window_, QStringLiteral("heldFileQuestion"), QStringLiteral("ほかのプログラムが開いています"),
                    QStringLiteral("%1\n\n%2。\n置き換えると、そのプログラムで開いている内容とこのファイルが"
                                   "食い違います。そのプログラムで閉じてから保存してください。")
                        .arg(path, QString::fromStdString(*holder)),
                    QStringLiteral("それでも置き換える")))
        return;
    // Set before the work starts, so busy() stays true until finished clears it.
    savingTo_ = path;
    emit started(path);
    // The write, the path as a std::string and the filter are captured by value for the worker
    // thread. An empty result means success; a thrown exception's text means failure.
    watcher_.setFuture(QtConcurrent::run(
        [write = std::move(write), file = path.toStdString(), filter]() -> QString {
            try {
                write(file, filter);
                return {};
            } catch (const std::exception& e) {
                return QString::fromStdString(e.what());
            }
        }));
}

QString SheetSaver::askPath(const QString& caption, const QString& suggested, const QStringList& filters,
                            QString* chosenFilter)
{
    // When setAskPath has given a replacement, no dialog is shown.
    if (askPath_)
        return askPath_(caption, suggested, filters, chosenFilter);
    QSettings settings;
    // Starts in the folder of the last save, or in the home folder before any save.
    const QString folder = settings.value(window_settings::outputFolder, QDir::homePath()).toString();
    QFileDialog dialog(window_, caption, QDir(folder).filePath(suggested));
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // A name typed without an ending gets the suggested file's suffix.
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *chosenFilter = dialog.selectedNameFilter();
    const QString path = dialog.selectedFiles().front();
    // Remembers the folder for the next save of any kind.
    settings.setValue(window_settings::outputFolder, QFileInfo(path).absolutePath());
    return path;
}

void SheetSaver::finished()
{
    const QString error = watcher_.result();
    // Cleared before any signal goes out, so a handler of saved or failed finds busy() false and
    // may start another save.
    const QString path = savingTo_;
    savingTo_.clear();
    if (error.isEmpty()) {
        emit saved(path);
        return;
    }
    // The message box comes before failed, as the header promises.
    showFailure(window_, QStringLiteral("保存できません"), error);
    emit failed(error);
}

} // namespace stampora::records_ui
