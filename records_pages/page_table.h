#pragma once

// A table drawn on a printed page: lengths in millimetres turned into the
// device's pixels, columns as wide as their texts, a ruled grid with its
// header shaded and figures on the right. The printed 出勤簿 draws its days,
// its 合計 and its corrections with it.
#include "records/sheets/columns/column.h"
#include "records/sheets/table_shades.h"
#include "records_pages/qt_text.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::pages {

// Lengths in millimetres on the page, turned into the device's pixels.
class Page {
public:
    Page(QPainter& painter, QPagedPaintDevice& device)
        : painter_(painter),
          perMm_(device.logicalDpiY() / 25.4),
          area_(0, 0, device.width(), device.height())
    {
    }

    double px(double mm) const { return mm * perMm_; }
    double widthMm() const { return area_.width() / perMm_; }
    double heightMm() const { return area_.height() / perMm_; }
    QRectF rect(double x, double y, double w, double h) const { return {px(x), px(y), px(w), px(h)}; }
    QPainter& painter() { return painter_; }

    QFont font(double points, bool bold = false) const
    {
        QFont f(QStringLiteral("IPAGothic"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }

    void write(const QRectF& box, const QString& s, const QFont& font, int flags)
    {
        painter_.setFont(font);
        const QFontMetricsF metrics(font, painter_.device());
        // Never past its box: a text too long is cut with an ellipsis.
        painter_.drawText(box, flags | Qt::TextSingleLine,
                          metrics.elidedText(s, Qt::ElideRight, box.width()));
    }

private:
    QPainter& painter_;
    double perMm_ = 1.0;
    QRectF area_;
};

// A table of lines of type T: its titles, each line's texts, whether each
// column lines up on the right, and the shade a line is drawn with, if any.
template <class T>
struct Table {
    std::span<const std::string_view> headers;
    std::span<const T> lines;
    const std::vector<std::string>& (*cells)(const T&);
    std::vector<bool> right;
    std::optional<QColor> (*shade)(const T&) = nullptr;
};

// Which columns of a table line up on the right.
template <class Row>
std::vector<bool> rightColumns(stampora::records::Columns<Row> columns, bool underOnly = false)
{
    std::vector<bool> right;
    for (const stampora::records::Column<Row>& column : columns)
        if (!underOnly || !column.under.empty())
            right.push_back(column.align == stampora::records::Align::Right);
    return right;
}

// A table's columns: each as wide as its widest text, all shrunk together
// when they would not fit the page.
template <class T>
std::vector<double> columnWidths(const Page& page, QPaintDevice* device, const QFont& font,
                                 const Table<T>& table, double widthMm, bool fill)
{
    const QFontMetricsF metrics(font, device);
    const double padMm = 3.0;
    const std::size_t n = table.headers.size();
    std::vector<double> widths(n);
    for (std::size_t c = 0; c < n; ++c)
        widths[c] = metrics.horizontalAdvance(text(table.headers[c]));
    for (const T& line : table.lines)
        for (std::size_t c = 0; c < n; ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(text(table.cells(line)[c])));
    double total = 0;
    for (double& w : widths) {
        w = w / page.px(1.0) + padMm;
        total += w;
    }
    if (total > widthMm) {
        for (double& w : widths)
            w *= widthMm / total;
    } else if (fill) {
        // The room left goes to the last column (注意).
        widths[n - 1] += widthMm - total;
    }
    return widths;
}

// Rows of a table with a header row: a grid, the header shaded, each cell
// padded, figures on the right.
template <class T>
double drawTable(Page& page, double x, double y, double rowMm, const QFont& font,
                 const std::vector<double>& widths, const Table<T>& table)
{
    QPainter& p = page.painter();
    const auto line = [&](double top, const auto& cells, bool header, std::optional<QColor> shade) {
        double left = x;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const QRectF cell = page.rect(left, top, widths[c], rowMm);
            if (shade)
                p.fillRect(cell, *shade);
            p.setPen(QPen(Qt::black, page.px(0.15)));
            p.drawRect(cell);
            const bool right = !header && table.right[c];
            page.write(cell.adjusted(page.px(1.0), 0, -page.px(1.0), 0), text(cells[c]), font,
                       (header ? Qt::AlignHCenter : right ? Qt::AlignRight : Qt::AlignLeft)
                           | Qt::AlignVCenter);
            left += widths[c];
        }
    };
    line(y, table.headers, true, QColor::fromRgb(stampora::records::headerShade));
    y += rowMm;
    for (const T& row : table.lines) {
        line(y, table.cells(row), false,
             table.shade != nullptr ? table.shade(row) : std::nullopt);
        y += rowMm;
    }
    return y;
}

} // namespace stampora::pages
