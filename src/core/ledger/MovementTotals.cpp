#include "core/ledger/MovementTotals.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"

#include <QHash>
#include <QSqlQuery>

#include <array>
#include <optional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <cmath>
#include <vector>

namespace ledger {

namespace {

// The key and sums of StockChange rows, grouped by key. %1 is the sign, %2 the condition.
const QString kAggregate = QStringLiteral(
    "select ifnull(P_ID,'') collate nocase,ifnull(W_Name,'') collate nocase,ifnull(substr(Date_Time,1,7),''),ifnull(Zt,0),"
    "%1*count(*),%1*total(Sl),%1*total(abs(Sl)),%1*total(Dj*Sl),%1*total(Dj*abs(Sl)),%1*total(Dj*Sl*dzl),"
    "%1*total(Dj*abs(Sl)*dzl),%1*total(Cb*Sl),%1*total(Cb*abs(Sl)) from StockChange where ifnull(wx_zt,0)<>1 and (%2) "
    "group by 1,2,3,4");

const QString kUpsert = QStringLiteral(
    "insert into StockMonth(P_ID,W_Name,Ym,Zt,n,sl,asl,djsl,djasl,dzlsl,dzlasl,cbsl,cbasl) %1 "
    "on conflict(Ym,W_Name,P_ID,Zt) do update set n=n+excluded.n,sl=sl+excluded.sl,asl=asl+excluded.asl,"
    "djsl=djsl+excluded.djsl,djasl=djasl+excluded.djasl,dzlsl=dzlsl+excluded.dzlsl,dzlasl=dzlasl+excluded.dzlasl,"
    "cbsl=cbsl+excluded.cbsl,cbasl=cbasl+excluded.cbasl");

constexpr int kSums = 8;
struct Totals {
    qint64 n = 0;
    std::array<double, kSums> sums{};
};

QString keyOf(const QSqlQuery& q)
{
    return QStringList{q.value(0).toString().toLower(), q.value(1).toString().toLower(), q.value(2).toString(),
                       q.value(3).toString()}
        .join(u'/');
}

QHash<QString, Totals> read(const QSqlDatabase& db, const QString& sql)
{
    QHash<QString, Totals> out;
    QSqlQuery q = db::exec(db, sql);
    while (q.next()) {
        Totals& t = out[keyOf(q)];
        t.n += q.value(4).toLongLong();
        for (int i = 0; i < kSums; ++i)
            t.sums[i] += q.value(5 + i).toDouble();
    }
    return out;
}

// Statement texts built once per key and kept for the program's life. Connections on other
// threads (the part search's) post too: the lock covers the lookup and the insert only, never
// the building or the SQL, and a text handed out stays put (the map's nodes never move).
class BuiltTexts {
public:
    template <typename Build>
    const QString& get(const QString& key, Build build)
    {
        {
            std::shared_lock lock(m_mutex);
            if (const auto it = m_texts.find(key); it != m_texts.end())
                return it->second;
        }
        QString text = build();
        std::unique_lock lock(m_mutex);
        return m_texts.try_emplace(key, std::move(text)).first->second;
    }

private:
    std::shared_mutex m_mutex;
    std::unordered_map<QString, QString> m_texts;
};

// The upsert for a condition and sign, built once: it runs for every movement row posted.
const QString& upsertFor(const QString& where, int sign)
{
    static BuiltTexts built[2];
    const int s = sign < 0 ? -1 : 1;
    return built[s < 0 ? 1 : 0].get(where, [&] { return kUpsert.arg(kAggregate.arg(s).arg(where)); });
}

// The keys of the StockChange rows matching a condition, built once per condition.
const QString& keysFor(const QString& where)
{
    static BuiltTexts built;
    return built.get(where, [&] {
        return QStringLiteral("select distinct ifnull(substr(Date_Time,1,7),''),ifnull(W_Name,''),"
                              "ifnull(P_ID,''),ifnull(Zt,0) from StockChange where ifnull(wx_zt,0)<>1 and (")
            + where + u')';
    });
}

} // namespace

void addMovementTotals(const QSqlDatabase& db, const QString& where, const QVariantList& args, int sign)
{
    db::requireTransaction(db, "addMovementTotals");
    if (sign >= 0) {
        db::writeCached(db, upsertFor(where, 1), args);
        return;
    }
    // The keys the rows fall under, read before taking them away; each one left without rows is
    // then deleted by its whole key (a search by month alone would walk every key of the month).
    db::Statement& keys = db::cached(db, keysFor(where));
    keys.bindArgs(args);
    std::vector<std::array<QVariant, 4>> touched;
    while (keys.next())
        touched.push_back({keys.value(0), keys.value(1), keys.value(2), keys.value(3)});
    keys.reset();
    db::writeCached(db, upsertFor(where, -1), args);
    if (touched.empty())
        return;
    db::Statement& del = db::cached(
        db, QStringLiteral("delete from StockMonth where Ym=?1 and W_Name=?2 and P_ID=?3 and Zt=?4 and n<=0"));
    for (const auto& key : touched) {
        for (int i = 0; i < 4; ++i)
            del.bind(i + 1, key[i]);
        del.run();
    }
}

void rebuildMovementTotals(const QSqlDatabase& db)
{
    const bool own = !db::inTransaction(db);
    std::optional<db::Transaction> t;
    if (own)
        t.emplace(db);
    db::exec(db, QStringLiteral("delete from StockMonth"));
    db::exec(db, kUpsert.arg(kAggregate.arg(1).arg(QStringLiteral("1"))));
    if (t)
        t->commit();
}

QStringList checkMovementTotals(const QSqlDatabase& db, int limit)
{
    const QHash<QString, Totals> counted = read(db, kAggregate.arg(1).arg(QStringLiteral("1")));
    const QHash<QString, Totals> stored =
        read(db, QStringLiteral("select P_ID,W_Name,Ym,Zt,n,sl,asl,djsl,djasl,dzlsl,dzlasl,cbsl,cbasl from StockMonth"));
    static const char* names[kSums] = {"sl", "asl", "djsl", "djasl", "dzlsl", "dzlasl", "cbsl", "cbasl"};
    QStringList out;
    const auto differ = [&](const QString& key, const Totals& a, const Totals& b) {
        if (a.n != b.n) {
            out << QStringLiteral("%1: n %2/%3").arg(key).arg(a.n).arg(b.n);
            return;
        }
        for (int i = 0; i < kSums; ++i)
            if (std::abs(a.sums[i] - b.sums[i]) >= 0.00005) {
                out << QStringLiteral("%1: %2 %3/%4").arg(key, QLatin1String(names[i])).arg(a.sums[i], 0, 'f', 6).arg(b.sums[i], 0, 'f', 6);
                return;
            }
    };
    for (auto it = counted.cbegin(); it != counted.cend() && out.size() < limit; ++it)
        differ(it.key(), stored.value(it.key()), it.value());
    for (auto it = stored.cbegin(); it != stored.cend() && out.size() < limit; ++it)
        if (!counted.contains(it.key()))
            differ(it.key(), it.value(), Totals{});
    return out;
}

} // namespace ledger
