/*
 * Builds the parameterised SQL behind the part lists and histories, and runs it either on a
 * connection the caller passes in or on a search thread with its own connection. The builders
 * number placeholders by index in the argument list (:v0, :v1 and so on), so a condition and its
 * value have to be added together and in order. SearchRunner holds at most one waiting query: a
 * newer one replaces it and interrupts the running one. A generation number, raised by submit and
 * cancel, decides whether a finished result still reaches the receiver.
 */
#include "docservices/PartSearch.h"

#include "platform/Db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QUrl>
#include <sqlite3.h>

namespace docservices {

namespace {

// Ends before the where clause, which finish() adds. The inner joins drop a stock row whose part
// is missing or whose P_Specifications has no match in Part_Class.
const QString kStockSelect = QStringLiteral(
    "select PartBasic.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,PartBasic.P_Specifications,"
    "Stock.Part_SL,Stock.Part_CB,Part_Class.NoteName as cx,PartBasic.P_Brand,PartBasic.P_Address,"
    "PartBasic.P_PurchasePrice1,PartBasic.P_PurchasePrice2,PartBasic.P_PurchasePrice3,"
    "PartBasic.P_TradePrice1,PartBasic.P_TradePrice2,PartBasic.P_TradePrice3,PartBasic.P_RetailPrice,"
    "PartBasic.Lately_PurchasePrice,PartBasic.P_Import,PartBasic.hjwz "
    "from Stock join PartBasic on PartBasic.P_ID=Stock.P_ID "
    "join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");

// Needs both PartBasic and Part_Class in the from clause of the query it is put into.
const QString kPartColumns = QStringLiteral(
    "PartBasic.P_ID,PartBasic.P_Name,PartBasic.P_NameShort,PartBasic.P_Unit,PartBasic.P_Type,"
    "PartBasic.P_Specifications,PartBasic.P_Brand,PartBasic.P_Address,PartBasic.hjwz,PartBasic.P_Import,"
    "PartBasic.P_PurchasePrice1,PartBasic.P_PurchasePrice2,PartBasic.P_PurchasePrice3,"
    "PartBasic.P_TradePrice1,PartBasic.P_TradePrice2,PartBasic.P_TradePrice3,PartBasic.P_RetailPrice,"
    "PartBasic.P_MinimumPrice,PartBasic.P_P_Number,PartBasic.P_Weight,PartBasic.P_HandBook,"
    "PartBasic.P_BeginPage,PartBasic.P_EndPage,PartBasic.P_StockUp,PartBasic.P_StockDown,PartBasic.P_BZ,"
    "PartBasic.P_StopUse,Part_Class.NoteName as cx,PartBasic.Lately_PurchasePrice");

// Appends the text and model conditions to where, binding their values after q's arguments.
void narrow(SearchQuery& q, QStringList& where, const PartFilter& f)
{
    const QString text = f.text.trimmed();
    if (!text.isEmpty()) {
        const QString pattern = masterdata::containsPattern(text);
        // Numbering continues after the arguments already bound. With one argument present, n is
        // 1: the text takes :v1 to :v3 and a model filter then takes :v4. Without text, the model
        // filter takes :v1 itself.
        const int n = int(q.args.size());
        where << QStringLiteral("(PartBasic.P_ID like :v%1 escape '\\' or PartBasic.P_Name like :v%2 escape '\\'"
                                " or PartBasic.P_NameShort like :v%3 escape '\\')")
                     .arg(n)
                     .arg(n + 1)
                     .arg(n + 2);
        q.args << pattern << pattern << pattern;
    }
    if (!f.models.isEmpty()) {
        // One parameter holding the codes as a JSON array.
        where << QStringLiteral("PartBasic.P_Specifications in (select value from json_each(:v%1))").arg(q.args.size());
        q.args << QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(f.models)).toJson(QJsonDocument::Compact));
    }
}

// Call once, after all conditions are collected, as it writes the where keyword. The prepended
// condition keeps the clause from being empty when there is no filter; a part with a null
// P_StopUse is left out too.
void finish(SearchQuery& q, QStringList where)
{
    where.prepend(QStringLiteral("PartBasic.P_StopUse=0"));
    q.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
}

// The grouped subquery gives one row per part, with the latest date in rq, however many movements
// there are. It uses :v0 for the kind and :v1 for the counterpart, so the filter's placeholders
// start at :v2.
SearchQuery dealtWith(const QString& counterpart, int kind, const PartFilter& filter)
{
    SearchQuery q{QStringLiteral("select %1,h.rq from (select P_ID,max(Date_Time) as rq from StockChange"
                                 " where Zt=:v0 and DW_ID=:v1 group by P_ID) h"
                                 " join PartBasic on PartBasic.P_ID=h.P_ID"
                                 " join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications")
                      .arg(kPartColumns),
                  {kind, counterpart}};
    QStringList where;
    narrow(q, where, filter);
    finish(q, where);
    return q;
}

