/*
 * Builds the group of combo boxes and a check box from which FigureSettings are read, and keeps
 * their values in QSettings. Each combo box holds its value as item data: settings() and
 * remember() read currentData(), and restore() looks a remembered value up with findData(). Any
 * change calls remember(), which writes all six values and emits changed(). restore() sets
 * restoring_ while it sets the controls, so its own changes neither write back nor emit changed().
 */
#include "records_ui/figure_settings_box.h"

#include "records/base/calendar.h"
#include "records_pages/qt_text.h"
#include "records_ui/window_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSettings>

namespace stampora::records_ui {

namespace rec = stampora::records;

FigureSettingsBox::FigureSettingsBox(QWidget* parent) : QGroupBox(QStringLiteral("計算の設定"), parent)
{
    // The layout installs itself on the box; both create methods fetch it back through layout()
    // and a static_cast, so it must exist before they run.
    new QFormLayout(this);
    createWeekControls();
    createMonthControls();
    // Connected only after the boxes are filled: adding the first item to an empty combo box moves
    // its index from -1 to 0, which would call remember() and store the first items over the
    // remembered values.
    for (QComboBox* box : {weekStartBox_, holidayBox_, weeklyHoursBox_, closingDayBox_, agreementStartBox_})
        connect(box, &QComboBox::currentIndexChanged, this, &FigureSettingsBox::remember);
    connect(specialClauseBox_, &QCheckBox::toggled, this, &FigureSettingsBox::remember);
}

void FigureSettingsBox::createWeekControls()
{
    auto* layout = static_cast<QFormLayout*>(this->layout());
    weekStartBox_ = new QComboBox(this);
    weekStartBox_->setObjectName(QStringLiteral("weekStart"));
    holidayBox_ = new QComboBox(this);
    holidayBox_->setObjectName(QStringLiteral("legalHoliday"));
    weeklyHoursBox_ = new QComboBox(this);
    weeklyHoursBox_->setObjectName(QStringLiteral("weeklyHours"));
    // Item data is the day number, from 0 to weekdayCount - 1, the same in both boxes; settings()
    // stores it as it is.
    for (int day = 0; day < rec::weekdayCount; ++day) {
        const QString name = text(rec::weekdayName(day)) + QStringLiteral("曜日");
        weekStartBox_->addItem(name, day);
        holidayBox_->addItem(name, day);
    }
    // -1 stands for no legal holiday: settings() turns any negative data into nullopt, and
    // restore() looks for -1 when the default has no holiday.
    holidayBox_->addItem(QStringLiteral("なし"), -1);
    // Only the hours that validWeeklyHours accepts are offered.
    for (const int hours : {40, 44})
        if (rec::validWeeklyHours(hours))
            weeklyHoursBox_->addItem(QStringLiteral("%1 時間").arg(hours), hours);
    weekStartBox_->setAccessibleName(QStringLiteral("週の起算日"));
    holidayBox_->setAccessibleName(QStringLiteral("法定休日"));
    weeklyHoursBox_->setAccessibleName(QStringLiteral("週の法定労働時間"));
    weeklyHoursBox_->setToolTip(QStringLiteral("44 時間は特例措置対象事業場だけ"));
    layout->addRow(QStringLiteral("週の起算日"), weekStartBox_);
    layout->addRow(QStringLiteral("法定休日"), holidayBox_);
    layout->addRow(QStringLiteral("週の法定労働時間"), weeklyHoursBox_);
}

void FigureSettingsBox::createMonthControls()
{
    auto* layout = static_cast<QFormLayout*>(this->layout());
    closingDayBox_ = new QComboBox(this);
    closingDayBox_->setObjectName(QStringLiteral("closingDay"));
    closingDayBox_->setAccessibleName(QStringLiteral("締め日"));
    // Days 1 to latestClosingDay, then monthEndClosing as a last item of its own; a remembered day
    // with no item falls back to the default in restore().
    for (int day = 1; day <= rec::latestClosingDay; ++day)
        closingDayBox_->addItem(text(rec::closingDayName(day)), day);
    closingDayBox_->addItem(text(rec::closingDayName(rec::monthEndClosing)), rec::monthEndClosing);
    closingDayBox_->setToolTip(QStringLiteral("月はこの日で締める給与の月です。60時間超と 36協定の上限もこの月で数えます"));
    agreementStartBox_ = new QComboBox(this);
    agreementStartBox_->setObjectName(QStringLiteral("agreementStart"));
    agreementStartBox_->setAccessibleName(QStringLiteral("協定の起算月"));
    for (int month = 1; month <= 12; ++month)
        agreementStartBox_->addItem(QStringLiteral("%1月").arg(month), month);
    agreementStartBox_->setToolTip(QStringLiteral("36協定の対象期間の最初の月（年度累計と 45時間超の回数を数え始める月）"));
    specialClauseBox_ = new QCheckBox(QStringLiteral("特別条項あり"), this);
    specialClauseBox_->setObjectName(QStringLiteral("specialClause"));
    specialClauseBox_->setAccessibleName(QStringLiteral("特別条項あり"));
    specialClauseBox_->setToolTip(QStringLiteral("月45時間を超えてよい月が年6回まで、年720時間まで"));
    layout->addRow(QStringLiteral("締め日"), closingDayBox_);
    layout->addRow(QStringLiteral("協定の起算月"), agreementStartBox_);
    layout->addRow(QString(), specialClauseBox_);
}

QStringList FigureSettingsBox::restore()
{
    restoring_ = true;
    QSettings settings;
    QStringList notes;
    // A value edited by hand that no choice holds (closingDay=31) is shown
    // as the default, and said so, never as whatever the box shows first.
    const auto choose = [&](QComboBox* box, const char* key, int fallback) {
        // A key that was never written yields the fallback, which has an item, so it adds no note.
        const QVariant value = settings.value(key, fallback);
        bool number = false;
        const int wanted = value.toInt(&number);
        // A value that is not a number counts as not found, just like a number with no item.
        int index = number ? box->findData(wanted) : -1;
        if (index < 0) {
            index = box->findData(fallback);
            // Example: with closingDay=31 and no item holding 31, the box shows the item of
            // defaults.closingDay, and the note names the key, 31 and that item's text.
            notes << QStringLiteral("設定の %1=%2 は選べない値のため、%3 にしました")
                         .arg(QString::fromLatin1(key), value.toString(), box->itemText(index));
        }
        box->setCurrentIndex(index);
    };
    const rec::FigureSettings defaults;
    choose(weekStartBox_, window_settings::weekStart, defaults.weekStart);
    choose(holidayBox_, window_settings::legalHoliday, defaults.legalHoliday.value_or(-1));
    choose(weeklyHoursBox_, window_settings::weeklyHours, defaults.weeklyHours);
    choose(closingDayBox_, window_settings::closingDay, defaults.closingDay);
    choose(agreementStartBox_, window_settings::agreementStart, defaults.agreement.startMonth);
    // The check box takes any stored value through toBool(), with no note.
    specialClauseBox_->setChecked(
        settings.value(window_settings::specialClause, defaults.agreement.specialClause).toBool());
    // Cleared only after every control is set: each setCurrentIndex above ran remember() while
    // restoring_ was true, so nothing was written and changed() was not emitted.
    restoring_ = false;
    return notes;
}

rec::FigureSettings FigureSettingsBox::settings() const
{
    rec::FigureSettings settings;
    settings.weekStart = weekStartBox_->currentData().toInt();
    const int holiday = holidayBox_->currentData().toInt();
    settings.legalHoliday = holiday >= 0 ? std::optional<int>(holiday) : std::nullopt;
    settings.weeklyHours = weeklyHoursBox_->currentData().toInt();
    settings.closingDay = closingDayBox_->currentData().toInt();
    settings.agreement.startMonth = agreementStartBox_->currentData().toInt();
    settings.agreement.specialClause = specialClauseBox_->isChecked();
    return settings;
}

QList<QWidget*> FigureSettingsBox::focusOrder() const
{
    // The same order as the form's rows; setting the tab order from it is left to the caller.
    return {weekStartBox_, holidayBox_, weeklyHoursBox_, closingDayBox_, agreementStartBox_, specialClauseBox_};
}

void FigureSettingsBox::remember()
{
    if (restoring_)
        return;
    QSettings settings;
    // Every value is written, not just the one changed: one slot serves all six controls.
    settings.setValue(window_settings::weekStart, weekStartBox_->currentData());
    settings.setValue(window_settings::legalHoliday, holidayBox_->currentData());
    settings.setValue(window_settings::weeklyHours, weeklyHoursBox_->currentData());
    settings.setValue(window_settings::closingDay, closingDayBox_->currentData());
    settings.setValue(window_settings::agreementStart, agreementStartBox_->currentData());
    settings.setValue(window_settings::specialClause, specialClauseBox_->isChecked());
    emit changed();
}

} // namespace stampora::records_ui
