#pragma once
// The goods pickers' queries: the parts of one warehouse's stock, the whole catalogue, the parts
// a customer bought or a supplier delivered, and the history lists under them; and a runner that
// executes searches off the UI thread, a newer search superseding the one in flight.
#include "masterdata/RegisterCommon.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace docservices {

using masterdata::SearchQuery;

// What narrows every list of a picker.
struct PartFilter {
    // The search box: parts whose code, name or short name contains it, taken literally.
    // Blank text filters nothing.
    QString text;
    // Part_Class codes (a node and its descendants); empty filters nothing.
    QStringList models;
};

// Parts that are not stopped, have a Stock row in warehouse and a Part_Class row for their
// model, with Part_SL and Part_CB of that row (zero and negative stock listed too).
SearchQuery stockParts(const QString& warehouse, const PartFilter& filter);
// Every part not stopped, with its model name where there is one.
SearchQuery catalogueParts(const PartFilter& filter);
// Parts not stopped that the customer bought (sale lines), with the newest date as rq.
SearchQuery boughtBy(const QString& customerId, const PartFilter& filter);
// Parts not stopped that the supplier delivered (purchase lines), with the newest date as rq.
SearchQuery deliveredBy(const QString& supplierId, const PartFilter& filter);

// One part's movements, newest first: sales and sales returns (zje with the rate), purchase
// returns, purchases.
SearchQuery partSales(const QString& partId);
SearchQuery partReturns(const QString& partId);
SearchQuery partPurchases(const QString& partId);
// One part's stock per warehouse, with its value as Part_ZJE.
SearchQuery partStockRows(const QString& partId);
// The picker's lists of one part: its sales, returns or purchases, and its stock rows.
enum class PartHistory { Sales, Returns, Purchases };
void partHistory(db::RowSink& into, const QSqlDatabase& db, PartHistory which, const QString& partId);
void partStockRows(db::RowSink& into, const QSqlDatabase& db, const QString& partId);

// Document lines of a customer (by name) of the given kinds, newest first; zje with the rate
// when withRate.
SearchQuery customerLines(const QString& customerName, const QList<int>& kinds, bool withRate);
// Document lines of a supplier (by name) of one kind, newest first.
SearchQuery supplierLines(const QString& supplierName, int kind);

// Rows of a finished search.
struct SearchRows {
    QStringList fields;
    QList<QVariantList> rows;
};
SearchRows readRows(const QSqlDatabase& db, const SearchQuery& q);

// Runs searches on a connection of its own, in a thread of its own, on the account-set file
// (a path, or a connection's file: URI).
// submit() interrupts the search in flight and replaces any not yet started: only the newest
// request runs to its end. Results reach done on receiver's thread, with the generation submit
// returned; a failed search reports its error text instead.
class SearchRunner {
public:
    using Done = std::function<void(quint64 generation, const SearchRows& rows, const QString& error)>;
    SearchRunner(const QString& databasePath, QObject* receiver, Done done);
    ~SearchRunner();
    SearchRunner(const SearchRunner&) = delete;
    SearchRunner& operator=(const SearchRunner&) = delete;

    quint64 submit(const SearchQuery& query);
    // Drops the pending request and interrupts the one in flight; their results never arrive.
    void cancel();
    quint64 generation() const;

private:
    void loop();

    QString m_path;
    QObject* m_receiver;
    Done m_done;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::pair<quint64, SearchQuery>> m_pending;
    quint64 m_generation = 0;
    void* m_handle = nullptr; // the worker's sqlite3*, set while its connection is open
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace docservices
