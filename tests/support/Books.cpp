/*
 * Runs a posting in a child process that can be killed at a chosen row, and checks the books by
 * reckoning stock, balances and points again from the rows behind them. A test typically lets
 * postInChild end, then compares dumpTables or asks checkInvariants about the same file. Before
 * documents are cleared, carriedBy takes what they contributed, Carried::add gathers several such
 * ranges, and checkInvariants adds the sum to what is still live. Both reckonings of balances go
 * through documentsAdded, so they cannot drift apart.
 */
#include "support/Books.h"

#include "platform/Db.h"
#include "platform/Money.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

using money::Fixed4;

// Adds the names that WareBasic lacks and leaves the others alone, so repeated names and repeated
// calls do no harm. The id follows the highest rowid: with 7 it becomes T00008, in an empty table
// T00001.
void warehousesOnRecord(const QSqlDatabase& db, const QStringList& names)
{
    for (const QString& name : names)
        db::exec(db,
                 QStringLiteral("insert into WareBasic(id,W_Name) select printf('T%05d',(select coalesce(max(rowid),0)+1 from "
                                "WareBasic)),:v0 where not exists(select 1 from WareBasic where W_Name=:v0)"),
                 {name});
}

// Gives one line per row, as table:cell|cell, in a fixed order of tables and rows, so two dumps
// can be compared directly to show that nothing changed.
QStringList dumpTables(const QSqlDatabase& db)
{
    QStringList out;
    QStringList tables;
    QSet<QString> keyed; // WITHOUT ROWID tables: read in key order
    QSqlQuery t = db::exec(db, QStringLiteral("select name,sql like '%WITHOUT ROWID%' from sqlite_master where type='table' order by name"));
    while (t.next()) {
        tables << t.value(0).toString();
        if (t.value(1).toBool())
            keyed.insert(t.value(0).toString());
    }
    t.finish();
    for (const QString& table : tables) {
        // Asking for order by rowid would be an SQL error on a WITHOUT ROWID table, hence the two
        // forms.
        QSqlQuery q = db::exec(db, QStringLiteral("select * from \"%1\"%2").arg(table, keyed.contains(table) ? QString() : QStringLiteral(" order by rowid")));
        while (q.next()) {
            QStringList cells;
            // NULL is spelled out because toString() would make it look like an empty text.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << table + u':' + cells.join(u'|');
        }
    }
    return out;
}

namespace {

// Rows still to pass until the kill. It is set in the child after the fork, so the parent's copy
// stays untouched.
int g_remaining = 0;

// Called by the trigger once per affected row. With an occurrence of 3 the first two rows pass and
// the third kills the process. SIGKILL cannot be caught, so no rollback or destructor runs and the
// file stays as a crash leaves it.
void crashFunction(sqlite3_context* context, int, sqlite3_value**)
{
    if (--g_remaining == 0)
        ::kill(::getpid(), SIGKILL);
    sqlite3_result_null(context);
}

} // namespace

