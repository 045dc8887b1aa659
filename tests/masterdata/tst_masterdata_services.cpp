// Register services on a real account set: suppliers with their opening balance, employees,
// warehouses and payment methods; renames reach exactly their columns, failures leave no trace,
// deletions are refused while business rows use the record.
#include "masterdata/EmployeeService.h"
#include "masterdata/SettlementService.h"
#include "masterdata/SupplierService.h"
#include "masterdata/WarehouseService.h"
#include "core/Schema.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

using namespace masterdata;
using money::Money;

namespace {

// Document numbers are built from the save time, so this fixed instant makes them predictable: an
// opening written at kNow gets FK20261214100000. Tests that need a second document add seconds to
// it.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));

// Arguments bind by position to the placeholders :v0, :v1 and so on, the naming used by every
// parameterised statement here.
QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args); }
// A null or invalid result also converts to 0, so a 0 from a plain column select could mean that
// no row matched. With count(*), which yields a row even for an empty table, 0 really means none.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return value(db, sql, args).toInt(); }

// Statements separated by ';' (the seeds hold no other ';').
void execAll(const QSqlDatabase& db, const QString& statements)
{
    // Qt's SQLite driver runs one statement per call, hence the split. Each piece runs on its own
    // with no transaction around the list, so a seed that fails halfway leaves the earlier
    // statements in place.
    for (const QString& st : statements.split(u';', Qt::SkipEmptyParts))
        db::exec(db, st);
}

