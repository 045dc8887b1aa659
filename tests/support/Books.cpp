#include "support/Books.h"

#include "platform/Db.h"
#include "platform/Money.h"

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

QStringList dumpTables(const QSqlDatabase& db)
{
    QStringList out;
    QStringList tables;
    QSqlQuery t = db::exec(db, QStringLiteral("select name from sqlite_master where type='table' order by name"));
    while (t.next())
        tables << t.value(0).toString();
    t.finish();
    for (const QString& table : tables) {
        QSqlQuery q = db::exec(db, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << table + u':' + cells.join(u'|');
        }
    }
    return out;
}

namespace {

int g_remaining = 0;

void crashFunction(sqlite3_context* context, int, sqlite3_value**)
{
    if (--g_remaining == 0)
        ::kill(::getpid(), SIGKILL);
    sqlite3_result_null(context);
}

} // namespace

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
            const QSqlDatabase db = db::openSqlite(QStringLiteral("crash-child"), file);
            if (!at.table.isEmpty()) {
                sqlite3* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
                g_remaining = at.occurrence;
                sqlite3_create_function(handle, "drevola_crash", 0, SQLITE_UTF8, nullptr, crashFunction, nullptr, nullptr);
                db::exec(db, QStringLiteral("create temp trigger drevola_crash_at after %1 on main.\"%2\" "
                                            "begin select drevola_crash(); end")
                                 .arg(at.event, at.table));
            }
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
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ChildEnd::Finished;
    return ChildEnd::Failed;
}

QStringList checkInvariants(const QSqlDatabase& db)
{
    QStringList breaches;
    // Stock against its movements. Kinds 4, 5 and 6 carry Sl against the direction of stock.
    QSqlQuery q = db::exec(db, QStringLiteral(
        "select s.W_Name, s.P_ID, s.Part_SL, m.moved, m.lastKc, m.n from Stock s left join ("
        "  select W_Name, P_ID, count(*) n,"
        "         sum(case when Zt in (4,5,6) then -Sl else Sl end) moved,"
        "         (select c.KC_sl from StockChange c where c.W_Name=x.W_Name and c.P_ID=x.P_ID and c.wx_zt=0"
        "          order by c.Auto_ID desc limit 1) lastKc"
        "  from StockChange x where wx_zt=0 group by W_Name, P_ID) m"
        " on m.W_Name=s.W_Name and m.P_ID=s.P_ID"));
    while (q.next()) {
        const QString where = q.value(0).toString() + u'/' + q.value(1).toString();
        const Fixed4 onHand = Fixed4::fromVariant(q.value(2));
        const Fixed4 moved = Fixed4::fromVariant(q.value(3));
        if (onHand != moved)
            breaches << QStringLiteral("stock %1: %2 on hand, movements sum to %3").arg(where, onHand.toString(4), moved.toString(4));
        if (q.value(5).toInt() > 0 && Fixed4::fromVariant(q.value(4)) != onHand)
            breaches << QStringLiteral("stock %1: %2 on hand, last KC_sl %3").arg(where, onHand.toString(4), Fixed4::fromVariant(q.value(4)).toString(4));
    }
    q = db::exec(db, QStringLiteral("select distinct W_Name, P_ID from StockChange c where wx_zt=0 and not exists("
                                    "select 1 from Stock s where s.W_Name=c.W_Name and s.P_ID=c.P_ID)"));
    while (q.next())
        breaches << QStringLiteral("stock %1/%2: movements without a stock row").arg(q.value(0).toString(), q.value(1).toString());

    const auto balances = [&](const QString& who, const QString& sql) {
        QSqlQuery b = db::exec(db, sql);
        while (b.next()) {
            const Fixed4 balance = Fixed4::fromVariant(b.value(1));
            Fixed4 documents;
            QSqlQuery d = db::exec(db, b.value(2).toString(), {b.value(0)});
            while (d.next())
                documents += Fixed4::fromVariant(d.value(0)) - Fixed4::fromVariant(d.value(1)) - Fixed4::fromVariant(d.value(2))
                             - Fixed4::fromVariant(d.value(3));
            if (balance != documents)
                breaches << QStringLiteral("%1 %2: balance %3, documents %4").arg(who, b.value(0).toString(), balance.toString(4), documents.toString(4));
        }
    };
    balances(QStringLiteral("supplier"),
             QStringLiteral("select Provide_id, Provide_Money, 'select YF_je,SF_je,YH_je,YFK_JE from PJ_RK where Provide_id=:v0' from ProvideBasic"));
    balances(QStringLiteral("customer"),
             // A customer's prepayment deducted on a sale (YFK_JE) moves from the balance into the
             // document: the balance follows receivable − received − discount alone.
             QStringLiteral("select C_ID, C_Money, 'select YS_je,SS_je,YH_je,0 from PJ_CK where C_id=:v0' from CustomerBasic"));
    return breaches;
}

} // namespace testing
