#pragma once
// Drafts ("临时保存"): documents kept in TempSheet, one row per line with the header repeated,
// touching neither stock nor accounts; and T_OpenTempSP, the lines of a reopened document with a
// tick and a quantity per line, one document per operator at a time.
#include "core/ledger/Context.h"
#include "core/ledger/DraftUse.h"
#include "platform/Money.h"
#include "posting/Shell.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace docservices {

using money::Money;
using money::Qty;

// TempSheet.Zt: the kind of document a draft is.
enum class DraftKind : int {
    PurchaseReceipt = 2,
    PurchaseReturn = 3,
    Sale = 4,
    SaleReturn = 5,
    QuickRepair = 6,
};

struct DraftHeader {
    QString id;              // "T-yyyyMMddhhmmss"; empty on the first temporary save
    DraftKind kind = DraftKind::PurchaseReceipt;
    QDate date;              // the document date
    QString warehouse;       // W_Name
    QString counterpartId;   // supplier (kinds 2, 3) or customer (4 to 6)
    QString counterpartName;
    QString invoiceNo;       // the quick repair order keeps its repair category here
    QString remark;          // dj_bz
    QString handler;         // Personnel_Name
    QString carNo;           // repair drafts
    bool usedUp = false;     // SaveZT 1
};

struct DraftLine {
    QString partId;          // P_ID, or the repair item code on a labour line
    Qty qty;                 // the quantity still open
    Money price;
    Money discountRate = Money::fromInt(1);
    std::optional<Money> amount; // ze; none in purchase drafts
    bool labour = false;     // wx_zt 1
    QString remark;          // bz
    QString mechanic;        // Personnel_Name_wx
};

struct Draft {
    DraftHeader header;
    QList<DraftLine> lines;
};

// "T-" + date as yyyyMMdd + time as hhmmss.
QString draftNumber(const QDate& date, const QTime& time);

// The refusal of a draft's figures as its list and its posting take them, in the form's order:
// each line's price, quantity, rate and amount (dj × sl × dzl, and ze where kept), then the total
// ("配件“P1”的金额超出范围，请调整后再保存！"). Empty when all fit what the books hold.
QString draftRangeRefusal(const Draft& draft);

// Writes the draft in one transaction (joining the caller's). The first save draws its number
// from the document date and the clock's time, a second later while a draft already has it; a
// draft saved again keeps its number and its old rows are replaced. Returns the number (also
// left in draft.header.id). Throws db::DbError, also with draftRangeRefusal's text (nothing
// written then).
QString saveDraft(const ledger::Context& ctx, Draft& draft);

// The draft save ("临时保存") of a goods document, one transaction (joining the caller's): the
// draft under doc.draftId (a new "T-" number when empty) with doc.counterpartName, and the work
// rows under the number shown deleted. Line amounts are kept when withAmounts. Returns the draft
// number. Throws db::DbError.
QString saveDraft(const ledger::Context& ctx, const posting::Document& doc, DraftKind kind, bool withAmounts);

// The header and every line (also those used up) in row order; nothing when there is no such
// draft. Throws db::DbError naming a stored figure beyond what Fixed4 holds (a row of an older
// version).
std::optional<Draft> loadDraft(const QSqlDatabase& db, const QString& id);
// The header alone, whatever its lines hold.
std::optional<DraftHeader> loadDraftHeader(const QSqlDatabase& db, const QString& id);

// One row of the drafts list: a draft and its totals. A total over a row beyond what Fixed4 holds
// (written before drafts were checked, or by an older version) is shown as it is.
struct DraftSummary {
    DraftHeader header;
    money::Figure totalQty; // sum of sl
    money::Figure total;    // sum of dj × sl × dzl
};

struct DraftFilter {
    QString number;        // part of the number
    QString counterpart;   // part of the counterpart's name
    QString handler;       // part of the handler's name
    QDate from, to;        // both ends included; unset: no date condition
    bool showUsedUp = false;
};

// Drafts of one kind, newest date first.
QList<DraftSummary> listDrafts(const QSqlDatabase& db, DraftKind kind, const DraftFilter& filter = {});

// Deletes every row of the draft, also a used-up one. Returns the number of rows deleted.
int deleteDraft(const QSqlDatabase& db, const QString& id);

// Used up by the posting shell through the ledger.
using ledger::consumeDraft;
using ledger::markDraftUsedUp;
using ledger::PostedLine;

// --- T_OpenTempSP: the lines of a document being reopened, per operator.

struct OpenLine {
    qint64 autoId = 0;
    QString id;
    QString partId;
    Qty qty;       // SL: the quantity of the source line
    Qty takeQty;   // T_SL: the quantity to take over
    Money price;
    Money discountRate = Money::fromInt(1);
    Money amount;  // ZE of the source
    bool labour = false;
    bool selected = true;
    QString remark;
    QString mechanic;
};

// Replaces the operator's rows by the draft's lines whose quantity is not 0, each ticked and to
// be taken over whole. Other operators' rows are untouched. One transaction. Returns the rows.
int openDraftLines(const QSqlDatabase& db, const QString& operatorName, const QString& draftId);
// The same with every StockChange line of a posted document (receipt or sale).
int openPostedLines(const QSqlDatabase& db, const QString& operatorName, const QString& docNo);

// Deletes the operator's rows (a reopening given up); other operators' rows are untouched.
void clearOpenLines(const QSqlDatabase& db, const QString& operatorName);

// Ticking keeps the quantity; unticking sets it back to the source quantity.
void setOpenLineSelected(const QSqlDatabase& db, const QString& operatorName, qint64 autoId, bool selected);
void setAllOpenLinesSelected(const QSqlDatabase& db, const QString& operatorName, bool selected);
// Stores the quantity to take over; a 0 leaves the line out of chosenOpenLines. A negative
// quantity is refused: nothing is stored and the result is false.
bool setOpenLineQty(const QSqlDatabase& db, const QString& operatorName, qint64 autoId, Qty qty);

// The operator's rows of the document, in row order.
QList<OpenLine> openLines(const QSqlDatabase& db, const QString& operatorName, const QString& id);
// What the caller takes over: ticked rows whose quantity to take over is not 0.
QList<OpenLine> chosenOpenLines(const QSqlDatabase& db, const QString& operatorName, const QString& id);
// The refusal of those lines as their posting takes them (draftRangeRefusal's, the quantity to take
// over as the quantity), read as stored: a row written before drafts were checked, or by an older
// version, is refused before a form takes it. Empty when all fit.
QString chosenRangeRefusal(const QSqlDatabase& db, const QString& operatorName, const QString& id);

} // namespace docservices
