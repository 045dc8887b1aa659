#pragma once
// The business statement: sixteen lines of income, expense and profit, all-time or for one
// month, the records behind a line, and its text export. Only reads. No widgets.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QSqlDatabase>
#include <QStringList>
#include <array>
#include <optional>

namespace cashflow {

inline constexpr int kStatementLines = 16;

struct StatementLine {
    int level; // 0 top, 1 under a top line, 2 under a subtotal
    QString name;
};
// The lines in tree order, 0 收入类 to 15 利润.
const std::array<StatementLine, kStatementLines>& statementLines();

using StatementFigures = std::array<money::Money, kStatementLines>;

// Every line's amount over all rows (month empty) or over the month "yyyy-MM", subtotals
// included, exact to four decimals. One statement reads the leaf sums; a subtotal or the profit
// is the sum of its lines as they are, rounded only where shown.
StatementFigures statementFigures(const QSqlDatabase& db, const QString& month = {});

// "￥" and the amount as shown (amountText), a minus sign kept after the "￥".
QString statementAmountText(money::Money v);

// The records behind a line in the month: id, Date_Time, Sm, Personnel_Name, je, BZ. Line 13
// gives no rows; line 15 and lines out of range give no query.
std::optional<masterdata::SearchQuery> statementDetailQuery(int line, const QString& month);

// One text line per statement line in tree order: a tab per level below the top, then the name,
// the all-time and the month amounts, separated by ";".
QString statementExportText(const StatementFigures& allTime, const StatementFigures& month);

// The file name of the export: ".txt" appended unless the name ends with it.
QString statementExportName(const QString& chosen);
// Writes statementExportText to path, UTF-8. False, with error set, when it cannot.
bool writeStatementText(const QString& path, const StatementFigures& allTime, const StatementFigures& month,
                        QString* error = nullptr);

} // namespace cashflow
