#include "records_ui/sheet_saver.h"

#include "records/output_file.h"
#include "records/sheets.h"
#include "records_ui/book_pages.h"
#include "records_ui/controls.h"
#include "records_ui/window_settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace rec = stampora::records;

// What a kind of file is called and how its name ends.
struct SheetSaver::Format {
    QString what;        // in the dialog's caption and the refusal
    QString name;        // the suggested file's name, before the period
    QString suffix;
    QStringList filters; // the first is chosen unless the user chooses another
    std::function<bool(const QString& path)> accepts;
};

namespace {

std::vector<std::filesystem::path> foldersOf(const Reading& reading)
{
    std::vector<std::filesystem::path> folders;
    for (const rec::FolderReading& folder : reading->folders)
        folders.push_back(folder.directory);
    return folders;
}

bool hasFormat(const QString& path, rec::OutputFormat format)
{
    return rec::outputFormatOf(path.toStdString()) == format;
}

} // namespace

SheetSaver::SheetSaver(QWidget* window) : QObject(window), window_(window)
{
    connect(&watcher_, &QFutureWatcher<QString>::finished, this, &SheetSaver::finished);
}

SheetSaver::~SheetSaver() = default;

void SheetSaver::saveExcel(const Reading& reading, const QString& period)
{
    if (!reading || !reading->sheet)
        return;
    const Format excel{QStringLiteral("Excel"), QStringLiteral("勤務表"), QStringLiteral("xlsx"),
                       {QStringLiteral("Excel ブック (*.xlsx)")},
                       [](const QString& path) { return hasFormat(path, rec::OutputFormat::Xlsx); }};
    save(excel, period, [reading](const std::string& file, const QString&) {
        rec::saveTimesheet(*reading->sheet, file, foldersOf(reading));
    });
}

void SheetSaver::saveCsv(const Reading& reading, const QString& period)
{
    if (!reading || !reading->sheet)
        return;
    const QString cp932 = QStringLiteral("CSV Shift_JIS コードページ 932 (*.csv)");
    const Format csv{QStringLiteral("CSV"), QStringLiteral("勤務表"), QStringLiteral("csv"),
                     {QStringLiteral("CSV UTF-8 BOM 付き (*.csv)"), cp932},
                     [](const QString& path) { return hasFormat(path, rec::OutputFormat::Csv); }};
    save(csv, period, [reading, cp932](const std::string& file, const QString& filter) {
        const rec::CsvEncoding encoding = filter == cp932 ? rec::CsvEncoding::Cp932 : rec::CsvEncoding::Utf8;
        rec::saveTimesheet(*reading->sheet, file, foldersOf(reading), encoding);
    });
}

void SheetSaver::savePdf(const Reading& reading, const QString& period)
{
    if (!reading || !reading->sheet || reading->sheet->rows.empty())
        return;
    const Format pdf{QStringLiteral("PDF"), QStringLiteral("出勤簿"), QStringLiteral("pdf"),
                     {QStringLiteral("PDF (*.pdf)")}, [](const QString& path) {
                         return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
                     }};
    save(pdf, period, [reading](const std::string& file, const QString&) {
        saveBooksPdf(*reading->sheet, file, foldersOf(reading));
    });
}

void SheetSaver::save(const Format& format, const QString& period, Write write)
{
    if (busy())
        return;
    QString filter = format.filters.front();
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
    savingTo_ = path;
    emit started(path);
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
    if (askPath_)
        return askPath_(caption, suggested, filters, chosenFilter);
    QSettings settings;
    const QString folder = settings.value(window_settings::outputFolder, QDir::homePath()).toString();
    QFileDialog dialog(window_, caption, QDir(folder).filePath(suggested));
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *chosenFilter = dialog.selectedNameFilter();
    const QString path = dialog.selectedFiles().front();
    settings.setValue(window_settings::outputFolder, QFileInfo(path).absolutePath());
    return path;
}

void SheetSaver::finished()
{
    const QString error = watcher_.result();
    const QString path = savingTo_;
    savingTo_.clear();
    if (error.isEmpty()) {
        emit saved(path);
        return;
    }
    showFailure(window_, QStringLiteral("保存できません"), error);
    emit failed(error);
}
