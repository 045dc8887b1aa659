/*
 * Stores and reads the factory repair records in FcWx and builds the part searches for the
 * chooser. Writing goes through registerRepair, which inserts a record in the repairing state, and
 * editRepair, which updates one by id. Reading builds a SearchQuery first and runs it separately,
 * with user text passed to the condition builder. Line breaks in remarks are stored as they come
 * and unified for display by shownRemark, which both the listing and the edit rely on.
 */
#include "sales/factory/FactoryRepairs.h"

#include "platform/Db.h"

#include <QSqlQuery>
#include <stdexcept>

namespace factory {

namespace {

// Year first with fixed widths, so comparing these texts gives the same order as comparing the
// dates. The range conditions in records depend on that.
QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Shared by the part and record queries. recordFields repeats this order, so a change here must be
// made there too.
const QString kPartFields = QStringLiteral(
    "PartBasic.P_ID, PartBasic.P_Name, PartBasic.P_Unit, PartBasic.P_Type, PartBasic.P_Brand, PartBasic.P_Address");

} // namespace

// The part name is tested, not the code: the form fills the name from the chosen row, so a code
// typed with nothing chosen yet is refused.
Refusal check(const Registration& r)
{
    if (r.customer.trimmed().isEmpty())
        return Refusal::NoCustomer;
    if (r.partName.isEmpty())
        return Refusal::NoPart;
    return Refusal::None;
}

QString refusalText(Refusal r)
{
    switch (r) {
    case Refusal::NoCustomer:
        return QStringLiteral("客户名称不能为空！");
    case Refusal::NoPart:
        return QStringLiteral("配件不能为空！");
    case Refusal::None:
        break;
    }
    return {};
}

// Returns the id of the new record. A refused registration throws std::invalid_argument before the
// transaction starts, so callers who skip check() still cannot store one.
qint64 registerRepair(const QSqlDatabase& db, const Registration& r, const QString& operatorName)
{
    if (const Refusal refused = check(r); refused != Refusal::None)
        throw std::invalid_argument(refusalText(refused).toStdString());
    db::Transaction t(db);
    QSqlQuery q = db::exec(db,
                           QStringLiteral("insert into FcWx (DW_Name, Linkman, Tel, P_ID, Date_Time, WX_Date, WX_BZ, WX_ZT, "
                                          "U_Name) values (:v0, :v1, :v2, :v3, :v4, :v5, :v6, :v7, :v8)"),
                           {r.customer, r.linkman, r.tel, r.partId, dayText(r.date), r.days, r.remark, kRepairing,
                            operatorName});
    const qint64 id = q.lastInsertId().toLongLong();
    t.commit();
    return id;
}

// Turns each line break into a single \n, whether stored as \r\n, \n\r or one character alone. For
// example "a\n\rb" becomes "a\nb", while "a\n\nb" keeps both breaks because two equal characters
// are not a pair.
QString shownRemark(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == u'\r' || c == u'\n') {
            const QChar other = c == u'\r' ? u'\n' : u'\r';
            if (i + 1 < stored.size() && stored.at(i + 1) == other)
                ++i;
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}

// Reads the stored remark and updates the record in one transaction; an id no longer present
// throws DbError before anything is written.
void editRepair(const QSqlDatabase& db, const Edit& e, const QDate& today)
{
    db::Transaction t(db);
    QSqlQuery q = db::exec(db, QStringLiteral("select WX_BZ from FcWx where id = :v0"), {e.id});
    if (!q.next())
        throw db::DbError(QStringLiteral("该返厂记录已不存在！"));
    const QString stored = q.value(0).toString();
    // If the text equals the displayed form of the stored remark, the user changed nothing and the
    // stored text is kept with its own line breaks. Otherwise the edited text replaces it.
    QString remark = shownRemark(stored) == e.remark ? stored : e.remark;
    // Completion adds a line with the day and the repaired text. Its \n\r is read back by
    // shownRemark as one break.
    if (e.repaired)
        remark += QStringLiteral("\n\r") + dayText(today) + QStringLiteral("; ") + kRepaired;
    db::exec(db, QStringLiteral("update FcWx set Date_Time = :v0, WX_Date = :v1, WX_BZ = :v2, WX_ZT = :v3 where id = :v4"),
             {dayText(e.date), e.days, remark, e.repaired ? kRepaired : kRepairing, e.id});
    t.commit();
}

// The inner join supplies the part's current data and leaves out repairs whose part is not in
// PartBasic.
SearchQuery records(const RecordFilter& f)
{
    SearchQuery q{QStringLiteral("select FcWx.id, FcWx.Date_Time, FcWx.DW_Name, FcWx.Linkman, FcWx.Tel, %1, FcWx.WX_Date, "
                                 "FcWx.WX_ZT, FcWx.WX_BZ from FcWx join PartBasic on PartBasic.P_ID = FcWx.P_ID")
                      .arg(kPartFields),
                  {}};
    reports::Where w(q);
    // Stored dates are "yyyy-mm-dd"; the upper bound is the day after the last.
    w.add(QStringLiteral("FcWx.Date_Time >= :v%1").arg(q.args.size()));
    q.args << dayText(f.from);
    // One value is bound by now, so this placeholder becomes :v1. The size must be read before the
    // value is appended, or name and position drift apart.
    w.add(QStringLiteral("FcWx.Date_Time < :v%1").arg(q.args.size()));
    q.args << dayText(f.to.addDays(1));
    w.contains({QStringLiteral("FcWx.DW_Name")}, f.customer);
    w.contains({QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.part);
    q.sql += w.whereClause() + QStringLiteral(" order by FcWx.id desc");
    return q;
}

// Must match the select list in records position by position, since recordRows copies values by
// index.
QStringList recordFields()
{
    return {QStringLiteral("id"),      QStringLiteral("Date_Time"), QStringLiteral("DW_Name"), QStringLiteral("Linkman"),
            QStringLiteral("Tel"),     QStringLiteral("P_ID"),      QStringLiteral("P_Name"),  QStringLiteral("P_Unit"),
            QStringLiteral("P_Type"),  QStringLiteral("P_Brand"),   QStringLiteral("P_Address"), QStringLiteral("WX_Date"),
            QStringLiteral("WX_ZT"),   QStringLiteral("WX_BZ")};
}

QList<QVariantList> recordRows(const QSqlDatabase& db, const RecordFilter& f)
{
    const SearchQuery sq = records(f);
    QSqlQuery q = db::exec(db, sq.sql, sq.args);
    const int fields = int(recordFields().size());
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < fields; ++i)
            row << q.value(i);
        // Relies on WX_BZ being the last field; a field added after it would be rewritten in its
        // place.
        row[fields - 1] = shownRemark(row[fields - 1].toString());
        rows << row;
    }
    return rows;
}

