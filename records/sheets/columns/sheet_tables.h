#pragma once

// Every table of the outputs, as the writers and the window take them: by
// default today's, and in a test one with a column more, shown everywhere
// the table is.
#include "records/sheets/columns/agreement_columns.h"
#include "records/sheets/columns/book_columns.h"
#include "records/sheets/columns/correction_columns.h"
#include "records/sheets/columns/detail_columns.h"
#include "records/sheets/columns/total_columns.h"

namespace stampora::records {

struct SheetTables {
    Columns<DetailLine> detail = detailColumns();            // 明細 and the CSV
    Columns<TotalLine> totals = totalColumns();              // 集計, and the book's 合計
    Columns<BookLine> bookDays = bookDayColumns();           // the 出勤簿's days
    Columns<Correction> bookCorrections = bookCorrectionColumns(); // under the book's 合計
    Columns<AgreementMonth> agreement = agreementColumns();  // 36協定
    Columns<Correction> corrections = correctionHistoryColumns();   // 修正履歴
};

// The places in `days` of the columns of `columns` that stand under one
// (Column::under), in the order of `columns`; columns that do not, left out.
template <class Row>
std::vector<std::size_t> placesUnder(Columns<Row> columns, Columns<BookLine> days)
{
    std::vector<std::size_t> places;
    for (const Column<Row>& column : columns)
        if (!column.under.empty())
            places.push_back(columnPlace(days, column.under));
    return places;
}

// The titles of the columns that stand under a day column, in order.
template <class Row>
std::vector<std::string_view> titlesUnder(Columns<Row> columns)
{
    std::vector<std::string_view> titles;
    for (const Column<Row>& column : columns)
        if (!column.under.empty())
            titles.push_back(column.title);
    return titles;
}

// A row's texts under the columns that stand under a day column.
template <class Row>
std::vector<std::string> textsUnder(Columns<Row> columns, const Row& row)
{
    std::vector<std::string> texts;
    for (const Column<Row>& column : columns)
        if (!column.under.empty())
            texts.push_back(columnText(column, row));
    return texts;
}

} // namespace stampora::records