QStringList userTables(const QSqlDatabase& db)
{
    QStringList out;
    // Leaves out SQLite's own bookkeeping tables. Temporary objects are listed in a separate
    // schema table, so the triggers that injectFailure creates do not show up here or in a dump.
    // Ordering by name keeps the walk over the tables repeatable.
    QSqlQuery q = db::exec(db, QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Every row of every table, by rowid (by key order where a table has none).
using Dump = QMap<QString, QMap<qint64, QVariantList>>;
Dump dump(const QSqlDatabase& db)
{
    // The snapshot is read through the caller's connection, so it also sees changes that are not
    // committed yet. Two equal dumps around a failed save therefore show that its writes were
    // really undone.
    Dump d;
    for (const QString& t : userTables(db)) {
        // A table without rowid: rows by their place in key order.
        const bool keyed = db::scalar(db, QStringLiteral("select sql like '%WITHOUT ROWID%' from sqlite_master where name=:v0"), {t}).toBool();
        // Column 0 is the row's key in the dump, and the table's own columns follow from 1. Rows
        // of a table without rowid are numbered 1, 2, 3 in scan order, so adding or removing one
        // there can shift the numbers of the rows after it.
        QSqlQuery q = db::exec(db, QStringLiteral("select %1,* from %2").arg(keyed ? QStringLiteral("row_number() over ()") : QStringLiteral("rowid"), t));
        // Creates the entry even when the table holds no rows. An empty table thus appears in both
        // dumps and compares equal to itself.
        auto& rows = d[t];
        while (q.next()) {
            QVariantList row;
            // Starts at 1 to leave out the key, so position 0 of the stored list is the table's
            // first column. changedCells relies on this when it turns positions into column names.
            for (int i = 1; i < q.record().count(); ++i)
                row << q.value(i);
            rows.insert(q.value(0).toLongLong(), row);
        }
    }
    return d;
}

// "table.column" -> number of cells that differ; rows added or removed count under "table.<rows>".
QMap<QString, int> changedCells(const QSqlDatabase& db, const Dump& before, const Dump& after)
{
    QMap<QString, int> out;
    for (auto t = after.cbegin(); t != after.cend(); ++t) {
        // A table that is absent from the earlier dump gives an empty map here, so any rows it has
        // now are reported as a row change.
        const auto& old = before.value(t.key());
        // Cells are compared only when both dumps hold the same row keys. Otherwise the table gets
        // a single "<rows>" entry of 1, however many rows came or went: two deleted rows in PJ_RK
        // still read "PJ_RK.<rows>=1". This check also makes the later lookup by row key certain
        // to find a row.
        if (old.keys() != t.value().keys()) {
            out[t.key() + QStringLiteral(".<rows>")] += 1;
            continue;
        }
        // Names are matched to cells by position, so this list has to follow the same column order
        // as the "select *" used in dump.
        const QStringList cols = db::columnNames(db, t.key());
        for (auto r = t.value().cbegin(); r != t.value().cend(); ++r)
            for (int c = 0; c < r.value().size(); ++c)
                if (r.value().at(c) != old.value(r.key()).at(c))
                    out[t.key() + u'.' + cols.at(c)] += 1;
    }
    return out;
}

// "table.column=n" lines, for readable failures.
QStringList describe(const QMap<QString, int>& cells)
{
    // QMap iterates in key order, so the lines come out sorted by table and column. An expected
    // map can be filled in any order and still compare equal line by line, and an unexpected
    // column shows up as an extra line.
    QStringList out;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return out;
}

// A row in every table that has one of columns, those columns set to v; key columns get a
// value of their own. Master tables are left to the services.
void seedEveryColumn(const QSqlDatabase& db, const QStringList& columns, const QString& v)
{
    // These tables already get their rows from the service calls or from the set itself. A second
    // seeded row there would carry the same name as the real record and distort both the duplicate
    // checks and the counts of changed cells.
    static const QStringList masters{QStringLiteral("ProvideBasic"), QStringLiteral("PersonnelBasic"), QStringLiteral("WareBasic"),
                                     QStringLiteral("Settlement"), QStringLiteral("Users")};
    for (const QString& t : userTables(db)) {
        if (masters.contains(t))
            continue;
        QStringList cols;
        QVariantList args;
        // The column list comes from the live schema, so a table that gains one of the wanted
        // columns is seeded without touching the tests. If a rename then reaches or misses it, the
        // comparison with the expected list shows the difference. The name notnull needs quotes
        // because it is a keyword.
        QSqlQuery info = db::exec(db, QStringLiteral("select name,\"notnull\",pk,type from pragma_table_info('%1')").arg(t));
        bool named = false;
        while (info.next()) {
            const QString name = info.value(0).toString();
            // The comparison is case sensitive, which is why the warehouse test passes both W_Name
            // and w_name. This branch comes first, so a wanted column that is also a key gets v
            // and not the generated key text.
            if (columns.contains(name)) {
                cols << name;
                args << v;
                named = true;
            } else if (info.value(2).toInt() > 0 && info.value(3).toString() == QStringLiteral("TEXT")) {
                // One row per table is inserted, so a key made of the table name is unique enough,
                // for example "key-Lld" for Lld. Keys of other types are left out of the insert.
                cols << name;
                args << QStringLiteral("key-%1").arg(t);
            }
        }
        // A table with none of the wanted columns gets no row, even if key columns were collected
        // above.
        if (!named)
            continue;
        QStringList marks;
        // Columns, markers and arguments grow together, so :v0 belongs to the first column in
        // cols. With two columns the statement ends in "values(:v0,:v1)".
        for (int i = 0; i < args.size(); ++i)
            marks << QStringLiteral(":v%1").arg(i);
        db::exec(db, QStringLiteral("insert into %1(%2) values(%3)").arg(t, cols.join(u','), marks.join(u',')), args);
    }
}

// A temporary trigger that makes every write of kind ("insert", "update") on table fail.
void injectFailure(const QSqlDatabase& db, const QString& table, const QString& kind = QStringLiteral("update"))
{
    // The trigger is temporary, so it lives in this connection and leaves the set's schema alone.
    // It runs per affected row: a statement that matches no row does not fail, so a test must seed
    // a matching row in the table first. raise(abort) undoes just the failing statement and keeps
    // the transaction open; undoing the earlier statements is left to the service. The name
    // depends on the table alone, so a table can carry one such trigger at a time.
    db::exec(db, QStringLiteral("create temp trigger fail_%1 before %2 on main.%1 begin select raise(abort,'injected'); end")
                     .arg(table, kind));
}
void removeFailure(const QSqlDatabase& db, const QString& table)
{
    // The name has to match the one built in injectFailure, and the temp prefix picks the
    // connection's own schema. Removing a trigger that was not created is an error.
    db::exec(db, QStringLiteral("drop trigger temp.fail_%1").arg(table));
}

QStringList found(const QSqlDatabase& db, const SearchQuery& s)
{
    // Collects the first column of each hit, which the callers compare with the record codes. The
    // order of the hits counts too, as the result is compared as a list.
    QStringList out;
    QSqlQuery q = db::exec(db, s.sql, s.args);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

SupplierInput supplier(const QString& code, const QString& name, Money opening = {})
{
    // Everything not set here keeps the default of SupplierInput, and the input as returned adds a
    // new supplier. To modify one, a test sets adding to false and gives the current name in
    // oldName.
    SupplierInput in;
    in.code = code;
    in.name = name;
    in.opening = opening;
    return in;
}

EmployeeInput employee(const QString& code, const QString& name)
{
    // As with supplier(), the result describes an employee to be added until a test sets adding to
    // false and fills oldName.
    EmployeeInput in;
    in.code = code;
    in.name = name;
    return in;
}

} // namespace

// Each test opens an account set of its own, so none depends on rows left by another and they can
// run singly or in any order. The usual pattern is to seed rows, take a dump, call one service and
// compare the dump afterwards. Qt Test calls the slot ending in _data first and then runs its
// partner once per row that it added.
class TstMasterdataServices : public QObject {
    Q_OBJECT
private slots:
    void supplierAddWithOpeningBalance();
    void supplierRefusals();
    void supplierOpeningFollowsOnlyUntilPosted();
    void nextCodes();
    void supplierRenameReachesItsColumns();
    void supplierDeleteChecksEveryUse();
    void supplierWithOnlyItsOpeningCanBeDeleted();
    void employeeNamesUnique();
    void employeeRenameReachesItsColumns();
    void employeeDeleteChecksEveryUse();
    void activeEmployeesByCodeOrAsAdded();
    void warehouseGrantedToEveryOperator();
    void warehouseIdsUnique();
    void warehouseRenameReachesItsColumns();
    void warehouseDeleteChecksEveryUse();
    void settlementRules();
    void settlementRenameReachesItsColumns();
    void settlementDeleteChecksEveryUse();
    void failureMidwayLeavesNoTrace_data();
    void failureMidwayLeavesNoTrace();
    void killedMidSaveLeavesNoTrace();
};

void TstMasterdataServices::supplierAddWithOpeningBalance()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // The spaces around the name are deliberate: the stored name has to come back trimmed, in the
    // supplier row as well as in the opening document.
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral(" 汽车配件 "), Money::fromInt(-500)), kNow).ok());
    QSqlQuery p = db::exec(db, QStringLiteral("select Provide_Name,Provide_NameShort,Provide_Money,Provide_Qcje from ProvideBasic"));
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toString(), QStringLiteral("汽车配件"));
    // The short name holds the initials of the romanised name in capitals: qi che pei jian gives
    // QCPJ. The searches further down rely on it.
    QCOMPARE(p.value(1).toString(), QStringLiteral("QCPJ"));
    QCOMPARE(p.value(2).toDouble(), -500.0);
    // After an add, the current balance and the recorded opening are equal. They drift apart only
    // when postings move the balance, which is what later locks the opening.
    QCOMPARE(p.value(3).toDouble(), -500.0);

    QSqlQuery r = db::exec(db, QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,bz,Sm,dj_zt,"
                                              "W_Name,Settlement from PJ_RK"));
    QVERIFY(r.next());
    // The number is FK followed by the save time down to the second, here 2026-12-14 10:00:00.
    QCOMPARE(r.value(0).toString(), QStringLiteral("FK20261214100000"));
    QCOMPARE(r.value(1).toString(), QStringLiteral("2026-12-14 10:00:00"));
    QCOMPARE(r.value(2).toString(), QStringLiteral("00001"));
    QCOMPARE(r.value(3).toString(), QStringLiteral("汽车配件"));
    QCOMPARE(r.value(4).toDouble(), 0.0);
    // The sign of the opening selects the column and the amount is stored positive: -500 goes to
    // SF_je as 500 with YF_je at 0, while the +300 saved below goes to YF_je with SF_je at 0.
    QCOMPARE(r.value(5).toDouble(), 500.0);
    // Outstanding = YF - SF - YH - yfk = the opening amount.
    QCOMPARE(r.value(4).toDouble() - r.value(5).toDouble() - r.value(6).toDouble() - r.value(7).toDouble(), -500.0);
    QCOMPARE(r.value(8).toString(), QStringLiteral("期初建账"));
    QCOMPARE(r.value(9).toString(), QStringLiteral("期初建账"));
    QCOMPARE(r.value(10).toInt(), 3);
    QCOMPARE(r.value(11).toString(), QString(""));
    // One opening document for one supplier, so no second row may follow.
    QVERIFY(!r.next());

    // Opening 0 writes no opening document; a debt is payable.
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00002"), QStringLiteral("机油"), Money()), kNow).ok());
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00003"), QStringLiteral("滤清器"), Money::fromInt(300)), kNow.addSecs(1)).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK where Provide_id='00002'")), 0);
    QCOMPARE(value(db, QStringLiteral("select YF_je from PJ_RK where Provide_id='00003'")).toDouble(), 300.0);
    QCOMPARE(value(db, QStringLiteral("select SF_je from PJ_RK where Provide_id='00003'")).toDouble(), 0.0);
    // Two opening documents in the same second get two numbers.
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00004"), QStringLiteral("轮胎"), Money::fromInt(20)), kNow.addSecs(1)).ok());
    // Supplier 00003 already took FK20261214100001 at kNow plus one second. The opening of 00004,
    // saved with the same time, has to move on to the next free second and becomes
    // FK20261214100002.
    QCOMPARE(value(db, QStringLiteral("select id from PJ_RK where Provide_id='00004'")).toString(),
             QStringLiteral("FK") + kNow.addSecs(2).toString(QStringLiteral("yyyyMMddhhmmss")));
    QCOMPARE(value(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id='00004'")).toDouble(), 20.0);

    // Search by short name, code, name and telephone, case ignored; stopped ones on request.
    QCOMPARE(found(db, supplierSearch(QStringLiteral("qcpj"), false)), QStringList{QStringLiteral("00001")});
    QCOMPARE(found(db, supplierSearch(QStringLiteral("配件"), false)), QStringList{QStringLiteral("00001")});
    QCOMPARE(found(db, supplierSearch(QStringLiteral("0003"), false)), QStringList{QStringLiteral("00003")});
    // A percent sign typed by the user is matched as plain text and not as a wildcard. No supplier
    // has one in its data, so nothing is found, whereas the empty text below matches all four.
    QCOMPARE(found(db, supplierSearch(QStringLiteral("%"), false)), QStringList{});
    QCOMPARE(found(db, supplierSearch(QString(), false)).size(), 4);
    // Modifies the existing 00002: the opening stays 0 as before, and only the stop mark and the
    // telephone are new.
    SupplierInput stop = supplier(QStringLiteral("00002"), QStringLiteral("机油"));
    stop.adding = false;
    stop.oldName = QStringLiteral("机油");
    stop.stopped = true;
    stop.tel = QStringLiteral("555-0101");
    QVERIFY(saveSupplier(db, stop, kNow).ok());
    // The text jy would match the short name JY of 机油, so the empty result comes from the stop
    // mark alone. The next search includes stopped suppliers and finds the same record through a
    // fragment of 555-0101.
    QCOMPARE(found(db, supplierSearch(QStringLiteral("jy"), false)), QStringList{});
    QCOMPARE(found(db, supplierSearch(QStringLiteral("5-01"), true)), QStringList{QStringLiteral("00002")});
}

void TstMasterdataServices::supplierRefusals()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    SupplierInput first = supplier(QStringLiteral("00001"), QStringLiteral("一号"));
    first.isDefault = true;
    QVERIFY(saveSupplier(db, first, kNow).ok());
    // Taken once the default supplier exists, so it is the state that each refusal below has to
    // preserve.
    const Dump before = dump(db);

    // The opening of 100 is there on purpose: a refusal that came too late would leave a supplier
    // row or an opening document, and the dump comparison would show it.
    SupplierInput secondDefault = supplier(QStringLiteral("00002"), QStringLiteral("二号"), Money::fromInt(100));
    secondDefault.isDefault = true;
    const struct {
        SupplierInput in;
        Problem problem;
        const char16_t* message;
    } cases[] = {
        {supplier(QStringLiteral("  "), QStringLiteral("二号")), Problem::EmptyCode, u"供货商编号不能为空，请重新输入！"},
        {supplier(QStringLiteral("00002"), QStringLiteral(" ")), Problem::EmptyName, u"供货商名称不能为空，请重新输入！"},
        {supplier(QStringLiteral(" 00001 "), QStringLiteral("二号"), Money::fromInt(5)), Problem::DuplicateCode,
         u"该供货商编号已经存在，请重新输入！"},
        {secondDefault, Problem::SecondDefault, u"默认供货商已经存在，请重新输入！"},
    };
    // The problem code and the message are both checked, since the duplicate-code case also shows
    // that " 00001 " is trimmed before it is compared with the stored 00001.
    for (const auto& c : cases) {
        const Outcome o = saveSupplier(db, c.in, kNow);
        QCOMPARE(o.problem, c.problem);
        QCOMPARE(o.message, QString::fromUtf16(c.message));
    }
    // One comparison after the loop covers all four refusals: had any of them written something,
    // the dump would differ.
    QCOMPARE(dump(db), before);

    // Modify: a second supplier may not take the mark; the default one may be re-saved.
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00002"), QStringLiteral("二号")), kNow).ok());
    SupplierInput two = supplier(QStringLiteral("00002"), QStringLiteral("二号"));
    two.adding = false;
    two.oldName = QStringLiteral("二号");
    two.isDefault = true;
    QCOMPARE(saveSupplier(db, two, kNow).problem, Problem::SecondDefault);
    // The check for an existing default must not count the supplier being saved, or the default
    // one could not be saved again with its mark. Once it gives the mark up, the second supplier
    // is accepted, and the final count shows one holder.
    first.adding = false;
    first.oldName = QStringLiteral("一号");
    QVERIFY(saveSupplier(db, first, kNow).ok());
    first.isDefault = false;
    QVERIFY(saveSupplier(db, first, kNow).ok());
    QVERIFY(saveSupplier(db, two, kNow).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic where mr<>0")), 1);
}

void TstMasterdataServices::supplierOpeningFollowsOnlyUntilPosted()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral("一号")), kNow).ok());
    // With an opening of 0 and no postings the opening may still be changed, although no opening
    // document exists yet.
    QVERIFY(supplierOpeningEditable(db, QStringLiteral("00001")));

    // Modify from 0 to -80 writes the opening row; then to 120 turns it into a payable.
    SupplierInput m = supplier(QStringLiteral("00001"), QStringLiteral("一号"), Money::fromInt(-80));
    m.adding = false;
    m.oldName = QStringLiteral("一号");
    QVERIFY(saveSupplier(db, m, kNow).ok());
    QCOMPARE(value(db, QStringLiteral("select SF_je from PJ_RK where Provide_id='00001'")).toDouble(), 80.0);
    // The sign change reuses the same document: SF_je goes from 80 to 0 and YF_je becomes 120. The
    // save time is five seconds later, so a newly written document would have another number and
    // raise the count to 2.
    m.opening = Money::fromInt(120);
    QVERIFY(saveSupplier(db, m, kNow.addSecs(5)).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 1);
    QCOMPARE(value(db, QStringLiteral("select YF_je from PJ_RK")).toDouble(), 120.0);
    QCOMPARE(value(db, QStringLiteral("select SF_je from PJ_RK")).toDouble(), 0.0);
    QCOMPARE(value(db, QStringLiteral("select Provide_Money from ProvideBasic")).toDouble(), 120.0);

    // A posting moved the balance: the opening stays as it is whatever the input says.
    db::exec(db, QStringLiteral("update ProvideBasic set Provide_Money=Provide_Money+30"));
    // The raw update moved the balance from 120 to 150 and left the recorded opening at 120. From
    // then on the opening is no longer editable.
    QVERIFY(!supplierOpeningEditable(db, QStringLiteral("00001")));
    const Dump before = dump(db);
    m.opening = Money::fromInt(999);
    // The save succeeds and ignores the 999; it is not refused. All other fields are unchanged, so
    // the dump must be identical, including the balance of 150.
    QVERIFY(saveSupplier(db, m, kNow).ok());
    QCOMPARE(dump(db), before);

    // The opening writer refuses to run outside a transaction.
    QVERIFY_THROWS_EXCEPTION(db::DbError, setSupplierOpening(db, QStringLiteral("00001"), QStringLiteral("一号"), Money(), kNow));
}