// Gives one row per matching stock change, newest first, so a part can appear several times.
// Auto_ID settles the order of equal times.
SearchQuery boughtParts(const QString& customer, const QString& text)
{
    SearchQuery q{QStringLiteral("select StockChange.Date_Time, %1 from StockChange join PartBasic on PartBasic.P_ID = "
                                 "StockChange.P_ID")
                      .arg(kPartFields),
                  {}};
    reports::Where w(q);
    w.equals(QStringLiteral("StockChange.Zt"), 4).equals(QStringLiteral("StockChange.DW_Name"), customer.trimmed());
    w.contains({QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               text);
    q.sql += w.whereClause() + QStringLiteral(" order by StockChange.Date_Time desc, StockChange.Auto_ID desc");
    // Without a customer the query stays valid but returns no rows.
    if (customer.trimmed().isEmpty())
        q.sql += QStringLiteral(" limit 0");
    return q;
}

SearchQuery allParts(const QString& text)
{
    SearchQuery q{QStringLiteral("select %1 from PartBasic").arg(kPartFields), {}};
    reports::Where w(q);
    // A null P_StopUse counts as 0, so such parts remain selectable. boughtParts has no such
    // condition and still lists stopped parts.
    w.add(QStringLiteral("coalesce(PartBasic.P_StopUse, 0) = 0"));
    w.contains({QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               text);
    q.sql += w.whereClause() + QStringLiteral(" order by PartBasic.P_ID");
    return q;
}

// Names come in C_ID order and are not made unique; a null C_Stop counts as not stopped.
QStringList customerNames(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery q = db::exec(
        db, QStringLiteral("select C_Name from CustomerBasic where coalesce(C_Stop, 0) = 0 and coalesce(C_Name, '') <> '' "
                           "order by C_ID"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Runs the query of the same name and hands its rows to the sink, which for the form is a chooser
// grid.
void boughtParts(db::RowSink& into, const QSqlDatabase& db, const QString& customer, const QString& text)
{
    fill(into, db, boughtParts(customer, text));
}

void allParts(db::RowSink& into, const QSqlDatabase& db, const QString& text) { fill(into, db, allParts(text)); }

} // namespace factory
