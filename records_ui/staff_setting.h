#pragma once

// The 社員名簿 setting in the window's left column: the list's file, typed or
// chosen, remembered between runs (window_settings.h). The list need not be
// in a record folder, and none at all is a choice too.
#include <QGroupBox>

#include <filesystem>

class QLineEdit;
class QPushButton;

namespace stampora::records_ui {

class StaffSetting : public QGroupBox {
    Q_OBJECT
public:
    explicit StaffSetting(QWidget* parent = nullptr);

    // Shows the remembered file without saying so through fileChanged.
    void restore();
    std::filesystem::path file() const;
    void setFile(const std::filesystem::path& file);
    QList<QWidget*> focusOrder() const;

public slots:
    void chooseFile();

signals:
    void fileChanged();

private:
    void taken();

    QLineEdit* fileEdit_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    QString shown_;
};

} // namespace stampora::records_ui
