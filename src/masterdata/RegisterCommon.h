#pragma once
// What the register services share: the refusal value, the next-code rule, search texts and
// the in-use check over the tables that store a master record's name or code.
#include "platform/Db.h"
#include "platform/RowSink.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <optional>

namespace masterdata {

enum class Problem {
    None,
    EmptyCode,
    EmptyName,
    DuplicateCode,
    DuplicateName,
    SecondDefault,
    InUse,
    AmountLocked,
    NotFound,
    EmptyModel,
    NoWarehouse,
    BadNumber,
};

// A refusal: the problem and the text to show under "系统信息". Empty on success.
struct Outcome {
    Problem problem = Problem::None;
    QString message;
    QString usedBy; // InUse: "table.column" that still names the record
    bool ok() const { return problem == Problem::None; }
};

inline Outcome refuse(Problem p, const QString& message, const QString& usedBy = {}) { return {p, message, usedBy}; }

// The first row of sql's result (args bind :v0, :v1, ...) as named values: an editor's record.
// None when there is no row.
std::optional<QSqlRecord> recordOf(const QSqlDatabase& db, const QString& sql, const QVariantList& args);

// The largest numeric value of column over table (0 when empty) plus one, in five digits.
// table and column are names fixed in our code, never operator text.
QString nextCode(const QSqlDatabase& db, const char* table, const char* column);

// A query for a list window: the statement and its arguments for db::exec, and a column of
// codes the list shows as names (fill only).
struct SearchQuery {
    QString sql;
    QVariantList args;
    db::Lookup lookup = {};
};

// A service runs its list into the window's sink, the rows kept as SQLite gives them.
inline void fill(db::RowSink& into, const QSqlDatabase& db, const SearchQuery& q)
{
    into.loadRows(db, db::RowsQuery(q.sql, q.args, q.lookup));
}

// '%text%' for "like ... escape '\'", with %, _ and \ of the text taken literally.
QString containsPattern(const QString& text);

// One place a business row keeps a master record: rows of table whose column equals the value
// (and, when given, that also satisfy extra, a fixed condition of our own).
struct Use {
    const char* table;
    const char* column;
    const char* extra = nullptr;
};

// "table.column" of the first use that names value, or an empty text when none does.
QString firstUse(const QSqlDatabase& db, const QList<Use>& uses, const QVariant& value);

// The category trees whose nodes records name: a part's vehicle model, a customer's type.
enum class CategoryUse { PartModel, CustomerType };
// True while a record still names the node code.
bool categoryInUse(const QSqlDatabase& db, CategoryUse use, const QString& code);

} // namespace masterdata
