// Build tool: runs the account-set script in a database in memory and writes, as C++ source, each
// table it makes (in the order made) with its columns, so that the program knows the schema's
// columns without running the script at start.
//
//   drevola_schema_columns account_set.sql SchemaColumnsText.cpp
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Db {
    sqlite3* h = nullptr;
    ~Db() { sqlite3_close(h); }
};

struct Stmt {
    sqlite3_stmt* h = nullptr;
    ~Stmt() { sqlite3_finalize(h); }
};

// The text as a C++ string literal.
std::string literal(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '\n')
            out += "\\n\"\n    \"";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            (out += '\\') += c;
        else
            out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s script.sql out.cpp\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream script;
    script << in.rdbuf();

    Db db;
    char* error = nullptr;
    if (sqlite3_open_v2(":memory:", &db.h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
        || sqlite3_exec(db.h, script.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error ? error : sqlite3_errmsg(db.h));
        sqlite3_free(error);
        return 1;
    }
    Stmt st;
    if (sqlite3_prepare_v2(db.h,
                           "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                           "where m.type='table' and m.name not like 'sqlite\\_%' escape '\\' order by m.rowid, p.cid",
                           -1, &st.h, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db.h));
        return 1;
    }
    // One line per table: its name, then its columns, separated by tabs.
    std::string text, table;
    int rc;
    while ((rc = sqlite3_step(st.h)) == SQLITE_ROW) {
        const std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st.h, 0));
        const std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st.h, 1));
        if (t != table) {
            if (!table.empty())
                text += '\n';
            text += t;
            table = t;
        }
        (text += '\t') += c;
    }
    if (rc != SQLITE_DONE || text.empty()) {
        std::fprintf(stderr, "%s: no tables (%s)\n", argv[1], sqlite3_errmsg(db.h));
        return 1;
    }
    text += '\n';

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "// Generated from " << "account_set.sql at build time: each table with its columns.\n"
        << "namespace schema::text {\n"
        << "extern const char* const kAccountSetColumns;\n"
        << "const char* const kAccountSetColumns =\n    " << literal(text) << ";\n"
        << "}\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