// amount is pasted into the SQL text, not bound, so pass only fixed expressions. Auto_ID settles
// the order of movements with the same Date_Time.
SearchQuery movements(const QString& partId, int kind, const char* amount)
{
    return {QStringLiteral("select P_ID,Date_Time,W_Name,Dj as dj,Sl as sl,%1 as zje,dzl from StockChange"
                           " where P_ID=:v0 and Zt=:v1 order by Date_Time desc,Auto_ID desc")
                .arg(QLatin1String(amount)),
            {partId, kind}};
}

} // namespace

SearchQuery stockParts(const QString& warehouse, const PartFilter& filter)
{
    SearchQuery q{kStockSelect, {warehouse}};
    // Uses :v0, already taken by the warehouse in q's arguments, so this has to agree with the
    // initial list above.
    QStringList where{QStringLiteral("Stock.W_Name=:v0")};
    narrow(q, where, filter);
    finish(q, where);
    return q;
}

// The left join keeps parts without a matching class, with cx null, unlike the stock list.
SearchQuery catalogueParts(const PartFilter& filter)
{
    SearchQuery q{QStringLiteral("select %1 from PartBasic left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications")
                      .arg(kPartColumns),
                  {}};
    QStringList where;
    narrow(q, where, filter);
    finish(q, where);
    return q;
}

SearchQuery boughtBy(const QString& customerId, const PartFilter& filter) { return dealtWith(customerId, 4, filter); }

SearchQuery deliveredBy(const QString& supplierId, const PartFilter& filter) { return dealtWith(supplierId, 2, filter); }

// Here the rate counts: dj 10, sl 2 and dzl 0.9 give zje 18, while returns and purchases leave dzl
// out of the amount. Zt 5 is included as well, which boughtBy() does not look at.
SearchQuery partSales(const QString& partId)
{
    return {QStringLiteral("select P_ID,Date_Time,W_Name,Dj as dj,Sl as sl,Dj*Sl*dzl as zje,dzl from StockChange"
                           " where P_ID=:v0 and Zt in (:v1,:v2) order by Date_Time desc,Auto_ID desc"),
            {partId, 4, 5}};
}

SearchQuery partReturns(const QString& partId) { return movements(partId, 3, "Dj*Sl"); }

SearchQuery partPurchases(const QString& partId) { return movements(partId, 2, "Dj*Sl"); }

SearchQuery partStockRows(const QString& partId)
{
    return {QStringLiteral("select id,W_Name,P_ID,Part_SL,Part_CB,Part_SL*Part_CB as Part_ZJE from Stock where P_ID=:v0 order by id"),
            {partId}};
}

// Matches on the stored DW_Name, not on an id. Kinds {4, 5} become "in (:v1,:v2)"; an empty list
// becomes "in ()", which SQLite accepts and which matches no row.
SearchQuery customerLines(const QString& customerName, const QList<int>& kinds, bool withRate)
{
    SearchQuery q{QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,StockChange.Date_Time,StockChange.Dj as dj,"
                                 "StockChange.Sl as sl,%1 as zje,StockChange.dzl,StockChange.bz,StockChange.DW_ID as dw_id,"
                                 "PartBasic.P_Type as p_type from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"
                                 " where StockChange.DW_Name=:v0")
                      .arg(withRate ? QStringLiteral("StockChange.Dj*StockChange.Sl*StockChange.dzl")
                                    : QStringLiteral("StockChange.Dj*StockChange.Sl")),
                  {customerName}};
    QStringList marks;
    for (const int k : kinds) {
        // The size is read before the value is appended, so it equals the index the value will
        // get.
        marks << QStringLiteral(":v%1").arg(q.args.size());
        q.args << k;
    }
    q.sql += QStringLiteral(" and StockChange.Zt in (%1) order by StockChange.Date_Time desc,StockChange.Auto_ID desc")
                 .arg(marks.join(u','));
    return q;
}

SearchQuery supplierLines(const QString& supplierName, int kind)
{
    return customerLines(supplierName, {kind}, false);
}

SearchRows readRows(const QSqlDatabase& db, const SearchQuery& q)
{
    SearchRows out;
    QSqlQuery rows = db::exec(db, q.sql, q.args);
    // The column names come from the query's record, not from a row, so an empty result still
    // carries its fields.
    const QSqlRecord rec = rows.record();
    const int cols = rec.count();
    for (int c = 0; c < cols; ++c)
        out.fields << rec.fieldName(c);
    // An interrupt can also end this loop, leaving partial rows; loop() drops them because the
    // generation has moved on or the runner is stopping.
    while (rows.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << rows.value(c);
        out.rows << std::move(row);
    }
    return out;
}

