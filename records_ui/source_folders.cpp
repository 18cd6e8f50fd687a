// The left column's list of record folders: folders added, taken off,
// marked missing, remembered, and the same folder given twice dropped.
#include "records_ui/source_panel.h"

#include "records/figures/figures.h"
#include "records/reading/folder_copies.h"
#include "records/reading/folder_identity.h"
#include "records/sheets/cell_texts.h"
#include "records_ui/controls.h"
#include "records_ui/figure_settings_box.h"
#include "records_ui/folder_list.h"
#include "records_ui/qt_dates.h"
#include "records_pages/qt_text.h"
#include "records_ui/staff_setting.h"
#include "records_ui/window_settings.h"
#include "records_ui/window_threads.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <functional>

namespace stampora::records_ui {

namespace rec = stampora::records;

// The same folder twice (DIR and DIR/, through a link, a list edited by
// hand) would be read twice. Telling needs each folder looked up, which
// for thousands of remembered folders is done off the window's thread;
// the first reading waits for it.
void SourcePanel::checkRepeats(bool remembered)
{
    checkingRepeats_ = true;
    repeatsRemembered_ = remembered;
    checkedList_ = listChanges_;
    repeatCheck_.setFuture(
        QtConcurrent::run(windowThreads(), [list = folders()] { return rec::repeatedFolders(list); }));
}

// The later ones are dropped, and the column says so; unless the list
// changed since it was looked at.
void SourcePanel::repeatsChecked()
{
    checkingRepeats_ = false;
    const std::vector<std::size_t> repeated = repeatCheck_.result();
    if (checkedList_ == listChanges_ && !repeated.empty()) {
        folderModel_->setPaths(dropRepeats(repeated));
        ++listChanges_;
        if (repeatsRemembered_)
            rememberFolders();
        updateRemoveButton();
    }
    emit changed();
}

std::vector<std::filesystem::path> SourcePanel::dropRepeats(const std::vector<std::size_t>& repeated)
{
    const std::vector<std::filesystem::path>& list = folders();
    std::vector<bool> drop(list.size());
    QStringList dropped;
    for (const std::size_t i : repeated) {
        drop[i] = true;
        dropped << QString::fromStdString(list[i].string());
    }
    std::vector<std::filesystem::path> kept;
    kept.reserve(list.size() - repeated.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!drop[i])
            kept.push_back(list[i]);
    constexpr qsizetype named = 3;
    QString names = dropped.mid(0, named).join(QStringLiteral("、"));
    if (dropped.size() > named)
        names += QStringLiteral(" ほか");
    folderNote_->setText(QStringLiteral("同じフォルダが一覧に 2 度ありました。2 度目の %1 件を外しました: %2")
                             .arg(dropped.size())
                             .arg(names));
    folderNote_->show();
    return kept;
}


// Remembered only when changed here: folders and a month given on the
// command line are for that run.
void SourcePanel::rememberFolders()
{
    if (restoring_)
        return;
    QSettings().setValue(window_settings::folders, folderModel_->texts());
}


void SourcePanel::updateRemoveButton()
{
    removeFolderButton_->setEnabled(folderView_->selectionModel()->hasSelection());
}

const std::vector<std::filesystem::path>& SourcePanel::folders() const { return folderModel_->paths(); }

void SourcePanel::setFolders(std::vector<std::filesystem::path> folders)
{
    folderModel_->setPaths(std::move(folders));
    ++listChanges_;
    rememberFolders();
    updateRemoveButton();
    changedHere();
}

void SourcePanel::addFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> list = folders();
    list.push_back(folder);
    try {
        rec::refuseRepeatedFolders(list);
    } catch (const std::exception& e) {
        showFailure(window(), QStringLiteral("フォルダを追加できません"), QString::fromStdString(e.what()));
        return;
    }
    list.pop_back();
    if (const std::string refused = rec::refusalToAdd(list, folder); !refused.empty()) {
        // Said beside the library's words: what the clerk can do about it.
        const QString help = refused == rec::withoutRecordsText(folder)
            ? QStringLiteral("stampora.dat、stampora.bak、stampora.bak1 のどれもないフォルダです。"
                             "打刻機が記録を書くフォルダを選んでください。")
            : QStringLiteral("USB メモリやバックアップに取ったフォルダの写しを、元のフォルダと一緒には読めません。"
                             "打刻機が今使っているフォルダだけを一覧に入れてください。");
        showFailure(window(), QStringLiteral("フォルダを追加できません"),
                    QString::fromStdString(refused) + QStringLiteral("\n\n") + help);
        return;
    }
    list.push_back(folder);
    setFolders(std::move(list));
}

void SourcePanel::markMissing(const std::vector<bool>& missing) { folderModel_->setMissing(missing); }

void SourcePanel::chooseFolder()
{
    QFileDialog dialog(window(), QStringLiteral("記録のフォルダを追加"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    const std::vector<std::filesystem::path>& list = folderModel_->paths();
    dialog.setDirectory(list.empty() ? QDir::homePath()
                                     : QFileInfo(QString::fromStdString(list.back().string())).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    addFolder(dialog.selectedFiles().front().toStdString());
}

void SourcePanel::removeChosenFolders()
{
    QList<int> rows;
    for (const QModelIndex& index : folderView_->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows)
        folderModel_->removeRows(row, 1);
    ++listChanges_;
    rememberFolders();
    updateRemoveButton();
    emit changed();
}

} // namespace stampora::records_ui
