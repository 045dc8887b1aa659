#pragma once
// The quick repair order's posting: the order as a form or a test builds it, the save checks with
// the shortfall policy (a refusal, or one question per line finding nothing on hand), and the
// posting in one BEGIN IMMEDIATE transaction through the posting shell and the ledger: the kind-4
// header, the customer's balance, the points, the payment row, the parts lines (stock out at the
// stock's cost), the labour lines with their commission (no stock), the cost and the sources it
// came from closed. No widgets; nothing is asked or shown here.
#include "core/ledger/Context.h"
#include "platform/Money.h"
#include "posting/Shell.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace repair {

using money::Money;
using money::Qty;

struct PartLine {
    QString partId;
    Money price;                    // dj
    Qty qty;                        // sl, positive, decimals kept
    Money rate = Money::fromInt(1); // dzl
    Money amount;                   // zje: repairintake::lineAmount(price, qty, rate) unless made free
    QString remark;
    qint64 sourceRow = 0;           // the Lld row it was loaded from (a settlement); 0: none
};

struct LabourLine {
    QString itemId;                 // R_ID
    Money price;                    // fee per hour
    Qty hours;                      // standard hours
    Money rate = Money::fromInt(1); // dzl
    Money amount;                   // ze: repairintake::lineAmount(price, hours, rate)
    QString mechanic;               // Personnel_Name_wx
    QString remark;
    qint64 sourceRow = 0;           // the Pgd row it was loaded from (a settlement); 0: none
    std::optional<Money> commission; // tc as carried; none: the item's R_FetchMoney at posting
};

struct RepairOrder {
    QString number; // the number shown
    QDate date;
    QString customerId;
    QString name;      // 客户名称 as shown; empty with a customerId: the name on record
    QString linkman;
    QString tel;
    QString carNo;
    QString carType;   // 品牌车型
    QString category;  // 维修类别
    QDateTime arrived; // 进厂时间
    QDateTime due;     // 预交车时
    QString fuel;      // 现存油量
    int mileage = 0;   // 进厂里程
    QString engineNo;
    QString frameNo;
    QString senderTel; // 送修人电话
    QString fault;     // 故障描述
    QString handler;
    QString warehouse;
    QString settlement;
    QString remark;
    Money other;       // 其它费用
    Money received;    // 实收金额
    Money discount;    // 优惠金额
    bool deductEnabled = false; // the customer holds a prepayment
    bool deductTicked = false;
    Money used;        // the prepayment used
    bool repayDateOn = false;
    QDate repayDate;
    bool nextServiceOn = false;
    QDate nextService;
    QString estimateId, dispatchSheetId, issueSheetId, reverseEntryId, draftId;
    QList<PartLine> parts;
    QList<LabourLine> labour;

    // 配件费用 and 工时费用 as the form shows them and the header stores them: the lines' amounts
    // summed, then to the cent (repairintake::toFee); the total and the debt follow from them.
    Money partsFee() const;
    Money labourFee() const;
    Money total() const { return partsFee() + labourFee() + other; }
    Money usedTaken() const { return deductEnabled && deductTicked ? used : Money(); }
    // 欠款金额 as the figures give it: what the balance grows by beside the prepayment used.
    Money debt() const { return total() - received - discount - usedTaken(); }
};

