#pragma once
// What the two accounts windows' lists share: the filter, the builder of bound conditions and
// the reconciliation mark. No widgets.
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

// " and ..." conditions with their values appended to args (":v<n>" by position).
class Where {
public:
    explicit Where(QVariantList& args) : m_args(args) {}
    // condition names its values ?0, ?1, … in the order given.
    Where& add(const QString& condition, const QVariantList& values);
    Where& dates(const AccountsFilter& f, const QString& column);
    Where& counterpart(const AccountsFilter& f, const QString& column);
    Where& handler(const AccountsFilter& f, const QString& column);
    Where& types(const AccountsFilter& f, const QString& column);
    // The dates, the counterpart's name and the handler over prefix's Date_Time, nameColumn and
    // Personnel_Name ("s." and "DW_Name" for the movements).
    Where& period(const AccountsFilter& f, const QString& prefix, const QString& nameColumn);
    const QString& text() const { return m_text; }

private:
    QVariantList& m_args;
    QString m_text;
};

// Sets the reconciliation mark of one movement row.
void setReconciled(const QSqlDatabase& db, qint64 movementId, bool on);

} // namespace settle