SearchRunner::SearchRunner(const QString& databasePath, QObject* receiver, Done done)
    : m_path(databasePath), m_receiver(receiver), m_done(std::move(done))
{
    // A connection's databaseName is a file: URI.
    if (m_path.startsWith(QLatin1String("file:")))
        m_path = QUrl(m_path).toLocalFile();
    // Started last, since loop() reads m_path straight away.
    m_thread = std::thread([this] { loop(); });
}

// Interrupting the running query keeps the join short; the thread then leaves its loop and closes
// its own connection.
SearchRunner::~SearchRunner()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_pending.reset();
        if (m_busy && m_handle)
            sqlite3_interrupt(static_cast<sqlite3*>(m_handle));
    }
    m_wake.notify_all();
    m_thread.join();
}

// Returns the number the result will carry. If query 1 is running and query 2 waiting, submitting
// query 3 discards 2 without running it and interrupts 1.
quint64 SearchRunner::submit(const SearchQuery& query)
{
    quint64 gen;
    {
        std::lock_guard lock(m_mutex);
        gen = ++m_generation;
        m_pending = std::make_pair(gen, query);
        // An interrupt that arrives before the statement has started has no effect; that query
        // runs to its end and its result is dropped by generation.
        if (m_busy && m_handle)
            sqlite3_interrupt(static_cast<sqlite3*>(m_handle));
    }
    m_wake.notify_all();
    return gen;
}

void SearchRunner::cancel()
{
    std::lock_guard lock(m_mutex);
    // Raising the number without a new query also voids a result already posted but not yet
    // delivered.
    ++m_generation;
    m_pending.reset();
    if (m_busy && m_handle)
        sqlite3_interrupt(static_cast<sqlite3*>(m_handle));
}

quint64 SearchRunner::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void SearchRunner::loop()
{
    // The object's address gives each live runner its own connection name. Qt requires a
    // connection to be used in the thread that created it, so it is opened here and not in the
    // constructor.
    const QString name = QStringLiteral("search-%1").arg(quintptr(this), 0, 16);
    {
        QSqlDatabase db;
        QString openError;
        try {
            db = db::openSqlite(name, m_path);
            std::lock_guard lock(m_mutex);
            m_handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
        } catch (const db::DbError& e) {
            // A failed open doesn't end the thread: the text is kept and reported as the error of
            // later queries.
            openError = e.text();
        }
        for (;;) {
            std::pair<quint64, SearchQuery> job;
            {
                std::unique_lock lock(m_mutex);
                // The predicate catches a query submitted before the wait began, and spurious
                // wake-ups.
                m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
                if (m_stop)
                    break;
                job = std::move(*m_pending);
                m_pending.reset();
                // Set under the same lock that takes the job, so a later submit sees it as running
                // and interrupts it.
                m_busy = true;
            }
            // The query runs without the lock, so submit() and cancel() need not wait for it.
            SearchRows rows;
            QString error = openError;
            if (error.isEmpty()) {
                try {
                    rows = readRows(db, job.second);
                } catch (const db::DbError& e) {
                    error = e.text();
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_busy = false;
                // Also swallows the error an interrupted query reports.
                if (job.first != m_generation || m_stop)
                    continue; // superseded: nobody waits for it
            }
            const quint64 gen = job.first;
            QMetaObject::invokeMethod(
                m_receiver,
                [this, gen, rows = std::move(rows), error] {
                    // Checked again in the receiver's thread, as a newer submit or a cancel may
                    // have come while the call was queued.
                    if (gen == generation())
                        m_done(gen, rows, error);
                },
                Qt::QueuedConnection);
        }
        // Cleared under the lock before the connection closes, so that no interrupt can reach a
        // closed handle.
        std::lock_guard lock(m_mutex);
        m_handle = nullptr;
    }
    // Comes after the inner scope because Qt expects no QSqlDatabase copy to be left when a
    // connection is removed.
    db::closeConnection(name);
}

// Runs on the caller's connection, outside the search thread, so generations play no part. Any
// value other than Sales and Returns gives the purchases.
void partHistory(db::RowSink& into, const QSqlDatabase& db, PartHistory which, const QString& partId)
{
    fill(into, db, which == PartHistory::Sales     ? partSales(partId)
                           : which == PartHistory::Returns ? partReturns(partId)
                                                           : partPurchases(partId));
}

void partStockRows(db::RowSink& into, const QSqlDatabase& db, const QString& partId)
{
    fill(into, db, partStockRows(partId));
}

} // namespace docservices
