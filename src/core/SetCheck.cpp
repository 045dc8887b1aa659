/*
 * Decides whether a SQLite file is a usable account set and returns the reason as text, or an
 * empty string when nothing is wrong. fileProblem() opens the file read-only and passes the
 * connection to problem(), which can also be called on a connection already open. The checks go
 * from coarse to fine: integrity, the basic tables, the version, then the columns that this
 * version must have. The order is needed, since the version is read from a table whose presence
 * has just been proved. The reference lists are built on first use and then kept.
 */
#include "core/SetCheck.h"

#include "core/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

namespace schema::text {
extern const char* const kAccountSetColumns;
}

namespace setcheck {

namespace {

struct Statement {
    sqlite3_stmt* st = nullptr;
    // Finalizes on every return path; sqlite3_close() refuses a connection that still has open
    // statements. Finalizing a null statement is harmless.
    ~Statement() { sqlite3_finalize(st); }
};

QString text(sqlite3_stmt* st, int col) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col))); }

QString errText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

// The tables of the current schema in the script's order, with their columns as the script
// writes them: read from the list made at build time.
struct CurrentSchema {
    QStringList order;
    QHash<QString, QStringList> columns;
};

const CurrentSchema& currentSchema()
{
    static const CurrentSchema schema = [] {
        CurrentSchema out;
        const QStringList lines = QString::fromUtf8(schema::text::kAccountSetColumns).split(u'\n', Qt::SkipEmptyParts);
        // One line per table, separated by tabs: a line with Users, id and U_Name gives the table
        // Users with the columns id and U_Name.
        for (const QString& line : lines) {
            QStringList names = line.split(u'\t');
            const QString table = names.takeFirst();
            out.order << table;
            out.columns.insert(table, names);
        }
        return out;
    }();
    return schema;
}

// Tables that every account set has at any version.
const QStringList kAlwaysThere = {
    QStringLiteral("Data_ver"),  QStringLiteral("Users"),         QStringLiteral("UseLog"),        QStringLiteral("Sys_Setup"),
    QStringLiteral("Company"),   QStringLiteral("PartBasic"),     QStringLiteral("Stock"),         QStringLiteral("StockChange"),
    QStringLiteral("PJ_RK"),     QStringLiteral("PJ_CK"),         QStringLiteral("CustomerBasic"), QStringLiteral("ProvideBasic"),
    QStringLiteral("WareBasic"),
};

// Columns of those tables that the upgrade steps add; an older set may lack them.
const QHash<QString, QStringList>& addedByUpgrades()
{
    // Keys and columns are lower-case because problem() lowers both before it looks them up. A
    // column left out here is demanded of older sets as well.
    static const QHash<QString, QStringList> cols = {
        {QStringLiteral("pj_ck"),
         {QStringLiteral("fk_zt"), QStringLiteral("next_by"), QStringLiteral("u_name"), QStringLiteral("yfk_je"), QStringLiteral("pgd_id"),
          QStringLiteral("wxlb"), QStringLiteral("begin_date_time"), QStringLiteral("end_date_time"), QStringLiteral("yl"),
          QStringLiteral("lcs"), QStringLiteral("sxr_tel"), QStringLiteral("gzms"), QStringLiteral("fdjh"), QStringLiteral("cjh")}},
        {QStringLiteral("pj_rk"), {QStringLiteral("fk_zt"), QStringLiteral("u_name"), QStringLiteral("yfk_je")}},
        {QStringLiteral("customerbasic"),
         {QStringLiteral("c_jf"), QStringLiteral("c_personnel_name"), QStringLiteral("customer_qcje"), QStringLiteral("pj_zk"),
          QStringLiteral("wx_zk"), QStringLiteral("mr")}},
        {QStringLiteral("providebasic"), {QStringLiteral("provide_qcje"), QStringLiteral("mr")}},
        {QStringLiteral("partbasic"), {QStringLiteral("hjwz")}},
        {QStringLiteral("stockchange"), {QStringLiteral("car_no"), QStringLiteral("dzl")}},
        {QStringLiteral("sys_setup"),
         {QStringLiteral("sms_tx"), QStringLiteral("spid"), QStringLiteral("jfbz_add"), QStringLiteral("jfbz_dec"), QStringLiteral("jfje"),
          QStringLiteral("jfjf")}},
    };
    return cols;
}

QString notASet(const QString& why) { return QStringLiteral("不是有效的账套数据库（") + why + QStringLiteral("）"); }

} // namespace

