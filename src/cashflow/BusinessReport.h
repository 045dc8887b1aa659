#pragma once
// The daily and monthly business report: one row per day or month with goods in and out at their
// document prices, turnover, cost, new debts and profit, for every warehouse or one; and the
// thirteen sums and variables of one period's printed summary. Only reads. No widgets.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>

namespace cashflow {

struct ReportFilter {
    bool monthly = false;
    QDate from, to;    // the pickers; a monthly report takes their months
    QString warehouse; // empty or "所有仓库": every warehouse
};

// Columns rq, rk_je, ck_je, xs_je, xs_cb, qk_je, lr_je, yh_je, bs_je, by_je; one row per period
// with a movement (labour lines aside) or a customer document other than a receipt or opening.
masterdata::SearchQuery businessReportQuery(const ReportFilter& filter);

struct ReportRow {
    QString period;
    money::Money rk, ck, xs, cb, qk, lr, yh, bs, by;
};
// The same rows, exact, ordered by period.
QList<ReportRow> businessReport(const QSqlDatabase& db, const ReportFilter& filter);

inline constexpr int kReportSums = 13;
using ReportSums = std::array<money::Money, kReportSums>;
// The thirteen sums of one period ("yyyy-MM-dd", or "yyyy-MM" for a month) and warehouse, read by
// one statement of thirteen columns.
ReportSums reportSums(const QSqlDatabase& db, const QString& period, const QString& warehouse);

// The printed summary's variables (name, text) for a row of the report and its sums; every
// amount as "0.00", the loss as its absolute value.
QList<QPair<QString, QString>> reportVariables(const ReportRow& row, const ReportSums& sums, bool monthly,
                                               const QString& warehouseText);

} // namespace cashflow
