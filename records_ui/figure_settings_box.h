#pragma once

// The figures' settings in the records window's left column: the week, the
// legal day off, the weekly hours, the day pay months close on and the
// 36協定 watched. Each is remembered when changed here.
#include "records/figures/figures.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;

namespace stampora::records_ui {

class FigureSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    explicit FigureSettingsBox(QWidget* parent = nullptr);

    // Shows what was remembered; says nothing of it through changed(). A
    // remembered value out of range is shown as the default; the notes say
    // which, for the status line.
    QStringList restore();
    stampora::records::FigureSettings settings() const;
    // The controls that take focus, top to bottom.
    QList<QWidget*> focusOrder() const;

signals:
    void changed();

private:
    void createWeekControls();
    void createMonthControls();
    void remember();

    QComboBox* weekStartBox_ = nullptr;
    QComboBox* holidayBox_ = nullptr;
    QComboBox* weeklyHoursBox_ = nullptr;
    QComboBox* closingDayBox_ = nullptr;
    QComboBox* agreementStartBox_ = nullptr;
    QCheckBox* specialClauseBox_ = nullptr;
    bool restoring_ = false;
};

} // namespace stampora::records_ui
