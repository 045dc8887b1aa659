#pragma once
// What the part reports read from the monthly movement totals (StockMonth) in place of the
// movement rows, and the rows where the two count differently. No widgets.
#include "docservices/reports/ReportSql.h"
#include "platform/DbStatement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace salesreports {

// StockChange rows the totals and the reports count differently, served by the partial index
// ix_StockChange_off_sums (empty on sets the ledger wrote): labour lines of kinds 1 to 3 (left
// out of the totals, counted in the goods-in sums) and sales-kind rows whose wx_zt is neither 0
// nor 1 (in the totals, left out of the part sales, which take wx_zt = 0). kOffTotalsRows is
// the start of a statement over them ("select ... from" goes before it, further conditions after
// it): the index is named, since the planner would rather search the kind indexes for the ORs,
// and the condition matches the index's exactly.
#define DREVOLA_OFF_TOTALS "((Zt between 1 and 3 and wx_zt=1) or (Zt between 4 and 6 and (wx_zt is null or wx_zt not in (0,1))))"
inline constexpr char kOffTotals[] = DREVOLA_OFF_TOTALS;
inline constexpr char kOffTotalsRows[] = " StockChange indexed by ix_StockChange_off_sums where " DREVOLA_OFF_TOTALS;
#undef DREVOLA_OFF_TOTALS

// Where a sales report's part lines are read from: ix_StockChange_part_lines alone (the planner
// would rather search the kind-and-date index and read every line's row; the statement repeats
// the index's condition word for word), unless the lines are narrowed to a customer's name, which
// finds them through the name index.
inline QString partLinesFrom(const QString& customer)
{
    return customer.isNull() ? QStringLiteral(" from StockChange indexed by ix_StockChange_part_lines")
                             : QStringLiteral(" from StockChange");
}

// Whether part lines read from the index of part lines (no customer named) under no part
// condition find their parts by code (CatalogueIds) in place of a join per line: the lines come
// in the same order either way.
inline bool partsByCode(const QString& customer, const QString& text, const QStringList& categories)
{
    return customer.isNull() && reports::filterText(text).isNull() && categories.isEmpty();
}

// The same lines searched kind by kind, for a statement that does not order them: each kind's
// lines of the range sought by kind, repair state and date. Where the figures count the index's
// few kinds, the planner would rather read the index's whole range of kinds and test the date of
// every line in it (a month then reads the lines of every year). The kinds come in order, so the
// lines are read in the index's order as before. The statement's conditions still repeat the
// index's.
inline QString partLinesByKindFrom(const QString& customer)
{
    return customer.isNull() ? QStringLiteral(" from (values(4),(5),(6)) kinds cross join StockChange indexed by "
                                              "ix_StockChange_part_lines on StockChange.Zt=kinds.column1")
                             : partLinesFrom(customer);
}

// A code (part, customer) as the database compares it (ASCII letters folded to lower case), written into
// key, whose buffer is reused from row to row.
inline const QByteArray& codeKey(QByteArray& key, QByteArrayView utf8)
{
    key.resize(utf8.size());
    char* out = key.data();
    for (const char c : utf8)
        *out++ = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    return key;
}

// The value under key, made when missing (the key copied, so that the caller's buffer stays its own).
template <class Value>
Value& slot(QHash<QByteArray, Value>& hash, const QByteArray& key)
{
    auto it = hash.find(key);
    if (it == hash.end())
        it = hash.insert(QByteArray(key.constData(), key.size()), Value{});
    return *it;
}

// Binds a query's values to its placeholders (:v0, :v1, ... each once, in the order of args).
inline void bindArgs(db::Statement& s, const QVariantList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args.at(i);
        if (v.isNull())
            s.bindNull(i + 1);
        else if (v.typeId() == QMetaType::QString)
            s.bind(i + 1, v.toString());
        else if (v.typeId() == QMetaType::Double)
            s.bind(i + 1, v.toDouble());
        else
            s.bind(i + 1, v.toLongLong());
    }
}

} // namespace salesreports