void TstMasterdataServices::nextCodes()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // An empty table starts the numbering at 1, padded to five digits.
    QCOMPARE(nextSupplierCode(db), QStringLiteral("00001"));
    QCOMPARE(nextEmployeeCode(db), QStringLiteral("00001"));
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id) values('ABC'),('00009')"));
    // ABC is not a number and is passed over; the highest numeric code is 00009, so the next one
    // is 00010 with its padding kept.
    QCOMPARE(nextSupplierCode(db), QStringLiteral("00010"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id) values('x12')"));
    // The digits inside x12 do not count, so the numbering still starts at 00001. The supplier
    // codes above have no influence on it either.
    QCOMPARE(nextEmployeeCode(db), QStringLiteral("00001"));
}

// Supplier and customer "00001" carry the same name: only the supplier's rows follow.
void TstMasterdataServices::supplierRenameReachesItsColumns()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const QString old = QStringLiteral("老厂");
    // The opening of 50 adds a PJ_RK row that carries the supplier's name, so PJ_RK holds two rows
    // to rename once RK1 is seeded.
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), old, Money::fromInt(50)), kNow).ok());
    // Code and name are the same on both sides, so a rename has to tell the rows apart by other
    // means. StockChange, Del_StockChange and TempSheet have Zt: rows with 2 and 3 follow the
    // supplier, those with 4, 5 and 6 stay. Both Del_pj rows have dj_zt 1, which leaves the
    // document id, RK9 against XS9, as the difference.
    execAll(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name) values('00001','老厂');"
        "insert into StockChange(id,Zt,DW_ID,DW_Name) values('RK1',2,'00001','老厂'),('TH1',3,'00001','老厂'),"
        " ('XS1',4,'00001','老厂'),('XT1',5,'00001','老厂'),('WX1',6,'00001','老厂');"
        "insert into PJ_CK(id,C_id,C_Name) values('XS1','00001','老厂');"
        "insert into KhFk(Fk_ID,C_id,C_Name) values('XS1','00001','老厂');"
        "insert into GhsFk(Fk_ID,Provide_id,Provide_Name) values('FK2','00001','老厂');"
        "insert into PJ_RK(id,Provide_id,Provide_Name) values('RK1','00001','老厂');"
        "insert into Del_pj(id,dj_zt,dw_id,dw_Name) values('RK9',1,'00001','老厂'),('XS9',1,'00001','老厂');"
        "insert into Del_StockChange(id,Zt,DW_ID,DW_Name) values('RK9',2,'00001','老厂'),('XS9',4,'00001','老厂');"
        "insert into TempSheet(id,Zt,Provide_id,Provide_Name) values('T2',2,'00001','老厂'),('T3',3,'00001','老厂'),"
        " ('T4',4,'00001','老厂');"
        "insert into T_OpenTempSP(id,Provide_id,Provide_Name) values('RK1','00001','老厂');"
        "insert into Lld(id,DW_ID,DW_Name) values('L1','00001','老厂')"));
    const Dump before = dump(db);

    // Saving without a change must not alter a single cell. That also lets the dump taken before
    // it serve as the baseline for the real rename below.
    SupplierInput same = supplier(QStringLiteral("00001"), old, Money::fromInt(50));
    same.adding = false;
    same.oldName = old;
    QVERIFY(saveSupplier(db, same, kNow).ok());
    QCOMPARE(describe(changedCells(db, before, dump(db))), QStringList{});

    SupplierInput in = same;
    in.name = QStringLiteral("新厂");
    QVERIFY(saveSupplier(db, in, kNow).ok());
    // Tables missing from this list must stay as they are: CustomerBasic, PJ_CK and KhFk belong to
    // the customer, and T_OpenTempSP and Lld keep the old name. StockChange counts 2 for RK1 and
    // TH1, TempSheet 2 for T2 and T3.
    const QMap<QString, int> expected{
        {QStringLiteral("ProvideBasic.Provide_Name"), 1}, {QStringLiteral("ProvideBasic.Provide_NameShort"), 1},
        {QStringLiteral("Del_pj.dw_Name"), 1},            {QStringLiteral("Del_StockChange.DW_Name"), 1},
        {QStringLiteral("GhsFk.Provide_Name"), 1},        {QStringLiteral("PJ_RK.Provide_Name"), 2}, // RK1 and the opening row
        {QStringLiteral("StockChange.DW_Name"), 2},       {QStringLiteral("TempSheet.Provide_Name"), 2},
    };
    QCOMPARE(describe(changedCells(db, before, dump(db))), describe(expected));
    QCOMPARE(value(db, QStringLiteral("select Provide_NameShort from ProvideBasic")).toString(), QStringLiteral("XC"));
    // The changed-cell count of 1 for Del_pj does not say which row moved; this check settles that
    // the customer's XS9 kept its name.
    QCOMPARE(value(db, QStringLiteral("select dw_Name from Del_pj where id='XS9'")).toString(), old);
}

