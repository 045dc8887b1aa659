#pragma once
// Factory repair returns: sold parts sent back to the factory, one FcWx row each, registered,
// listed and edited. No stock, document or balance is touched. Every value is bound; each write
// runs in its own transaction. Remarks keep their stored line breaks; shownRemark() is how they
// are displayed.
#include "docservices/reports/ReportSql.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace factory {

using reports::SearchQuery;

inline const QString kRepairing = QStringLiteral("正在维修");
inline const QString kRepaired = QStringLiteral("维修完成");
constexpr int kDefaultDays = 30;

struct Registration {
    QString customer; // DW_Name, free text
    QString linkman;
    QString tel;
    QString partId;
    QString partName; // from the part chooser; empty: no part taken
    QDate date;
    int days = kDefaultDays;
    QString remark;
};

enum class Refusal { None, NoCustomer, NoPart };
// The refusal of a registration, in the order the window checks them.
Refusal check(const Registration& r);
// "客户名称不能为空！", "配件不能为空！"; empty for None.
QString refusalText(Refusal r);

// Inserts one record "正在维修" registered by operatorName; returns its id. Throws
// std::invalid_argument on a refusal (nothing written) and db::DbError.
qint64 registerRepair(const QSqlDatabase& db, const Registration& r, const QString& operatorName);

struct Edit {
    qint64 id = 0;
    QDate date;
    int days = kDefaultDays;
    QString remark;      // as the operator left it (line breaks shown normalised)
    bool repaired = false;
};
// Updates the record: date, days and remark; with repaired the remark gets LF, CR, today
// "yyyy-mm-dd" and "; 维修完成" appended and the state becomes "维修完成", else "正在维修".
// A remark the operator left as shown keeps its stored line breaks. Throws db::DbError, also
// when the record is gone.
void editRepair(const QSqlDatabase& db, const Edit& e, const QDate& today);

// Line breaks as shown: CR LF, LF CR and a lone CR each become one LF.
QString shownRemark(const QString& stored);

struct RecordFilter {
    QDate from;
    QDate to;
    QString customer; // blanks: any; else DW_Name contains it
    QString part;     // blanks: any; else the part code, P_Name or P_NameShort contains it
};
// The record list: FcWx joined with PartBasic (records of unknown parts drop out), newest id
// first. Fields: id, Date_Time, DW_Name, Linkman, Tel, P_ID, P_Name,
// P_Unit, P_Type, P_Brand, P_Address, WX_Date, WX_ZT, WX_BZ.
SearchQuery records(const RecordFilter& f);
QStringList recordFields();
// The rows of records(), WX_BZ as shownRemark() gives it. Throws db::DbError.
QList<QVariantList> recordRows(const QSqlDatabase& db, const RecordFilter& f);

// The part chooser's first page: the customer's sale lines (StockChange zt 4, DW_Name equal to
// the trimmed name) with their parts; text as in records(). A blank customer lists nothing.
SearchQuery boughtParts(const QString& customer, const QString& text);
// The second page: parts not stopped.
SearchQuery allParts(const QString& text);
// The two pages run into the chooser's lists.
void boughtParts(db::RowSink& into, const QSqlDatabase& db, const QString& customer, const QString& text);
void allParts(db::RowSink& into, const QSqlDatabase& db, const QString& text);
// Names of customers not stopped, for the customer filter's drop-down.
QStringList customerNames(const QSqlDatabase& db);

} // namespace factory
