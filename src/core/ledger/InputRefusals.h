#pragma once
// What every posting and draft service refuses of the dates and codes it is handed, before its
// transaction, in the words the forms' refusals use: a date the date boxes do not offer, a part or
// warehouse that is not on record. A caller that is not the form books nothing the form could
// not book. No widgets.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace ledger {

// "<field>超出范围，请调整后再保存！" for a date the date boxes do not offer
// (datetext::isDocumentDate); empty for one they offer and for an invalid one (the clock's day).
QString dateRefusal(const QDate& date, const QString& field = QStringLiteral("单据日期"));
QString dateRefusal(const QDateTime& at, const QString& field);
// "配件“<code>”不存在，请重新选择配件！" when PartBasic holds no such code; empty otherwise.
QString unknownPartRefusal(const QSqlDatabase& db, const QString& partId);
// "仓库“<name>”不存在，请重新选择仓库！" when WareBasic holds no such name; empty otherwise.
QString unknownWarehouseRefusal(const QSqlDatabase& db, const QString& warehouse);
// "客户名称与客户编号不符，请重新选择客户！" when a name is given (not blank) that is not the
// customer's name on record (blanks around either and ASCII letter case aside): the code a document
// posts belongs to the name it shows. Empty otherwise.
QString customerNameRefusal(const QString& given, const QString& onRecord);

} // namespace ledger