void TstMasterdataServices::supplierDeleteChecksEveryUse()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral("甲")), kNow).ok());
    // StockChange appears twice because rows with Zt 2 and with Zt 3 must each hold the supplier
    // by themselves. The first field is the text expected in usedBy.
    const struct {
        const char* use;
        const char* seed;
    } uses[] = {
        {"StockChange.DW_ID", "insert into StockChange(id,Zt,DW_ID) values('RK1',2,'00001')"},
        {"StockChange.DW_ID", "insert into StockChange(id,Zt,DW_ID) values('TH1',3,'00001')"},
        {"PJ_RK.Provide_id", "insert into PJ_RK(id,Provide_id) values('FK1','00001')"},
        {"GhsFk.Provide_id", "insert into GhsFk(Fk_ID,Provide_id) values('FK1','00001')"},
    };
    for (const auto& u : uses) {
        db::exec(db, QString::fromUtf8(u.seed));
        const Outcome o = deleteSupplier(db, QStringLiteral("00001"));
        QCOMPARE(o.problem, Problem::InUse);
        QCOMPARE(o.message, QStringLiteral("该供货商已经有往来账务，不能删除！"));
        QCOMPARE(o.usedBy, QString::fromLatin1(u.use));
        const QString table = QString::fromLatin1(u.use).section(u'.', 0, 0);
        // Emptying the table leaves the next case with a single use, so usedBy can name only the
        // one under test. The supplier was added with opening 0, so clearing PJ_RK takes no
        // opening document of its own away.
        db::exec(db, QStringLiteral("delete from %1").arg(table));
    }
    // A customer's sale under the same code does not hold the supplier.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,DW_ID) values('XS1',4,'00001')"));
    QVERIFY(deleteSupplier(db, QStringLiteral("00001")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic")), 0);
}

// The opening row the editor writes does not hold the supplier and goes with it; any other
// supplier document still does.
void TstMasterdataServices::supplierWithOnlyItsOpeningCanBeDeleted()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral("甲"), Money::fromInt(-500)), kNow).ok());
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00002"), QStringLiteral("乙"), Money::fromInt(300)), kNow.addSecs(1)).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 2);
    // A customer's opening row of the same code is not the supplier's.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,C_id,Sm) values('SK1','00001','期初建账')"));

    // This payment looks much like an opening document: an FK number and dj_zt 3. Its Sm is 付款 and
    // not 期初建账, and that is enough to make it hold the supplier.
    db::exec(db, QStringLiteral("insert into PJ_RK(id,Provide_id,Sm,dj_zt) values('FK20261214110000','00002','付款',3)"));
    const Outcome held = deleteSupplier(db, QStringLiteral("00002"));
    QCOMPARE(held.problem, Problem::InUse);
    QCOMPARE(held.usedBy, QStringLiteral("PJ_RK.Provide_id"));
    // The refused delete must not have removed the opening document on the way: the opening and
    // the payment are both still there.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK where Provide_id='00002'")), 2);

    QVERIFY(deleteSupplier(db, QStringLiteral("00001")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic where Provide_id='00001'")), 0);
    // The opening document is removed together with its supplier. The checks after it confirm that
    // the documents of 00002 and the customer's PJ_CK row, which shares code 00001 and the opening
    // text, are untouched.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK where Provide_id='00001'")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK where Provide_id='00002'")), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK")), 1);
}

void TstMasterdataServices::employeeNamesUnique()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    EmployeeInput zs = employee(QStringLiteral("00001"), QStringLiteral("张三"));
    zs.section = QStringLiteral("维修部");
    zs.repair = true;
    zs.group = QStringLiteral("一组");
    QVERIFY(saveEmployee(db, zs).ok());
    QVERIFY(saveEmployee(db, employee(QStringLiteral("00002"), QStringLiteral("李四"))).ok());
    QCOMPARE(value(db, QStringLiteral("select Personnel_NameShort from PersonnelBasic where Personnel_id='00001'")).toString(),
             QStringLiteral("ZS"));
    QCOMPARE(value(db, QStringLiteral("select Personnel_Group from PersonnelBasic where Personnel_id='00001'")).toString(),
             QStringLiteral("一组"));

    // The code 00003 is free, so the name alone causes the refusal, and its spaces show that
    // trimming comes before the comparison. Names must be unique because business rows store an
    // employee by name and not by code.
    const Outcome dupName = saveEmployee(db, employee(QStringLiteral("00003"), QStringLiteral(" 张三 ")));
    QCOMPARE(dupName.problem, Problem::DuplicateName);
    QCOMPARE(dupName.message, QStringLiteral("该员工姓名已经存在，请重新输入！"));
    // Here it is the other way round: 王五 is a new name, so the taken code 00002 is the only reason
    // to refuse.
    QCOMPARE(saveEmployee(db, employee(QStringLiteral("00002"), QStringLiteral("王五"))).problem, Problem::DuplicateCode);
    QCOMPARE(saveEmployee(db, employee(QString(), QStringLiteral("王五"))).problem, Problem::EmptyCode);
    QCOMPARE(saveEmployee(db, employee(QStringLiteral("00003"), QString())).problem, Problem::EmptyName);
    // Uniqueness holds for a rename too: employee 00002 cannot take the name that 00001 already
    // has.
    EmployeeInput rename = employee(QStringLiteral("00002"), QStringLiteral("张三"));
    rename.adding = false;
    rename.oldName = QStringLiteral("李四");
    QCOMPARE(saveEmployee(db, rename).problem, Problem::DuplicateName);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PersonnelBasic")), 2);

    QCOMPARE(found(db, employeeSearch(QStringLiteral("zs"), false)), QStringList{QStringLiteral("00001")});
    QCOMPARE(found(db, employeeSearch(QStringLiteral("李"), false)), QStringList{QStringLiteral("00002")});
}

