#include "platform/Db.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace db {

namespace {

struct TxState {
    int depth = 0;
    bool failed = false;
};

QHash<QString, TxState>& txStates()
{
    static QHash<QString, TxState> states;
    return states;
}

QString errorText(const QSqlError& e)
{
    QString t = e.driverText();
    const QString d = e.databaseText();
    if (!d.isEmpty() && d != t)
        t = t.isEmpty() ? d : t + QStringLiteral(": ") + d;
    return t.isEmpty() ? e.text() : t;
}

QSqlQuery prepare(const QSqlDatabase& db, const QString& sql)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"), sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()), sql);
    return q;
}

void run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec())
        throw DbError(errorText(q.lastError()), sql);
}

} // namespace

DbError::DbError(const QString& text, const QString& sql)
    : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql)
{
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = prepare(db, sql);
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(QStringLiteral(":v%1").arg(i), args.at(i));
    run(q, sql);
    return q;
}

QSqlQuery execNamed(const QSqlDatabase& db, const QString& sql, const QVariantMap& args)
{
    QSqlQuery q = prepare(db, sql);
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), it.value());
    run(q, sql);
    return q;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = exec(db, sql, args);
    return q.next() ? q.value(0) : QVariant();
}

void execScript(const QSqlDatabase& db, const QString& script)
{
    // Statements end with ';' at the end of a line; comments start with "--".
    QString current;
    const auto lines = script.split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        current += rawLine + u'\n';
        if (line.endsWith(u';')) {
            QSqlQuery q(db);
            if (!q.exec(current))
                throw DbError(errorText(q.lastError()), current);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(current))
            throw DbError(errorText(q.lastError()), current);
    }
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    return scalar(db, QStringLiteral("select count(*) from sqlite_master where type='table' and name=:v0 collate nocase"),
                  {table}).toInt() > 0;
}

QStringList columnNames(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q = exec(db, QStringLiteral("select name from pragma_table_info(:v0)"), {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column)
{
    return columnNames(db, table).contains(column, Qt::CaseInsensitive);
}

QSqlDatabase openSqlite(const QString& connectionName, const QString& path, bool create)
{
    closeConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // A URI with mode=rw keeps SQLite from creating a missing file.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(text);
    }
    try {
        // Reading the schema fails at once on a file that is not a database.
        scalar(db, QStringLiteral("select count(*) from sqlite_master"));
        scalar(db, QStringLiteral("pragma journal_mode=WAL"));
        exec(db, QStringLiteral("pragma synchronous=FULL"));
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

void closeConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    txStates().remove(connectionName);
}

bool inTransaction(const QSqlDatabase& db)
{
    return txStates().value(db.connectionName()).depth > 0;
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db)
{
    TxState& st = txStates()[db.connectionName()];
    if (st.depth > 0) {
        m_joined = true;
        ++st.depth;
        return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw DbError(errorText(q.lastError()), QStringLiteral("BEGIN IMMEDIATE"));
    st.depth = 1;
    st.failed = false;
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    TxState& st = txStates()[m_db.connectionName()];
    if (m_joined) {
        m_done = true;
        --st.depth;
        return;
    }
    if (st.failed) {
        rollback();
        throw DbError(QStringLiteral("事务中的某一步已失败，全部操作已撤销"));
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString text = errorText(q.lastError());
        rollback();
        throw DbError(text, QStringLiteral("COMMIT"));
    }
    m_done = true;
    st.depth = 0;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    TxState& st = txStates()[m_db.connectionName()];
    if (m_joined) {
        --st.depth;
        st.failed = true;
        return;
    }
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
    st.depth = 0;
    st.failed = false;
}

} // namespace db