// The connection stays the caller's and is not closed here. The first group of checks that fails
// gives the message; the later ones are not run.
QString problem(sqlite3* db, Depth depth)
{
    if (!db)
        return notASet(QStringLiteral("没有连接"));
    if (depth != Depth::Schema) {
        Statement s;
        if (sqlite3_prepare_v2(db, depth == Depth::Full ? "pragma integrity_check" : "pragma quick_check", -1, &s.st, nullptr) != SQLITE_OK)
            return notASet(errText(db));
        QStringList problems;
        int rc;
        // Collects at most five messages. Stopping there leaves rc at SQLITE_ROW, so that value is
        // not an error below.
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW && problems.size() < 5)
            problems << text(s.st, 0);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            return notASet(errText(db));
        // An intact file gives exactly one row, ok.
        if (problems != QStringList{QStringLiteral("ok")})
            return QStringLiteral("文件已损坏，完整性检查未通过：") + problems.join(QStringLiteral("；"));
    }

    // The tables the file has; their columns are looked up one by one below.
    QSet<QString> have;
    {
        Statement s;
        if (sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &s.st, nullptr) != SQLITE_OK)
            return notASet(errText(db));
        int rc;
        // SQLite table names ignore case, so they are compared in lower case throughout.
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW)
            have.insert(text(s.st, 0).toLower());
        if (rc != SQLITE_DONE)
            return notASet(errText(db));
    }

    QStringList missingTables;
    for (const QString& t : kAlwaysThere)
        if (!have.contains(t.toLower()))
            missingTables << t;
    if (!missingTables.isEmpty())
        return notASet(QStringLiteral("缺少数据表 ") + missingTables.join(QStringLiteral("、")));

    int version = 0;
    {
        Statement s;
        // max() over an empty table still gives one row, holding NULL; it reads as 0, so such a
        // set is treated as an old one.
        if (sqlite3_prepare_v2(db, "select max(D_VER) from Data_ver", -1, &s.st, nullptr) != SQLITE_OK)
            return notASet(errText(db));
        const int rc = sqlite3_step(s.st);
        if (rc != SQLITE_ROW)
            return notASet(errText(db));
        // Read as 64 bits, so a huge stored number is recognised as too new before anything is
        // narrowed to int.
        const sqlite3_int64 v = sqlite3_column_int64(s.st, 0);
        version = v > schema::kCurrentVersion ? schema::kCurrentVersion + 1 : v < 0 ? 0 : int(v);
        if (v > schema::kCurrentVersion)
            return QStringLiteral("账套的版本（%1）比程序的版本（%2）新，请使用新版本的程序").arg(v).arg(schema::kCurrentVersion);
    }

    // At the current version the whole schema must be there; an older set must have what the
    // upgrade steps do not add (they add the rest at the next login).
    const CurrentSchema& want = currentSchema();
    QStringList missing;
    // With current version 28, a set at 28 is held to every table of the script, while one at 27
    // is held only to the basic tables found above.
    const QStringList tables = version == schema::kCurrentVersion ? want.order : kAlwaysThere;
    for (const QString& table : tables) {
        const QString key = table.toLower();
        if (!have.contains(key)) {
            missing << table;
            continue;
        }
        // For example, a PJ_RK without fk_zt passes at version 27 but is reported at version 28,
        // where the exception list is empty.
        const QStringList added = version == schema::kCurrentVersion ? QStringList() : addedByUpgrades().value(key);
        const QByteArray tableName = table.toUtf8();
        QStringList cols;
        for (const QString& col : want.columns.value(table)) {
            // The call fails for a column that does not exist, so no query on the table itself is
            // needed.
            if (sqlite3_table_column_metadata(db, "main", tableName.constData(), col.toUtf8().constData(), nullptr, nullptr, nullptr,
                                              nullptr, nullptr)
                    != SQLITE_OK
                && !added.contains(col.toLower()))
                cols << col;
        }
        cols.sort();
        for (const QString& col : cols)
            missing << table + u'.' + col;
        // Checked after each table, so the list can run past ten before the loop ends; the message
        // is cut to ten names.
        if (missing.size() > 10)
            break;
    }
    if (!missing.isEmpty())
        return notASet(QStringLiteral("缺少 ") + missing.mid(0, 10).join(QStringLiteral("、")));
    return QString();
}

QByteArray immutableUri(const QString& path)
{
    // Going through QUrl percent-encodes characters such as ? and # in the path, which SQLite
    // would otherwise take for the start of the query or fragment.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // immutable=1 makes SQLite skip locking and change detection, so it suits only a file that
    // nobody writes to meanwhile.
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    return url.toString(QUrl::FullyEncoded).toUtf8();
}

QString fileProblem(const QString& path, Depth depth, bool immutable)
{
    sqlite3* db = nullptr;
    const int rc = immutable ? sqlite3_open_v2(immutableUri(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                             : sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString out;
    if (rc != SQLITE_OK)
        out = QStringLiteral("无法打开文件：") + path + QStringLiteral("（") + errText(db) + QStringLiteral("）");
    else {
        // Waits up to five seconds for a lock held by another connection before a statement
        // reports the file as busy.
        sqlite3_busy_timeout(db, 5000);
        out = problem(db, depth);
    }
    // Needed after a failed open too, since SQLite usually hands back a handle then, from which
    // errText() has just read the message. Closing a null handle does nothing.
    sqlite3_close(db);
    return out;
}

} // namespace setcheck