void TstMasterdataServices::employeeRenameReachesItsColumns()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(saveEmployee(db, employee(QStringLiteral("00001"), QStringLiteral("张三"))).ok());
    // Puts the old name into one row of every table that has one of the three columns. Each column
    // that follows the rename then counts 1, and a column wrongly reached appears as an extra line
    // in the comparison.
    seedEveryColumn(db, {QStringLiteral("Personnel_Name"), QStringLiteral("Personnel_Name_wx"), QStringLiteral("C_Personnel_Name")},
                    QStringLiteral("张三"));
    const Dump before = dump(db);
    EmployeeInput in = employee(QStringLiteral("00001"), QStringLiteral("张老三"));
    in.adding = false;
    in.oldName = QStringLiteral("张三");
    QVERIFY(saveEmployee(db, in).ok());
    QMap<QString, int> expected{{QStringLiteral("PersonnelBasic.Personnel_Name"), 1},
                                {QStringLiteral("PersonnelBasic.Personnel_NameShort"), 1}};
    // Pgd and Personnel_Name_wx of TempSheet were seeded as well and are left out on purpose; the
    // two checks at the end confirm that they keep the old name. Adding a column to the rename in
    // the service means adding it here.
    for (const char* c : {"Del_pj.Personnel_Name", "Del_StockChange.Personnel_Name", "Del_StockChange.Personnel_Name_wx",
                          "Fy_Sr_jl.Personnel_Name", "GhsFk.Personnel_Name", "KhFk.Personnel_Name", "PJ_CK.Personnel_Name",
                          "PJ_RK.Personnel_Name", "Quotations.Personnel_Name", "StockChange.Personnel_Name",
                          "StockChange.Personnel_Name_wx", "StockPD.Personnel_Name", "T_Table.Personnel_Name",
                          "TempSheet.Personnel_Name", "Xj_Yh_jl.Personnel_Name", "CustomerBasic.C_Personnel_Name"})
        expected.insert(QString::fromLatin1(c), 1);
    QCOMPARE(describe(changedCells(db, before, dump(db))), describe(expected));
    // Dispatch and parts-issue sheets and draft mechanics keep the old name.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where Personnel_Name='张三' and Personnel_Name_wx='张三'")), 1);
    // The same draft row is split by the rename: its Personnel_Name follows while its
    // Personnel_Name_wx stays.
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet where Personnel_Name_wx='张三'")), 1);
}

void TstMasterdataServices::employeeDeleteChecksEveryUse()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(saveEmployee(db, employee(QStringLiteral("00001"), QStringLiteral("张三"))).ok());
    // Pgd, Lld and wx_fjz hold an employee although the rename leaves them alone, so the list of
    // uses and the list of renamed columns are separate and have to be kept separately.
    const char* uses[] = {"StockChange.Personnel_Name", "StockChange.Personnel_Name_wx", "PJ_RK.Personnel_Name",
                          "PJ_CK.Personnel_Name", "GhsFk.Personnel_Name", "KhFk.Personnel_Name", "Fy_Sr_jl.Personnel_Name",
                          "Xj_Yh_jl.Personnel_Name", "StockPD.Personnel_Name", "Quotations.Personnel_Name",
                          "Pgd.Personnel_Name", "Pgd.Personnel_Name_wx", "Lld.Personnel_Name", "wx_fjz.Personnel_Name"};
    for (const char* u : uses) {
        const QString table = QString::fromLatin1(u).section(u'.', 0, 0);
        const QString column = QString::fromLatin1(u).section(u'.', 1);
        // The row names the employee by text alone, while the delete below gets the code 00001.
        // The service has to go from the code to the name to find the use.
        db::exec(db, QStringLiteral("insert into %1(%2) values('张三')").arg(table, column));
        const Outcome o = deleteEmployee(db, QStringLiteral("00001"));
        QCOMPARE(o.problem, Problem::InUse);
        QCOMPARE(o.message, QStringLiteral("该员工已经发生过业务，不能删除！"));
        QCOMPARE(o.usedBy, QString::fromLatin1(u));
        // Clears the use again, so the next round has exactly one reason to refuse and usedBy can
        // be compared exactly.
        db::exec(db, QStringLiteral("delete from %1").arg(table));
    }
    // Work tables, drafts and customers' sales staff do not hold an employee.
    db::exec(db, QStringLiteral("insert into T_Table(Personnel_Name) values('张三')"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Personnel_Name) values('00001','张三')"));
    QVERIFY(deleteEmployee(db, QStringLiteral("00001")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PersonnelBasic")), 0);
}

void TstMasterdataServices::activeEmployeesByCodeOrAsAdded()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // Added out of code order; a stopped one is never listed, an unset flag counts as active.
    execAll(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values"
                               "('00003','丙',0),('00001','甲',0),('00002','乙',1),('00004','丁',null)"));
    // By code the order is 00001, 00003, 00004, that is 甲, 丙, 丁.
    QCOMPARE(activeEmployeeNames(db), (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("丁")}));
    // In the order added, 00003 comes before 00001, so 丙 leads and 丁 stays last.
    QCOMPARE(activeEmployeeNames(db, EmployeeOrder::AsAdded),
             (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("丁")}));
}