// Forks, runs the posting on a connection of the child's own and reports how the child ended.
// Killed means the crash point was reached; Finished means the posting ran through, also when the
// table saw fewer rows than the occurrence asked for. The parent waits, so the file is free for
// checking on return.
ChildEnd postInChild(const QString& path, const CrashPoint& at, const std::function<void(const QSqlDatabase&)>& posting,
                     bool ownTransactions)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return ChildEnd::Failed;
    if (pid == 0) {
        int code = 0;
        try {
            // A connection's databaseName() is a file: URI; openSqlite takes a path.
            const QString file = path.startsWith(QStringLiteral("file:")) ? QUrl(path).toLocalFile() : path;
            // Opened after the fork, because an SQLite connection must not be used across one.
            const QSqlDatabase db = db::openSqlite(QStringLiteral("crash-child"), file);
            // An empty table name means no crash point: the posting simply runs in the child.
            if (!at.table.isEmpty()) {
                sqlite3* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
                g_remaining = at.occurrence;
                sqlite3_create_function(handle, "drevola_crash", 0, SQLITE_UTF8, nullptr, crashFunction, nullptr, nullptr);
                // A temporary trigger belongs to this connection and is not written to the file,
                // so the parent never meets it. SQLite triggers fire per row, so the occurrence
                // counts rows and not statements.
                db::exec(db, QStringLiteral("create temp trigger drevola_crash_at after %1 on main.\"%2\" "
                                            "begin select drevola_crash(); end")
                                 .arg(at.event, at.table));
            }
            // A posting that commits by itself may leave finished steps behind when killed.
            // Otherwise a single transaction encloses it, and a kill before the commit must leave
            // nothing of it.
            if (ownTransactions) {
                posting(db);
            } else {
                db::Transaction tx(db);
                posting(db);
                tx.commit();
            }
        } catch (const db::DbError& e) {
            fprintf(stderr, "child: %s\n", qPrintable(e.text()));
            code = 3;
        } catch (const std::exception& e) {
            fprintf(stderr, "child: %s\n", e.what());
            code = 3;
        }
        ::_exit(code); // no destructors or atexit handlers of the parent's copy
    }
    // The wait is repeated when a signal interrupts it.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // Only SIGKILL counts as the planned crash. Another signal, or the exit code 3 of a caught
    // exception, comes out as Failed.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ChildEnd::Finished;
    return ChildEnd::Failed;
}

namespace {

// The sides' documents as the invariants reckon them; %1 is a further condition on the header.
struct SideSql {
    // Used in the messages and also by documentsAdded to choose which kinds count as posted.
    QString who;
    QString balances; // id, balance
    // Read by position, 0 to 8 in this order, so both sides must deliver the same columns.
    QString documents; // counterpart, kind, due, paid at posting, discount at posting, settled, discount, prepayment, paid on others
    QString archived;  // counterpart, discount given after posting
};

const SideSql& supplierSql()
{
    // The conditions put in for %1 start with "and", which the fixed where part allows for.
    // total() gives 0 where sum() would give NULL for a document that paid nothing on others. The
    // exists test picks a reversed document once, however many stock lines it had.
    static const SideSql s{
        QStringLiteral("supplier"), QStringLiteral("select Provide_id, Provide_Money from ProvideBasic"),
        QStringLiteral("select p.Provide_id, p.dj_zt, p.YF_je, p.SF, p.YH, p.SF_je, p.YH_je, p.YFK_JE,"
                       " (select total(g.Fk_je+g.Yh_je) from GhsFk g where g.Fk_ID=p.id and g.FkTo_ID<>p.id)"
                       " from PJ_RK p where 1=1 %1"),
        QStringLiteral("select d.dw_id, d.YH_je-d.YH from Del_pj d where exists(select 1 from Del_StockChange s where s.id=d.id"
                       " and s.Zt in (2,3)) %1")};
    return s;
}

const SideSql& customerSql()
{
    // The customer side has no prepayment column here; the constant 0 keeps the later position in
    // place.
    static const SideSql s{
        QStringLiteral("customer"), QStringLiteral("select C_ID, C_Money from CustomerBasic"),
        QStringLiteral("select p.C_id, p.Dj_zt, p.YS_je, p.SS, p.YH, p.SS_je, p.YH_je, 0,"
                       " (select total(k.Fk_je+k.Yh_je) from KhFk k where k.Fk_ID=p.id and k.FkTo_ID<>p.id)"
                       " from PJ_CK p where 1=1 %1"),
        QStringLiteral("select d.dw_id, d.YH_je-d.YH from Del_pj d where exists(select 1 from Del_StockChange s where s.id=d.id"
                       " and s.Zt in (4,5,6)) %1")};
    return s;
}

// What each counterpart's documents (and reversed documents) matching the condition added.
QHash<QString, Fixed4> documentsAdded(const QSqlDatabase& db, const SideSql& side, const QString& condition,
                                      const QString& archivedCondition, const QVariantList& args)
{
    QHash<QString, Fixed4> out;
    QSqlQuery d = db::exec(db, side.documents.arg(condition), args);
    while (d.next()) {
        const auto v = [&](int i) { return Fixed4::fromVariant(d.value(i)); };
        const int kind = d.value(1).toInt();
        // Receipts, returns, sales and repair orders: what the posting added. Payments, receipts
        // and openings: their own columns and what they paid on other documents.
        const bool posted = side.who == QStringLiteral("supplier") ? (kind == 1 || kind == 2) : (kind == 1 || kind == 2 || kind == 4);
        // A posted document with 100 due, 30 paid, 5 discount and 10 prepayment adds 100 - 30 - 5
        // - 10 = 55. Its later settlement is not taken from its own columns: a payment with
        // nothing of its own that pays 20 on it adds -20, leaving 35. Counting both would subtract
        // the 20 twice.
        out[d.value(0).toString()] += posted ? v(2) - v(3) - v(4) - v(7) : v(2) - v(5) - v(6) - v(7) - v(8);
    }
    // A reversed document still leaves the discount given after posting: 8 in total with 5 at
    // posting adds 3.
    d = db::exec(db, side.archived.arg(archivedCondition), args);
    while (d.next())
        out[d.value(0).toString()] += Fixed4::fromVariant(d.value(1));
    return out;
}

// Turns Sl into the change of stock: a row of kind 4 with Sl 3 counts as -3, one of kind 1 with Sl
// 3 as 3.
const QString kSigned = QStringLiteral("case when Zt in (4,5,6) then -Sl else Sl end");

} // namespace

