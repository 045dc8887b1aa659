#pragma once
// The customer event log: customer-side document headers of a date range as events (sales,
// returns, receipts and openings, repair orders), newest first, with their money. No widgets.
#include "docservices/reports/ReportSql.h"

#include <QDate>

namespace salesreports {

using reports::SearchQuery;

// "所有事件", "销售事件", "退货事件", "收款事件", "维修事件": the last four are Dj_zt 1 to 4.
enum class EventKind { All, Sales, Returns, Receipts, Repairs };

struct EventFilter {
    QDate from;
    QDate to;
    EventKind kind = EventKind::All;
    QString customer; // null: any; else C_Name must equal it
};

// id, sjlx (the event's text), Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je,
// YFK_JE, qk = YS_je − SS_je − YH_je − YFK_JE, Personnel_Name, Settlement, bz, Dj_zt, sm; a
// receipt's SS_je counts the cash it gave to documents since reversed (ledger::heldSql).
SearchQuery customerEvents(const EventFilter& f);

} // namespace salesreports