void TstMasterdataServices::warehouseGrantedToEveryOperator()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // Two operators join admin, who comes with the set. The existing grant for another warehouse
    // checks that the query below counts only grants for the new one.
    execAll(db, QStringLiteral("insert into Users(id,U_Name) values('02','小王'),('03','小李');"
                                      "insert into U_Ware(U_Name,w_name) values('小王','旧库')"));
    const WarehouseOutcome o = addWarehouse(db, QStringLiteral(" 新库 "), QTime(9, 30, 5));
    QVERIFY(o.ok());
    // The id is the time of day as hhmmss with leading zeros, so 9:30:05 becomes 093005.
    QCOMPARE(o.id, QStringLiteral("093005"));
    QCOMPARE(value(db, QStringLiteral("select W_Name from WareBasic where id='093005'")).toString(), QStringLiteral("新库"));
    QStringList granted;
    QSqlQuery q = db::exec(db, QStringLiteral("select U_Name from U_Ware where w_name='新库' order by U_Name"));
    while (q.next())
        granted << q.value(0).toString();
    // Every operator gets a grant, including 小王, who already had one for 旧库. The list follows the
    // database's sort order, with Latin letters ahead of the Chinese names.
    QCOMPARE(granted, (QStringList{QStringLiteral("admin"), QStringLiteral("小李"), QStringLiteral("小王")}));

    QCOMPARE(addWarehouse(db, QStringLiteral("新库"), QTime(9, 31)).problem, Problem::DuplicateName);
    QCOMPARE(addWarehouse(db, QStringLiteral("  "), QTime(9, 31)).message, QStringLiteral("仓库名称不能为空！"));
    // Neither refused add left a warehouse behind.
    QCOMPARE(count(db, QStringLiteral("select count(*) from WareBasic")), 1);
}

void TstMasterdataServices::warehouseIdsUnique()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QCOMPARE(addWarehouse(db, QStringLiteral("一库"), QTime(23, 59, 58)).id, QStringLiteral("235958"));
    // 235958 is taken, so the next second is used. The third add finds 235959 taken too and wraps
    // past midnight to 000000, so the search for a free id stays within valid times of day.
    QCOMPARE(addWarehouse(db, QStringLiteral("二库"), QTime(23, 59, 58)).id, QStringLiteral("235959"));
    QCOMPARE(addWarehouse(db, QStringLiteral("三库"), QTime(23, 59, 58)).id, QStringLiteral("000000"));
    QCOMPARE(count(db, QStringLiteral("select count(distinct id) from WareBasic")), 3);
}

void TstMasterdataServices::warehouseRenameReachesItsColumns()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // The id is kept because renaming and deleting address a warehouse by id, while the business
    // rows store its name.
    const QString id = addWarehouse(db, QStringLiteral("总库"), QTime(8, 0)).id;
    QVERIFY(addWarehouse(db, QStringLiteral("分库"), QTime(8, 0)).ok());
    // Both spellings are needed because seedEveryColumn compares names exactly: U_Ware uses w_name
    // and the other tables use W_Name. The name of the second warehouse is not seeded anywhere, so
    // its rows must stay unchanged.
    seedEveryColumn(db, {QStringLiteral("W_Name"), QStringLiteral("w_name")}, QStringLiteral("总库"));
    const Dump before = dump(db);

    QCOMPARE(renameWarehouse(db, id, QStringLiteral("分库")).problem, Problem::DuplicateName);
    QCOMPARE(dump(db), before);
    // Renaming to its own name is accepted (and rewrites the same value).
    QVERIFY(renameWarehouse(db, id, QStringLiteral("总库")).ok());
    QCOMPARE(describe(changedCells(db, before, dump(db))), QStringList{});

    // The new name is given with spaces and has to be stored trimmed, like the name of a new
    // warehouse.
    QVERIFY(renameWarehouse(db, id, QStringLiteral(" 主库 ")).ok());
    QMap<QString, int> expected{{QStringLiteral("WareBasic.W_Name"), 1}};
    // The seeded U_Ware row and admin's grant.
    expected.insert(QStringLiteral("U_Ware.w_name"), 2);
    // Each of these tables holds the one seeded row, so each counts 1. A further table with a
    // W_Name column would be seeded automatically and must be added here if the rename is to reach
    // it.
    for (const char* c : {"StockChange.W_Name", "StockMonth.W_Name", "Stock.W_Name", "CB_Change.W_Name", "Del_pj.W_Name", "Del_StockChange.W_Name",
                          "PJ_CK.W_Name", "PJ_RK.W_Name", "StockPD.W_Name", "TempSheet.W_Name", "Lld.W_Name",
                          "wx_fjz.W_Name", "T_OpenTempSP.W_Name"})
        expected.insert(QString::fromLatin1(c), 1);
    QCOMPARE(describe(changedCells(db, before, dump(db))), describe(expected));
}

void TstMasterdataServices::warehouseDeleteChecksEveryUse()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const QString id = addWarehouse(db, QStringLiteral("总库"), QTime(8, 0)).id;
    // This list is shorter than that of the rename: StockMonth, the Del_ tables, TempSheet and
    // T_OpenTempSP follow a new name but are not among the uses that this test expects to block a
    // delete.
    const char* uses[] = {"Stock.W_Name", "StockChange.W_Name", "PJ_RK.W_Name", "PJ_CK.W_Name", "CB_Change.W_Name",
                          "StockPD.W_Name", "Lld.W_Name", "wx_fjz.W_Name"};
    for (const char* u : uses) {
        const QString table = QString::fromLatin1(u).section(u'.', 0, 0);
        // A stock row of quantity 0 holds the warehouse as well.
        db::exec(db, QStringLiteral("insert into %1(%2) values('总库')").arg(table, QString::fromLatin1(u).section(u'.', 1)));
        const Outcome o = deleteWarehouse(db, id);
        QCOMPARE(o.problem, Problem::InUse);
        QCOMPARE(o.message, QStringLiteral("该仓库已经在使用，不能删除！"));
        QCOMPARE(o.usedBy, QString::fromLatin1(u));
        // Empties the table so that the next round tests its own use alone.
        db::exec(db, QStringLiteral("delete from %1").arg(table));
    }
    QVERIFY(deleteWarehouse(db, id).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from WareBasic")), 0);
    // The grant made for admin when the warehouse was added is removed with it. A leftover grant
    // would apply again to a later warehouse of the same name.
    QCOMPARE(count(db, QStringLiteral("select count(*) from U_Ware where w_name='总库'")), 0);
}

void TstMasterdataServices::settlementRules()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // A payment method has no id: its name is the key that the modify and delete calls use, and it
    // is stored without the surrounding spaces.
    QVERIFY(addSettlement(db, QStringLiteral(" 现金 "), Money::fromInt(100)).ok());
    QVERIFY(addSettlement(db, QStringLiteral("银行"), Money()).ok());
    QCOMPARE(addSettlement(db, QStringLiteral("现金"), Money()).message, QStringLiteral("该付款方式已经存在，请重新输入！"));
    QCOMPARE(addSettlement(db, QString(), Money()).message, QStringLiteral("付款方式不能为空！"));
    // Taking the name of another method is refused; keeping its own name, as in the next call, is
    // not a duplicate.
    QCOMPARE(modifySettlement(db, QStringLiteral("现金"), QStringLiteral("银行"), Money()).problem, Problem::DuplicateName);

    // Own name: only the amount, while nothing names the method.
    QVERIFY(modifySettlement(db, QStringLiteral("现金"), QStringLiteral("现金"), Money::fromInt(150)).ok());
    QCOMPARE(value(db, QStringLiteral("select S_Money from Settlement where Settlement='现金'")).toDouble(), 150.0);

    // Once a cash movement names it, the amount is fixed; a rename still goes through.
    db::exec(db, QStringLiteral("insert into Xj_Yh_jl(mc,je) values('现金',10)"));
    QVERIFY(settlementInUse(db, QStringLiteral("现金")));
    // The name stays the same and only the amount would go from 150 to 200, so the refusal comes
    // from the lock on the amount.
    const Outcome locked = modifySettlement(db, QStringLiteral("现金"), QStringLiteral("现金"), Money::fromInt(200));
    QCOMPARE(locked.problem, Problem::AmountLocked);
    QCOMPARE(value(db, QStringLiteral("select S_Money from Settlement where Settlement='现金'")).toDouble(), 150.0);
    // The amount passed equals the stored 150. The lock concerns a different amount, so the rename
    // goes through while the method is in use, and the cash movement takes the new name.
    QVERIFY(modifySettlement(db, QStringLiteral("现金"), QStringLiteral("现金账户"), Money::fromInt(150)).ok());
    QCOMPARE(value(db, QStringLiteral("select S_Money from Settlement where Settlement='现金账户'")).toDouble(), 150.0);
    QCOMPARE(value(db, QStringLiteral("select mc from Xj_Yh_jl")).toString(), QStringLiteral("现金账户"));
}

