#pragma once
// A read-only statement stepped on the connection's own SQLite handle, for the stock reports
// that read every part: values come without QVariant, texts as SQLite's own UTF-8. Parameters
// are :v0, :v1, ... as elsewhere. No widgets.
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3_stmt;

namespace inventory::detail {

class RawRows {
public:
    // Throws db::DbError when the statement cannot be prepared or bound.
    RawRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
    ~RawRows();
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    // The next row; false at the end. Throws db::DbError on an error.
    bool next();
    // The value of column c of the current row; a text's bytes last until next(), NULL gives a null view.
    QByteArrayView utf8(int c) const;
    QString text(int c) const { return QString::fromUtf8(utf8(c)); }
    double real(int c) const;
    qint64 integer(int c) const;

private:
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
};

} // namespace inventory::detail
