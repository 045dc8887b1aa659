#pragma once
// What the two accounts windows' lists share: the filter, its conditions on the report
// queries' builder and the reconciliation mark. No widgets.
#include "docservices/reports/ReportSql.h"
#include "masterdata/RegisterCommon.h"

#include <QDate>
#include <QStringList>

namespace settle {

using masterdata::SearchQuery;

struct AccountsFilter {
    QDate from, to;               // both days included
    QString counterpartName;      // empty: every supplier or customer
    QString handler;              // empty: every handler
    QStringList counterpartTypes; // customer types; empty: every type
    bool allAccounts = false;     // the summary (and the customer's documents) ignore the dates
    bool owingCounterparts = false; // customers: the summary keeps those whose je is above 0
    bool owingDocuments = false;    // customers: the ledger keeps open documents of any date
};

// The filter's conditions on a query's builder, each only where the filter sets it.
void dates(reports::Where& w, const AccountsFilter& f, const QString& column);
void counterpart(reports::Where& w, const AccountsFilter& f, const QString& column);
void handler(reports::Where& w, const AccountsFilter& f, const QString& column);
void types(reports::Where& w, const AccountsFilter& f, const QString& column);
// The dates, the counterpart's name and the handler over prefix's Date_Time, nameColumn and
// Personnel_Name ("s." and "DW_Name" for the movements).
void period(reports::Where& w, const AccountsFilter& f, const QString& prefix, const QString& nameColumn);

// The reconciliation lists' part movements of the given kinds (Zt, as "2,3"): Auto_ID, id,
// Date_Time, DW_Name, Ztsm, P_ID, P_Name, dj, sl, zje, Compare_ZW, Zt, DW_ID over "s"; the
// caller's conditions follow.
QString reconciliationPartsSql(const QString& kinds);

// Sets the reconciliation mark of one movement row.
void setReconciled(const QSqlDatabase& db, qint64 movementId, bool on);

} // namespace settle
