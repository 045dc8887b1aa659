// Parts of a background read made alongside it: a statement's rows read ahead on another reader
// equal the statement's own, cell by cell as each accessor gives them; with no reader free, or
// outside a reader, the part is read in place; a failure of a part fails the read; a cancel stops
// the read and its parts; a part dropped untaken stops.
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/SideRead.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Every cell of sql's rows as the accessors named by kinds give them, one line a row.
template <class Rows>
QStringList cellsOf(Rows& r, const char* kinds)
{
    QStringList out;
    while (r.next()) {
        QStringList row;
        for (int c = 0; kinds[c]; ++c) {
            QString cell = r.isNull(c) ? QStringLiteral("N") : QStringLiteral("-");
            switch (kinds[c]) {
            case 'v': {
                const QByteArrayView v = r.view(c);
                cell += v.isNull() ? QStringLiteral("null") : QString::fromUtf8(v.toByteArray().toHex());
                break;
            }
            case 'r':
                cell += QString::number(r.real(c), 'g', 17);
                break;
            default:
                cell += QString::number(r.integer(c));
                break;
            }
            row << cell;
        }
        out << row.join(u'|');
    }
    return out;
}

// Cells of every kind a column holds: texts (empty, NULL, Chinese, one longer than a block of
// kept texts), reals, integers and texts read as numbers, numbers read as texts.
constexpr const char* kSql = "select a,b,c,a,b,c from t order by rowid";
constexpr const char* kKinds = "vriirv";

void fill(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("create table t(a, b, c)"));
    db::exec(db, QStringLiteral("insert into t values ('P001', 1.5, 3), ('', -0.0, null), (null, null, 'x'), "
                                "('长城雨刮', '12.5abc', 2.75), (7, 1e300, 9223372036854775807), "
                                "(x'00ff', 0.1, -3)"));
    db::exec(db, QStringLiteral("insert into t with recursive n(i) as (select 1 union all select i+1 from n where i<9000) "
                                "select 'row'||i, i*0.25, i from n"));
    db::exec(db, QStringLiteral("insert into t values (replace(hex(zeroblob(200000)),'0','长'), 1, 1)"));
}

// A statement that would count for ever.
constexpr const char* kEndless = "with recursive n(i) as (select 1 union all select i+1 from n) select count(*) from n";

// The statement's own cells, read in place.
QStringList statementCells(const QSqlDatabase& db)
{
    db::Statement statement(db, kSql);
    return cellsOf(statement, kKinds);
}

} // namespace

class TestSideReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsAsTheStatement();
    void noReaderFreeReadsInPlace();
    void failedPartFailsTheRead();
    void cancelStopsTheParts();
    void droppedPartStops();
    void cleanup() { grid::ReadScope::holdReaders(false); }
};

void TestSideReads::rowsAsTheStatement()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const QStringList expected = statementCells(db);
    QCOMPARE(expected.size(), 9007); // over rows kept in chunks of several sizes

    // In place: no reader runs this one.
    grid::RowsAhead here(db, kSql, kKinds);
    QVERIFY(!here.alongside());
    QCOMPARE(cellsOf(here, kKinds), expected);

    // Alongside a read, on another reader, while the read runs a statement of its own.
    const auto [alongside, rows, own] = testing::readOnReader<std::tuple<bool, QStringList, QString>>(
        db, [](const QSqlDatabase& reader) {
            grid::RowsAhead ahead(reader, kSql, kKinds);
            const QString count = db::scalar(reader, QStringLiteral("select count(*) from t")).toString();
            return std::tuple{ahead.alongside(), cellsOf(ahead, kKinds), count};
        });
    QVERIFY(alongside);
    QCOMPARE(own, QStringLiteral("9007"));
    QCOMPARE(rows, expected);

    // No rows: none, however often asked.
    grid::RowsAhead none(db, "select a from t where 0", "v");
    QVERIFY(!none.next());
    QVERIFY(!none.next());
}

// Every reader at work: a part is read in place, where it is joined, and its rows are the same.
void TestSideReads::noReaderFreeReadsInPlace()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const QStringList expected = statementCells(db);
    const auto taken = testing::readOnReader<std::vector<std::pair<bool, QStringList>>>(db, [](const QSqlDatabase& reader) {
        // Held, the readers that take a part stay at work until every part is handed out.
        grid::ReadScope::holdReaders(true);
        std::vector<std::unique_ptr<grid::RowsAhead>> parts;
        for (int i = 0; i < 6; ++i)
            parts.push_back(std::make_unique<grid::RowsAhead>(reader, kSql, kKinds));
        grid::ReadScope::holdReaders(false);
        std::vector<std::pair<bool, QStringList>> out;
        for (auto& p : parts)
            out.emplace_back(p->alongside(), cellsOf(*p, kKinds));
        return out;
    });
    int alongside = 0;
    for (const auto& [away, rows] : taken) {
        alongside += away ? 1 : 0;
        QCOMPARE(rows, expected);
    }
    QCOMPARE(alongside, 3); // four readers at most, one of them the read's own
    QVERIFY(!taken.back().first);
}

void TestSideReads::failedPartFailsTheRead()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QString failure;
    try {
        testing::readOnReader<int>(db, [](const QSqlDatabase& reader) {
            grid::RowsAhead ahead(reader, "select x from no_such_table", "v");
            if (!ahead.alongside())
                throw db::DbError(QStringLiteral("not alongside"));
            ahead.next();
            return 0;
        });
    } catch (const db::DbError& e) {
        failure = e.text();
    }
    QVERIFY2(failure.contains(QStringLiteral("no such table")), qPrintable(failure));
    // The readers go on reading.
    QCOMPARE(testing::readOnReader<int>(db, [](const QSqlDatabase& reader) { return db::scalar(reader, QStringLiteral("select 2")).toInt(); }),
             2);
}

// A part that would read for ever stops with the read when it is cancelled; the read is cancelled.
void TestSideReads::cancelStopsTheParts()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    grid::ReadScope scope;
    QTimer::singleShot(50, [&scope] { scope.cancel(); });
    bool cancelled = false;
    try {
        grid::runAway(db, [](const QSqlDatabase& reader) {
            grid::RowsAhead endless(reader, kEndless, "i");
            if (!endless.alongside())
                throw db::DbError(QStringLiteral("not alongside"));
            endless.next();
        });
    } catch (const grid::ReadCancelled&) {
        cancelled = true;
    }
    QVERIFY(cancelled);
}

// A part no one takes (the read went another way) stops when it is dropped: the read does not
// wait for its rows, and the readers go on reading.
void TestSideReads::droppedPartStops()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    QCOMPARE(testing::readOnReader<int>(db, [](const QSqlDatabase& reader) {
                 grid::RowsAhead endless(reader, kEndless, "i");
                 if (!endless.alongside())
                     throw db::DbError(QStringLiteral("not alongside"));
                 return 1;
             }),
             1);
    QCOMPARE(testing::readOnReader<int>(db, [](const QSqlDatabase& reader) {
                 grid::RowsAhead ahead(reader, "select 2", "i");
                 return ahead.next() ? int(ahead.integer(0)) : 0;
             }),
             2);
}

QTEST_MAIN(TestSideReads)
#include "tst_side_reads.moc"
