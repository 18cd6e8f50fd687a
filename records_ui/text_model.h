#pragma once

// One table model for every table of the window: it hands the views what a
// row source says, rows of texts that the records library wrote, and marks
// the rows the source flags. Each table is a RowSource (sheet_rows.h, finding_rows.h).
#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace stampora::records_ui {

// Roles beside the texts.
enum SheetRole {
    FlaggedRole = Qt::UserRole + 1, // bool: the row has a 注意, or a problem in 確認
    KanaRole,                       // QString: the row's employee's フリガナ, for the filter
    FaultRole,                      // bool: the row needs a correction, not just a notice
};

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual std::span<const std::string_view> headers() const = 0;
    // The text of one cell; a row's texts come from the library together,
    // so a source may make them all and give one.
    virtual QString text(int row, int column) const = 0;
    virtual bool flagged(int row) const = 0;
    // Among flagged rows, those that need a correction: tinted apart from
    // those that only carry a notice.
    virtual bool faulty(int /*row*/) const { return false; }
    // Durations and counts read best on the right, as in a ledger.
    virtual bool rightAligned(int column) const = 0;

    // How flagged rows look: the words say it, the tint only helps the eye.
    virtual QColor tint() const;
    static QColor faultTint() { return {250, 200, 200}; }
    // A cell of its own colour, over its row's.
    virtual std::optional<QColor> cellTint(int /*row*/, int /*column*/) const { return std::nullopt; }
    // Whether a cell's tooltip repeats its text, for cells cut short.
    virtual bool tipsRepeatText() const { return false; }
    // The フリガナ of the row's employee, where the source has one.
    virtual QString kana(int) const { return {}; }
};

class TextModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The source outlives the model.
    explicit TextModel(const RowSource& source, QObject* parent = nullptr)
        : QAbstractTableModel(parent), source_(source)
    {
    }

    // Runs `change`, which changes what the source holds, as a reset of the
    // model, so that the views ask for every row again.
    void change(const std::function<void()>& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RowSource& source_;
};

} // namespace stampora::records_ui
