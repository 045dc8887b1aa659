#pragma once
// Expenses and other income (Fy_Sr_jl): the texts of the two sides, the entry dialog's save
// (add, or modify with its log line), the delete with its log line, and the list's two queries.
// No widgets.
#include "cashflow/Outcome.h"
#include "core/ledger/Context.h"
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QDate>

namespace cashflow {

enum class RecordKind { Expense = 0, Income = 1 }; // Fy_Sr_jl.zt

// What differs between the two sides.
struct RecordTexts {
    QString kindWord;        // "费用" / "收入"
    QString nameTitle;       // "费用名称" / "收入名称"
    QString amountTitle;     // "付款金额" / "收款金额"
    QString settlementTitle; // "付款方式" / "收款方式"
    QString modifyLog;       // "修改费用支出" / "修改其它收入"
    QString deleteLog;       // "删除费用支出" / "删除其它收入"
    QString deleteQuestion;  // "是否要删除该费用支出记录?"
};
const RecordTexts& recordTexts(RecordKind kind);

struct RecordInput {
    qint64 id = 0;      // 0 adds a record
    QString category;   // mc
    QString amountText; // the amount box
    QString handler;    // Personnel_Name
    QString settlement;
    QString remark;
    QDate day;          // with the clock's time of day
};

// The dialog's refusals in its order (amount, category, handler, payment method), then a day the
// date box does not offer, without the database; value is the amount read.
struct RecordCheck : Outcome {
    money::Money value;
};
RecordCheck checkRecord(RecordKind kind, const RecordInput& in);

// Saves in one transaction: adding writes the row with the operator (no log line); modifying
// updates it (kind and operator kept) and writes the modify log line. A record gone meanwhile is
// refused.
Outcome saveRecord(const ledger::Context& ctx, RecordKind kind, const RecordInput& in);

// Deletes the record and writes "删除费用支出:[费用名称<mc>];[付款金额<je>元]" in one transaction.
Outcome deleteRecord(const ledger::Context& ctx, RecordKind kind, qint64 id);

// The list window's queries over the days from..to; category empty or "所有": every one.
// Summary: mc, zje. Detail: every column, the newest first.
masterdata::SearchQuery recordSummaryQuery(RecordKind kind, const QDate& from, const QDate& to, const QString& category);
masterdata::SearchQuery recordDetailQuery(RecordKind kind, const QDate& from, const QDate& to, const QString& category);

} // namespace cashflow
