/*
 * Computes an income, expense and profit statement from PJ_CK, StockChange, CB_Change and
 * Fy_Sr_jl, selects the records behind a line and writes the amounts as text. A line is identified
 * by its index in statementLines. Ten leaf sums come from one SQL statement, and the subtotals and
 * profit are added up from them in C++. The conditions in figuresSql and detailOf, and the
 * subtotals in statementFigures and kindsOf, express the same rules twice and must be changed
 * together.
 */
#include "cashflow/BusinessStatement.h"

#include "cashflow/Amounts.h"
#include "platform/DateText.h"
#include "platform/Db.h"

#include <QSaveFile>

namespace cashflow {

namespace {

// A month condition on a date column, :v0 and :v1 its bounds; none for all time.
QString inMonth(const QString& column, bool month)
{
    // Begins with "and", so it can only follow an existing where condition. Without a month the
    // SQL has no placeholders, which is why statementFigures then passes an empty argument list.
    return month ? QStringLiteral(" and %1>=:v0 and %1<:v1").arg(column) : QString();
}

// The ten sums behind the leaf lines, in this order: 1, 2, 4, 5, 6, 7, 9, 11, 12, 14.
QString figuresSql(bool month)
{
    const auto sum = [&](const QString& amount, const QString& table, const QString& where, const QString& date) {
        return QStringLiteral("(select coalesce(sum(%1),0) from %2 where %3%4)").arg(units(amount), table, where, inMonth(date, month));
    };
    const QString d = QStringLiteral("Date_Time");
    return QStringLiteral("select ")
           + QStringList{sum(QStringLiteral("YS_je-YH_je"), QStringLiteral("PJ_CK"), QStringLiteral("Dj_zt in (1,2)"), d),
                         sum(QStringLiteral("YS_je-YH_je"), QStringLiteral("PJ_CK"), QStringLiteral("Dj_zt=4"), d),
                         sum(QStringLiteral("Dj*Sl"), QStringLiteral("StockChange"), QStringLiteral("Zt=10"), d),
                         sum(QStringLiteral("(Y_CB-H_CB)*SL"), QStringLiteral("CB_Change"), QStringLiteral("Y_CB>H_CB"), d),
                         sum(QStringLiteral("(Dj-Cb)*abs(Sl)"), QStringLiteral("StockChange"), QStringLiteral("Zt=3"), d),
                         sum(QStringLiteral("je"), QStringLiteral("Fy_Sr_jl"), QStringLiteral("zt=1"), QStringLiteral("rq")),
                         sum(QStringLiteral("XS_CB"), QStringLiteral("PJ_CK"), QStringLiteral("Dj_zt<>3"), d),
                         sum(QStringLiteral("Dj*abs(Sl)"), QStringLiteral("StockChange"), QStringLiteral("Zt=9"), d),
                         sum(QStringLiteral("(H_CB-Y_CB)*SL"), QStringLiteral("CB_Change"), QStringLiteral("Y_CB<H_CB"), d),
                         sum(QStringLiteral("je"), QStringLiteral("Fy_Sr_jl"), QStringLiteral("zt=0"), QStringLiteral("rq"))}
                 .join(u',');
}

QVariantList monthArgs(const QString& month) { return {month, datetext::rangeEnd(month)}; }

// The detail rows of one record kind in the month (:v0, :v1).
QString detailOf(const QString& kind)
{
    const QString m = QStringLiteral(" and Date_Time>=:v0 and Date_Time<:v1");
    const QString r = QStringLiteral(" and rq>=:v0 and rq<:v1");
    // The four templates yield the same six columns in the same order, as union all needs; where
    // no id, person or remark is selected, empty text holds the place. je is the plain amount
    // here, not units.
    const QString header = QStringLiteral("select id,Date_Time,'%1' as Sm,Personnel_Name,%2 as je,bz as BZ from PJ_CK where %3") + m;
    // Rows with the same id, time and person fold into one: two Zt=9 rows of Dj 5 with Sl -2 and
    // -1 show as one je of 15.
    const QString moves = QStringLiteral("select id,Date_Time,'%1' as Sm,Personnel_Name,sum(%2) as je,'' as BZ from StockChange "
                                         "where Zt=%3") + m + QStringLiteral(" group by id,Date_Time,Personnel_Name");
    const QString cost = QStringLiteral("select '' as id,Date_Time,'%1' as Sm,'' as Personnel_Name,%2 as je,'' as BZ from CB_Change "
                                        "where %3") + m;
    const QString journal = QStringLiteral("select '' as id,rq as Date_Time,'%1' as Sm,Personnel_Name,je,bz as BZ from Fy_Sr_jl "
                                           "where zt=%2") + r;
    if (kind == QStringLiteral("销售收入"))
        return header.arg(kind, QStringLiteral("YS_je-YH_je"), QStringLiteral("Dj_zt in (1,2)"));
    if (kind == QStringLiteral("维修收入"))
        return header.arg(kind, QStringLiteral("YS_je-YH_je"), QStringLiteral("Dj_zt=4"));
    if (kind == QStringLiteral("报溢收入"))
        return moves.arg(kind, QStringLiteral("Dj*Sl"), QStringLiteral("10"));
    if (kind == QStringLiteral("成本调价收入"))
        return cost.arg(kind, QStringLiteral("(Y_CB-H_CB)*SL"), QStringLiteral("Y_CB>H_CB"));
    if (kind == QStringLiteral("进货退货差价"))
        return moves.arg(kind, QStringLiteral("(Dj-Cb)*abs(Sl)"), QStringLiteral("3"));
    if (kind == QStringLiteral("其它收入"))
        return journal.arg(kind, QStringLiteral("1"));
    if (kind == QStringLiteral("销售成本"))
        return header.arg(kind, QStringLiteral("XS_CB"), QStringLiteral("Dj_zt<>3"));
    if (kind == QStringLiteral("报损支出"))
        return moves.arg(kind, QStringLiteral("Dj*abs(Sl)"), QStringLiteral("9"));
    if (kind == QStringLiteral("成本调价支出"))
        return cost.arg(kind, QStringLiteral("(H_CB-Y_CB)*SL"), QStringLiteral("Y_CB<H_CB"));
    // Also reached by a kind that no branch above knows, so a new kind needs its own branch or it
    // would list expenses.
    return journal.arg(QStringLiteral("费用支出"), QStringLiteral("0"));
}

QStringList kindsOf(int line)
{
    static const QStringList income{QStringLiteral("销售收入"), QStringLiteral("维修收入"), QStringLiteral("报溢收入"),
                                    QStringLiteral("成本调价收入"), QStringLiteral("进货退货差价"), QStringLiteral("其它收入")};
    switch (line) {
    case 0: return income;
    case 1: return {income[0]};
    case 2: return {income[1]};
    case 3: return {income[2], income[3], income[4]};
    case 4: return {income[2]};
    case 5: return {income[3]};
    case 6: return {income[4]};
    case 7: return {income[5]};
    case 8: return {QStringLiteral("销售成本"), QStringLiteral("报损支出"), QStringLiteral("成本调价支出"), QStringLiteral("费用支出")};
    case 9: return {QStringLiteral("销售成本")};
    case 10: return {QStringLiteral("报损支出"), QStringLiteral("成本调价支出")};
    case 11: return {QStringLiteral("报损支出")};
    case 12: return {QStringLiteral("成本调价支出")};
    case 14: return {QStringLiteral("费用支出")};
    default: return {};
    }
}

} // namespace

const std::array<StatementLine, kStatementLines>& statementLines()
{
    // The position is the line number used by the figures, kindsOf and the export, so inserting or
    // moving an entry shifts them all. The level indents the export and plays no part in the sums.
    static const std::array<StatementLine, kStatementLines> lines{{
        {0, QStringLiteral("收入类")},       {1, QStringLiteral("销售收入")},     {1, QStringLiteral("维修收入")},
        {1, QStringLiteral("商品类收入")},   {2, QStringLiteral("报溢收入")},     {2, QStringLiteral("成本调价收入")},
        {2, QStringLiteral("进货退货差价")}, {1, QStringLiteral("其它收入")},     {0, QStringLiteral("支出类")},
        {1, QStringLiteral("销售成本")},     {1, QStringLiteral("商品类支出")},   {2, QStringLiteral("商品报损支出")},
        {2, QStringLiteral("成本调价支出")}, {2, QStringLiteral("销售退货差价")}, {1, QStringLiteral("费用支出")},
        {0, QStringLiteral("利润")},
    }};
    return lines;
}

StatementFigures statementFigures(const QSqlDatabase& db, const QString& month)
{
    const bool inOne = !month.isEmpty();
    QSqlQuery q = db::exec(db, figuresSql(inOne), inOne ? monthArgs(month) : QVariantList());
    StatementFigures f{};
    if (q.next()) {
        // Column i of figuresSql lands on line leaves[i]; 13 is absent, so f[13] keeps its initial
        // zero.
        static const int leaves[] = {1, 2, 4, 5, 6, 7, 9, 11, 12, 14};
        for (int i = 0; i < 10; ++i)
            f[leaves[i]] = money::Money::fromUnits(q.value(i).toLongLong());
    }
    f[3] = f[4] + f[5] + f[6];
    f[0] = f[1] + f[2] + f[3] + f[7];
    f[10] = f[11] + f[12] + f[13];
    f[8] = f[9] + f[10] + f[14];
    f[15] = f[0] - f[8];
    return f;
}

QString statementAmountText(money::Money v) { return QStringLiteral("￥") + amountText(v); }

std::optional<masterdata::SearchQuery> statementDetailQuery(int line, const QString& month)
{
    if (line < 0 || line >= kStatementLines - 1)
        return std::nullopt;
    const QStringList kinds = kindsOf(line);
    // Unlike nullopt, this is a query that runs and has the usual six columns, but returns no
    // rows.
    if (kinds.isEmpty())
        return masterdata::SearchQuery{QStringLiteral("select '' as id,'' as Date_Time,'' as Sm,'' as Personnel_Name,0 as je,'' as BZ where 0"), {}};
    QStringList parts;
    for (const QString& k : kinds)
        parts << detailOf(k);
    // The parts share :v0 and :v1, so two arguments serve however many kinds are joined. A plain
    // union would drop records that look alike.
    return masterdata::SearchQuery{parts.join(QStringLiteral(" union all ")), monthArgs(month)};
}

QString statementExportText(const StatementFigures& allTime, const StatementFigures& month)
{
    QString text;
    for (int i = 0; i < kStatementLines; ++i) {
        const StatementLine& l = statementLines()[size_t(i)];
        text += QString(l.level, u'\t') + l.name + u';' + statementAmountText(allTime[size_t(i)]) + u';'
                + statementAmountText(month[size_t(i)]) + u'\n';
    }
    return text;
}

QString statementExportName(const QString& chosen)
{
    // report becomes report.txt and report.csv becomes report.csv.txt, while report.TXT stays as
    // it is.
    return chosen.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".txt");
}

bool writeStatementText(const QString& path, const StatementFigures& allTime, const StatementFigures& month, QString* error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only in commit(), so a failed open or
    // write leaves an existing file as it was. The chain stops at the first failure, which
    // errorString() then describes.
    if (file.open(QIODevice::WriteOnly) && file.write(statementExportText(allTime, month).toUtf8()) >= 0 && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1（%2）").arg(file.errorString(), path);
    return false;
}

} // namespace cashflow
