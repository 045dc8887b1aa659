#pragma once
// The parts catalogue (PartBasic): adding, changing and deleting parts, the next-code proposal,
// and the list queries of the catalogue window (text search, vehicle-model subtree).
#include "core/ledger/Context.h"
#include "masterdata/RegisterCommon.h"
#include "platform/DbColumn.h"
#include "platform/Money.h"

namespace masterdata {

using money::Money;
using money::Qty;

// Node code of the vehicle-model root "所有车型".
inline const QString kAllModels = QStringLiteral("00000001");

struct PartInput {
    QString id;
    QString name;
    QString unit;
    QString type;           // P_Type (型号)
    QString model;          // P_Specifications: Child_Num of a Part_Class node
    QString brand;
    QString address;
    bool imported = false;
    Money purchase1, purchase2, purchase3;
    Money trade1, trade2, trade3;
    Money retail;
    Money minimum;
    Money packQty;          // P_P_Number
    Money weight;
    QString handbook;
    int beginPage = 0;
    int endPage = 0;
    int stockUp = 0;
    int stockDown = 0;
    QString remark;         // P_BZ
    bool stopped = false;   // P_StopUse
    QString shelf;          // hjwz
};

// Opening stock booked with a new part; nothing is booked when qty is 0.
struct PartOpening {
    Qty qty;
    Money cost;
    QString warehouse;
};

// The proposed code of a new part: the largest numeric code plus one in five digits (a code
// not starting with digits counts 0, "12A" counts 12); empty while Sys_Setup.SPid is 0.
QString proposePartCode(const QSqlDatabase& db);

// Adds the part (code and name trimmed, short name from the name) with its opening stock, in
// one transaction. Unit, type and brand are offered to their lookup lists first and
// stay there even when the save fails. A code that exists, also in other letter case, is
// refused. A database failure throws db::DbError and leaves the part and stock tables as they were.
Outcome addPart(const ledger::Context& ctx, const PartInput& part, const PartOpening& opening = {});

// Changes every column of the part but its code; the short name is computed again.
Outcome modifyPart(const ledger::Context& ctx, const PartInput& part);

// Refused while a movement other than opening stock names the part; otherwise the part, its
// movements and its stock rows go in one transaction.
Outcome deletePart(const QSqlDatabase& db, const QString& id);
// The refusal deletePart gives, without deleting.
Outcome partDeletable(const QSqlDatabase& db, const QString& id);

// The stock rows of a part per warehouse, with their value as Part_ZJE.
SearchQuery partStock(const QString& id);
void partStock(db::RowSink& into, const QSqlDatabase& db, const QString& id);

// The names of every warehouse, in table order.
QStringList warehouseNames(const QSqlDatabase& db);

// The catalogue's column list (select ... from PartBasic); its column cx holds the part's model
// code, which searchParts and modelParts have the list show as the model's name.
const QString& partListSelect();

// Parts whose code, name or short name contains text (taken literally), by default only those
// not disabled.
SearchQuery searchParts(const QString& text, bool showDisabled);

// Parts of the model node and of every node below it; the root lists every part.
SearchQuery modelParts(const QString& nodeCode, bool showDisabled);

// A part of the catalogue as written by addPart/modifyPart (empty id when there is none).
PartInput readPart(const QSqlDatabase& db, const QString& id);
// The vehicle model's name; empty for an unknown code.
QString modelName(const QSqlDatabase& db, const QString& code);
// Every vehicle model in table order: Child_Num and NoteName.
QList<db::CodeName> partModels(const QSqlDatabase& db);

} // namespace masterdata
