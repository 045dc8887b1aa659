#pragma once
// Whether a file is an account set this program can use: an SQLite database that passes its
// integrity check, holds every table and column of the schema at its version, and is no newer
// than the program.
#include <QByteArray>
#include <QString>

struct sqlite3;

namespace setcheck {

enum class Depth {
    Schema, // tables, columns and version only (cheap; used at every connect)
    Quick,  // and pragma quick_check
    Full,   // and pragma integrity_check
};

// Why the open database cannot be used as an account set; empty when it can.
QString problem(sqlite3* db, Depth depth);
// The same for a file, opened read-only (immutable: a private file that nobody writes, read
// without locks or companions). A file that cannot be opened gives its reason.
QString fileProblem(const QString& path, Depth depth, bool immutable = false);
// The URI that opens path read-only and immutable (with SQLITE_OPEN_URI).
QByteArray immutableUri(const QString& path);

} // namespace setcheck