// Adds key by key. Stock entries of zero are copied too, since checkInvariants looks at whether a
// key is present and not only at its value.
void Carried::add(const Carried& other)
{
    for (auto it = other.stock.begin(); it != other.stock.end(); ++it)
        stock[it.key()] += it.value();
    for (auto it = other.suppliers.begin(); it != other.suppliers.end(); ++it)
        suppliers[it.key()] += it.value();
    for (auto it = other.customers.begin(); it != other.customers.end(); ++it)
        customers[it.key()] += it.value();
}

// Reckons what the rows of both days and those between contribute to stock and balances. It reads
// live tables, so it has to run before the range is cleared.
Carried carriedBy(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    // The times are compared as text. The tilde sorts after a blank, a T and the digits, so all
    // times of the last day fall below the bound and the next day does not.
    const QVariantList range{from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")) + u'~'};
    Carried c;
    QSqlQuery q = db::exec(db, QStringLiteral("select W_Name, P_ID, sum(%1) from StockChange where wx_zt=0 and Date_Time>=:v0 "
                                              "and Date_Time<:v1 group by W_Name, P_ID").arg(kSigned),
                           range);
    while (q.next())
        c.stock[q.value(0).toString() + u'/' + q.value(1).toString()] += Fixed4::fromVariant(q.value(2));
    // Archived movements of the range go too: their parts' last KC_sl tells nothing any more.
    q = db::exec(db, QStringLiteral("select distinct W_Name, P_ID from Del_StockChange where Date_Time>=:v0 and Date_Time<:v1"), range);
    // Adds nothing to the quantity but creates the key, which switches off the KC_sl comparison
    // for this part.
    while (q.next())
        c.stock[q.value(0).toString() + u'/' + q.value(1).toString()] += Fixed4();
    // The aliases p and d are those of the document and archive queries in SideSql.
    const QString inRange = QStringLiteral("and p.Date_Time>=:v0 and p.Date_Time<:v1");
    const QString archivedInRange = QStringLiteral("and d.Date_Time>=:v0 and d.Date_Time<:v1");
    c.suppliers = documentsAdded(db, supplierSql(), inRange, archivedInRange, range);
    c.customers = documentsAdded(db, customerSql(), inRange, archivedInRange, range);
    return c;
}

// Only reads, and returns one line per disagreement; an empty list means the books agree. Pass an
// empty Carried when nothing was cleared.
QStringList checkInvariants(const QSqlDatabase& db, const Carried& carried)
{
    QStringList breaches;
    // Stock against its live movements. Kinds 4, 5 and 6 carry Sl against the direction of stock.
    QSqlQuery q = db::exec(db, QStringLiteral(
        "select s.W_Name, s.P_ID, s.Part_SL, m.moved, m.lastKc, m.n,"
        "       exists(select 1 from Del_StockChange d where d.W_Name=s.W_Name and d.P_ID=s.P_ID and d.wx_zt=0) from Stock s left join ("
        "  select W_Name, P_ID, count(*) n,"
        "         sum(%1) moved,"
        "         (select c.KC_sl from StockChange c where c.W_Name=x.W_Name and c.P_ID=x.P_ID and c.wx_zt=0"
        "          order by c.Auto_ID desc limit 1) lastKc"
        "  from StockChange x where wx_zt=0 group by W_Name, P_ID) m"
        " on m.W_Name=s.W_Name and m.P_ID=s.P_ID").arg(kSigned));
    while (q.next()) {
        const QString where = q.value(0).toString() + u'/' + q.value(1).toString();
        const Fixed4 onHand = Fixed4::fromVariant(q.value(2));
        // With 7 carried from cleared rows and a live row of kind 4 with Sl 2, the stock must be 7
        // - 2 = 5.
        const Fixed4 moved = Fixed4::fromVariant(q.value(3)) + carried.stock.value(where);
        if (onHand != moved)
            breaches << QStringLiteral("stock %1: %2 on hand, movements sum to %3").arg(where, onHand.toString(4), moved.toString(4));
        // The last KC_sl equals the stock only while the newest movement is still live. It is
        // ignored when no live row exists, when a movement of the part was archived, or when the
        // part was in a cleared range.
        const bool kcTells = q.value(5).toInt() > 0 && !q.value(6).toBool() && !carried.stock.contains(where);
        if (kcTells && Fixed4::fromVariant(q.value(4)) != onHand)
            breaches << QStringLiteral("stock %1: %2 on hand, last KC_sl %3").arg(where, onHand.toString(4), Fixed4::fromVariant(q.value(4)).toString(4));
    }
    // The query above starts from Stock and so cannot see movements whose stock row is absent;
    // this one looks from the other side.
    q = db::exec(db, QStringLiteral("select distinct W_Name, P_ID from StockChange c where wx_zt=0 and not exists("
                                    "select 1 from Stock s where s.W_Name=c.W_Name and s.P_ID=c.P_ID)"));
    while (q.next())
        breaches << QStringLiteral("stock %1/%2: movements without a stock row").arg(q.value(0).toString(), q.value(1).toString());

    const auto balances = [&](const SideSql& side, const QHash<QString, Fixed4>& carriedBalances) {
        // Empty conditions take in all documents still present. Counterparts without documents are
        // missing from the result and count as zero, so their balance must be zero too unless
        // something was carried.
        const QHash<QString, Fixed4> added = documentsAdded(db, side, {}, {}, {});
        QSqlQuery b = db::exec(db, side.balances);
        while (b.next()) {
            const QString id = b.value(0).toString();
            const Fixed4 balance = Fixed4::fromVariant(b.value(1));
            const Fixed4 documents = added.value(id) + carriedBalances.value(id);
            if (balance != documents)
                breaches << QStringLiteral("%1 %2: balance %3, documents %4").arg(side.who, id, balance.toString(4), documents.toString(4));
        }
    };
    balances(supplierSql(), carried.suppliers);
    balances(customerSql(), carried.customers);

    // Points against their ledger, which no clearing touches: the net of the customer's rows.
    q = db::exec(db, QStringLiteral("select c.C_ID, c.C_Jf, j.net from CustomerBasic c left join ("
                                    "select C_ID, total(jf_zj)-total(jf_js) net from jfjl group by C_ID) j on j.C_ID=c.C_ID"));
    while (q.next()) {
        const Fixed4 points = Fixed4::fromVariant(q.value(1));
        const Fixed4 rows = Fixed4::fromVariant(q.value(2));
        if (points != rows)
            breaches << QStringLiteral("points of %1: %2, its rows sum to %3").arg(q.value(0).toString(), points.toString(4), rows.toString(4));
    }
    return breaches;
}

} // namespace testing
