#pragma once
// The business history's lists: every posted goods document of a date range, one row per
// document and kind, and the reversed documents from the archive; the counterparts the filter
// offers. No widgets.
#include "docservices/reports/ReportSql.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace history {

using reports::SearchQuery;

// "单据类型：": "所有单据" (no condition), then the kinds in the list's order.
const QStringList& typeNames();
// The movement kinds of a type's documents (a transfer: both halves); empty for "所有单据".
QList<int> kindsOfType(int type);
// The type a movement kind belongs to ("进货单" for 2, "调拔单" for 7 and 8); empty for others.
QString typeOfKind(int zt);

struct Filter {
    QDate from;
    QDate to;
    QString counterpart; // the whole stored name; null: no condition
    QString number;      // contained in the number or the invoice number; null: none
    QString warehouse;   // null: every warehouse
    QString handler;     // null: every employee
    QString settlement;  // null: every payment method
    int type = 0;        // index into typeNames()
};

// Columns: id, zt, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, Settlement, BZ, ys, ss,
// yh_je, yfk_je, qkje, sumkind (the kind of amount: 'receivable', 'payable', 'goods' and the
// stock kind; NULL for a transfer's receiving half, whose goods its sending half carries). A supplier or customer document (repair orders too) is one row with its
// header's amounts and outstanding; a stock document one row per kind (a transfer: its sending
// and its receiving half, each with its warehouse), its goods value in ys and ss and its first
// line's remark. Ordered by date and number.
SearchQuery allDocuments(const Filter& f);
// Whether f sets a condition on the lines' own columns (counterpart, number, warehouse, handler,
// payment method): documentRows then runs allDocuments itself.
bool filtersLines(const Filter& f);

// One row of allDocuments as read: texts as UTF-8, valid during the call (a null view: NULL);
// an amount not set is NULL. A stock document's yh_je, yfk_je and qkje are 0: qkje the integer,
// the other two the integer too unless the list holds supplier or customer documents (their
// columns, first in the union, make them reals).
struct DocumentRow {
    QByteArrayView id;
    int zt = 0;
    QByteArrayView dateTime, user, warehouse, counterpart, handler, settlement, remark;
    std::optional<double> ys, ss, yhJe, yfkJe, qkje;
    quint8 integers = 0; // bit i: amount i (ys, ss, yh_je, yfk_je, qkje) is an integer
    QByteArrayView sumKind;
};

// The rows allDocuments(f) gives, in its order. Without a condition on the lines' own columns a
// supplier or customer document's first line of the range is found from the index of their lines
// alone (no movement row read) and its header by its number; stock documents grouped as
// allDocuments groups them from the index of their lines alone.
void documentRows(const QSqlDatabase& db, const Filter& f, const std::function<void(const DocumentRow&)>& each);

// The same over the archive, with ztsm (the first line's movement text); qkje without a
// prepayment (the archive keeps none).
SearchQuery reversedDocuments(const Filter& f);

// The counterpart picker: suppliers in use, then customers in use (id, mc, lx, dh, dz), where
// the code, the name, the short name or the telephone contains text (blank: all).
SearchQuery counterparts(const QString& text);
reports::LookupQuery counterpartLookup();

} // namespace history