void TstMasterdataServices::settlementRenameReachesItsColumns()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(addSettlement(db, QStringLiteral("现金"), Money()).ok());
    // Every Settlement column and every mc column (an expense item may share the text).
    seedEveryColumn(db, {QStringLiteral("Settlement"), QStringLiteral("mc")}, QStringLiteral("现金"));
    const Dump before = dump(db);
    QVERIFY(modifySettlement(db, QStringLiteral("现金"), QStringLiteral("库存现金"), Money()).ok());
    // Settlement is among the tables that seedEveryColumn skips, so the only row there is the one
    // added through the service.
    QMap<QString, int> expected{{QStringLiteral("Settlement.Settlement"), 1}};
    // Of the mc columns only the one in Xj_Yh_jl names a payment method. The seeded Fy_Sr_jl row
    // has the same text in Settlement and in mc, and only its Settlement may change.
    for (const char* c : {"StockChange.Settlement", "Del_pj.Settlement", "Del_StockChange.Settlement", "Fy_Sr_jl.Settlement",
                          "GhsFk.Settlement", "KhFk.Settlement", "PJ_CK.Settlement", "PJ_RK.Settlement", "Xj_Yh_jl.mc"})
        expected.insert(QString::fromLatin1(c), 1);
    QCOMPARE(describe(changedCells(db, before, dump(db))), describe(expected));
}

void TstMasterdataServices::settlementDeleteChecksEveryUse()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(addSettlement(db, QStringLiteral("现金"), Money()).ok());
    // The use in Xj_Yh_jl is found through mc, the others through Settlement. These are the same
    // columns as in the rename test, apart from the two Del_ tables.
    const char* uses[] = {"StockChange.Settlement", "PJ_RK.Settlement", "PJ_CK.Settlement", "GhsFk.Settlement",
                          "KhFk.Settlement", "Fy_Sr_jl.Settlement", "Xj_Yh_jl.mc"};
    for (const char* u : uses) {
        const QString table = QString::fromLatin1(u).section(u'.', 0, 0);
        db::exec(db, QStringLiteral("insert into %1(%2) values('现金')").arg(table, QString::fromLatin1(u).section(u'.', 1)));
        const Outcome o = deleteSettlement(db, QStringLiteral("现金"));
        QCOMPARE(o.problem, Problem::InUse);
        QCOMPARE(o.message, QStringLiteral("该付款方式已经在使用，不能删除！"));
        QCOMPARE(o.usedBy, QString::fromLatin1(u));
        // Leaves no other use behind for the next round, so usedBy is unambiguous.
        db::exec(db, QStringLiteral("delete from %1").arg(table));
    }
    // An expense item that shares the name does not hold the method.
    db::exec(db, QStringLiteral("insert into Fy_Sr_jl(mc) values('现金')"));
    QVERIFY(deleteSettlement(db, QStringLiteral("现金")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from Settlement")), 0);
}

// A write that fails at any table of a save rolls the whole save back.
void TstMasterdataServices::failureMidwayLeavesNoTrace_data()
{
    // The columns say what to do, which table fails and which kind of write fails there. The
    // action text must match a branch in the test exactly; a row without a branch would run
    // nothing and fail because no error was thrown.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("kind");
    // These are all the tables that a supplier rename writes to, so the failure is tried at the
    // first, the last and every step between. A table newly reached by the rename belongs here and
    // in the seeds of the test.
    for (const char* t : {"ProvideBasic", "Del_pj", "Del_StockChange", "GhsFk", "PJ_RK", "StockChange", "TempSheet"})
        QTest::addRow("supplier rename at %s", t) << "supplier rename" << t << "update";
    // The supplier must not remain without its opening document when that second insert fails.
    QTest::newRow("supplier add at PJ_RK") << "supplier add" << "PJ_RK" << "insert";
    QTest::newRow("supplier delete at ProvideBasic") << "supplier delete" << "ProvideBasic" << "delete";
    for (const char* t : {"PersonnelBasic", "Del_pj", "Fy_Sr_jl", "StockChange", "Xj_Yh_jl", "CustomerBasic"})
        QTest::addRow("employee rename at %s", t) << "employee rename" << t << "update";
    for (const char* t : {"WareBasic", "StockChange", "Stock", "TempSheet", "U_Ware", "Lld", "T_OpenTempSP"})
        QTest::addRow("warehouse rename at %s", t) << "warehouse rename" << t << "update";
    QTest::newRow("warehouse add at U_Ware") << "warehouse add" << "U_Ware" << "insert";
    // The warehouse and its grants have to go together or not at all.
    QTest::newRow("warehouse delete at U_Ware") << "warehouse delete" << "U_Ware" << "delete";
    for (const char* t : {"Settlement", "StockChange", "KhFk", "PJ_RK", "Xj_Yh_jl"})
        QTest::addRow("settlement rename at %s", t) << "settlement rename" << t << "update";
}

void TstMasterdataServices::failureMidwayLeavesNoTrace()
{
    QFETCH(QString, action);
    QFETCH(QString, table);
    QFETCH(QString, kind);
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral("甲厂"), Money::fromInt(10)), kNow).ok());
    QVERIFY(saveEmployee(db, employee(QStringLiteral("00001"), QStringLiteral("张三"))).ok());
    const QString wareId = addWarehouse(db, QStringLiteral("总库"), QTime(8, 0)).id;
    QVERIFY(addSettlement(db, QStringLiteral("现金"), Money()).ok());
    // Every table that is made to fail on an update needs a row the rename matches, because the
    // trigger runs per row. Without one the save would succeed and the test would fail at the
    // check for a thrown error. One row often serves several actions, as it names the supplier,
    // the warehouse, the employee and the payment method.
    execAll(db, QStringLiteral(
        "insert into StockChange(id,Zt,DW_ID,DW_Name,W_Name,Personnel_Name,Settlement) values('RK1',2,'00001','甲厂','总库','张三','现金');"
        "insert into PJ_RK(id,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement) values('RK1','00001','甲厂','总库','张三','现金');"
        "insert into Del_pj(id,dw_id,dw_Name,W_Name,Personnel_Name,Settlement) values('RK9','00001','甲厂','总库','张三','现金');"
        "insert into Del_StockChange(id,Zt,DW_ID,DW_Name,W_Name,Personnel_Name,Settlement) values('RK9',2,'00001','甲厂','总库','张三','现金');"
        "insert into GhsFk(Fk_ID,Provide_id,Provide_Name,Personnel_Name,Settlement) values('FK1','00001','甲厂','张三','现金');"
        "insert into KhFk(Fk_ID,Personnel_Name,Settlement) values('SK1','张三','现金');"
        "insert into TempSheet(id,Zt,Provide_id,Provide_Name,W_Name,Personnel_Name) values('T1',2,'00001','甲厂','总库','张三');"
        "insert into Stock(W_Name,P_ID) values('总库','P1');"
        "insert into Lld(id,W_Name) values('L1','总库');"
        "insert into T_OpenTempSP(id,W_Name) values('RK1','总库');"
        "insert into Fy_Sr_jl(Personnel_Name,Settlement) values('张三','现金');"
        "insert into Xj_Yh_jl(Personnel_Name,mc) values('张三','现金');"
        "insert into CustomerBasic(C_ID,C_Personnel_Name) values('00002','张三')"));
    // Taken after the seeds and before the action, so it is the state to which a failed save must
    // return.
    const Dump before = dump(db);
    injectFailure(db, table, kind);

    bool thrown = false;
    try {
        if (action == QStringLiteral("supplier rename")) {
            // The opening changes from 10 to 20 along with the name, so the rollback has to
            // restore amounts as well as names.
            SupplierInput in = supplier(QStringLiteral("00001"), QStringLiteral("乙厂"), Money::fromInt(20));
            in.adding = false;
            in.oldName = QStringLiteral("甲厂");
            saveSupplier(db, in, kNow);
        } else if (action == QStringLiteral("supplier add")) {
            saveSupplier(db, supplier(QStringLiteral("00002"), QStringLiteral("丙厂"), Money::fromInt(-7)), kNow);
        } else if (action == QStringLiteral("supplier delete")) {
            // Any use still present would make the service refuse the delete before writing, and
            // the trigger would never run. Only the opening document, the one row with an FK
            // number, is kept, since it has to survive the failed delete.
            execAll(db, QStringLiteral("delete from StockChange; delete from GhsFk; delete from PJ_RK where id not like 'FK%'"));
            // The clearing above changed the data, so this branch compares with its own dump and
            // returns before the shared checks.
            const Dump held = dump(db);
            QVERIFY_THROWS_EXCEPTION(db::DbError, deleteSupplier(db, QStringLiteral("00001")));
            removeFailure(db, table);
            QCOMPARE(dump(db), held);
            QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK where Provide_id='00001'")), 1);
            return;
        } else if (action == QStringLiteral("employee rename")) {
            EmployeeInput in = employee(QStringLiteral("00001"), QStringLiteral("张老三"));
            in.adding = false;
            in.oldName = QStringLiteral("张三");
            saveEmployee(db, in);
        } else if (action == QStringLiteral("warehouse rename")) {
            renameWarehouse(db, wareId, QStringLiteral("主库"));
        } else if (action == QStringLiteral("warehouse add")) {
            addWarehouse(db, QStringLiteral("分库"), QTime(9, 0));
        } else if (action == QStringLiteral("warehouse delete")) {
            // Removes the seeded rows that would hold the warehouse, again so that the delete gets
            // as far as the grants. The supplier's opening document goes as well, which does not
            // matter here.
            execAll(db, QStringLiteral("delete from Stock; delete from StockChange; delete from PJ_RK; delete from Lld"));
            const Dump cleared = dump(db);
            QVERIFY_THROWS_EXCEPTION(db::DbError, deleteWarehouse(db, wareId));
            removeFailure(db, table);
            QCOMPARE(dump(db), cleared);
            return;
        } else if (action == QStringLiteral("settlement rename")) {
            modifySettlement(db, QStringLiteral("现金"), QStringLiteral("库存现金"), Money());
        }
    } catch (const db::DbError& e) {
        thrown = true;
        // Makes sure that the error is the planned one. A misspelt column or a violated constraint
        // would also throw and could otherwise pass as success.
        QVERIFY(e.text().contains(QStringLiteral("injected")));
    }
    removeFailure(db, table);
    // A failed write has to reach the caller as an exception. A save that swallowed it and
    // returned an ordinary outcome would fail here.
    QVERIFY(thrown);
    // The dump uses the connection that ran the save, so it would show uncommitted leftovers too.
    // The check after it makes sure that no transaction is left open, which would block or swallow
    // the next save.
    QCOMPARE(dump(db), before);
    QVERIFY(!db::inTransaction(db));
}