enum class Problem {
    None,
    NoLines,       // "请选择待换配件或维修项目！"
    NoCustomer,    // "请选择客户！"
    NameMismatch,  // a customer on record under another name than the one shown
    NoWarehouse,   // "请选择出货仓库！"
    NoHandler,     // "请选择经办人！"
    NoSettlement,  // "请选择付款方式！"
    NoCategory,    // "请选择维修类别！"
    NoCarNo,       // "请选择车牌号码！"
    PrepaidDebt,   // "该客户有预付款，不能有欠款！"
    NegativeDebt,  // "欠款金额不能为负数，请调整后再保存！"
    BadQty,        // a quantity not above 0
    NegativePrice,
    OutOfRange,    // a line's or the fee block's figure beyond what the books hold, named in the text
    UnknownPart,   // a parts line's part not on record
    UnknownWarehouse, // 出货仓库 not on record
    NegativePaid,     // "实收金额不能为负数，请调整后再保存！"
    NegativeDiscount, // "优惠金额不能为负数，请调整后再保存！"
    BadDeduction,     // the prepayment used below 0 or above what the customer holds
    BadDate,       // a date the date boxes do not offer, named
    Shortfall,     // posting only: short while goods may not go out short
    WalkInDebt,    // posting only: a customer not on record owing, or using a prepayment
};

struct Check {
    Problem problem = Problem::None;
    QString text;           // the refusal, shown under "系统信息"
    QString customerName;   // the C_Name posted: on record, or a walk-in's (see Variant::nameAsShown)
    bool customerOnRecord = false; // CustomerId names a customer
    QStringList questions;  // posting only: one per line finding nothing on hand, asked in turn under "系统提示", default No
    bool vehicleKnown = true; // a C_CarBasic row carries the plate
    bool ok() const { return problem == Problem::None; }
};

// What sets a kind of repair posting apart (the quick order's is the default apart from its
// sources): the settlement needs its warehouse always and writes it on labour rows too, never asks
// about stock, posts carried commissions, writes an empty Pgd_id, posts the customer's name on
// record and closes its own sources.
struct Variant {
    bool warehouseAlways = false;   // "请选择出货仓库！" without parts lines too; labour rows carry it
    bool askShortfalls = true;      // with CK_TS on, one question per line finding nothing on hand
    bool carriedCommission = false; // tc is the line's carried commission (none: 0), not looked up
    bool emptyDispatchId = false;   // the header's Pgd_id written as an empty text
    // C_Name is 客户名称 as shown: a customer on record must be shown under its name on record
    // (NameMismatch), and a walk-in is posted under the name typed. Off (the settlement): the name
    // on record is posted whatever the name shown, and a walk-in under an empty name.
    bool nameAsShown = true;
    // The sources closed inside the transaction after the lines and the cost.
    std::function<void(const ledger::Context&, const RepairOrder&, const posting::Stamp&)> closeSources;
};

// The quick repair order's variant.
const Variant& orderVariant();

// The save checks in the form's order and, when posting, the stock rule per parts line reading
// what the lines before it left. A name typed by hand without a customer on record passes (a
// walk-in): it is posted without a customer (C_id empty, no balance or points) while nothing is
// owed and no prepayment is used, and its posting is refused otherwise (WalkInDebt; a draft books
// nothing and is kept): a debt is never booked to nobody. Reads only.
Check check(const ledger::Context& ctx, const RepairOrder& order, bool posting);
Check check(const ledger::Context& ctx, const RepairOrder& order, bool posting, const Variant& variant);

struct PostResult : posting::Posted {
    Money used;
    Money cost; // XS_CB
    std::int64_t points = 0;
};

// Posts in one BEGIN IMMEDIATE transaction; asks nothing (the caller asked check's questions).
// Throws db::DbError (rolled back) on a refusal or any database error.
PostResult post(const ledger::Context& ctx, const RepairOrder& order);
PostResult post(const ledger::Context& ctx, const RepairOrder& order, const Variant& variant);

// "WX" + day + operator code + "-" + sequence, the first one no document carries.
QString nextNumber(const ledger::Context& ctx, const QDate& date);
// The number post() stores for an order (or a settlement) of that day shown under shown: shown
// while no document carries it, otherwise the next free one.
QString numberToPost(const ledger::Context& ctx, const QDate& date, const QString& shown);

// R_FetchMoney of the repair item, 0 when there is none.
Money itemCommission(const QSqlDatabase& db, const QString& itemId);

} // namespace repair