// The child writes the marker file and sleeps inside the save until it is killed.
void TstMasterdataServices::killedMidSaveLeavesNoTrace()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const QString marker = set.home.path(QStringLiteral("paused"));
    QProcess child;
    // Runs this same executable again. With the program name the child sees four arguments, which
    // is the count main tests for before it takes the child branch.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--save-and-pause"), apphome::path(schema::kDefaultSetFile), marker});
    // The marker is created from inside the insert of the opening document, so once it exists the
    // save is known to be in the middle of its work. A fixed delay could hit the save too early or
    // too late.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    // A kill gives the child no chance to run destructors or a rollback. Whatever undoes the
    // half-finished save must be SQLite's own recovery from its files.
    child.kill();
    // Waits until the process is really gone, because its locks on the account set are released
    // only then.
    QVERIFY(child.waitForFinished(10000));

    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 0);
    QCOMPARE(value(db, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // Repeats the very save that was interrupted. It can succeed only if neither a lock nor a used
    // code or document number was left behind.
    QVERIFY(saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral("汽车配件"), Money::fromInt(-500)), kNow).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 1);
}

namespace {

// The SQL function is registered without user data, so the path reaches it through this global. It
// points into the argument list of main, which lasts as long as the process.
const char* g_marker = nullptr;

void pauseForever(sqlite3_context* ctx, int, sqlite3_value**)
{
    // An empty file is enough, as the parent only checks that it exists. It is created before the
    // endless wait, and at this point the insert and its transaction are still open.
    QFile f(QString::fromLocal8Bit(g_marker));
    f.open(QIODevice::WriteOnly);
    f.close();
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    sqlite3_result_null(ctx);
}

// Child: adds a supplier with an opening balance and stops for good at the opening document.
int saveAndPause(const QString& setPath, const char* marker)
{
    // Has to be set before the save, because the trigger reads it in the middle of that call.
    g_marker = marker;
    const QSqlDatabase db = db::openSqlite(QStringLiteral("child"), setPath);
    // The driver returns its handle as a QVariant holding a sqlite3 pointer, so data() is the
    // address of that pointer and has to be dereferenced once. The connection must already be
    // open.
    auto* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
    // The function exists on this connection only and takes no arguments, matching the call in the
    // trigger. It must be registered before the save, or the trigger would fail on an unknown
    // function and not pause.
    sqlite3_create_function_v2(handle, "pause_here", 0, SQLITE_UTF8, nullptr, pauseForever, nullptr, nullptr, nullptr);
    // The trigger is temporary, so the parent's connection to the same file never sees it and can
    // insert into PJ_RK normally after the kill.
    db::exec(db, QStringLiteral("create temp trigger pause before insert on main.PJ_RK begin select pause_here(); end"));
    // The opening must not be 0: without an opening document nothing is inserted into PJ_RK, the
    // trigger stays idle and the save would simply complete.
    saveSupplier(db, supplier(QStringLiteral("00001"), QStringLiteral("汽车配件"), Money::fromInt(-500)), kNow);
    // Reached only if the save returned without stopping, so the exit code reports a failure.
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The child is recognised before Qt Test sees the arguments, as it would reject the unknown
    // option. A QCoreApplication is enough for it: the database driver plugin needs an application
    // object but no display.
    if (argc == 4 && qstrcmp(argv[1], "--save-and-pause") == 0) {
        QCoreApplication app(argc, argv);
        return saveAndPause(QString::fromLocal8Bit(argv[2]), argv[3]);
    }
    QApplication app(argc, argv);
    TstMasterdataServices t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_masterdata_services.moc"
