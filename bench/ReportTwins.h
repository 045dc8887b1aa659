#pragma once
// The report windows' bare twins: each window's rows read by hand through the sqlite3 C API on a
// read-only handle of its own (statements written here, never the program's), into a plain table
// model. Shared by the benches of the report windows (offscreen, and in the real main window).
#include "BenchSet.h"

#include <QAbstractTableModel>
#include <QDate>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {


// The twins' own read-only handle on the set, its file mapped as the program maps it.
sqlite3* bare()
{
    static sqlite3* h = [] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(benchset::setPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "pragma mmap_size=1073741824; pragma cache_size=-65536;", nullptr, nullptr, nullptr);
        return db;
    }();
    return h;
}

QDate today() { return QDate::currentDate(); }

// ------------------------------------------------------------------------------ the twins

using Value = std::variant<std::monostate, qint64, double, std::string>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// A plain table model over rows read by hand: numbers shown with two decimals.
class BareModel : public QAbstractTableModel {
public:
    void setRows(std::vector<std::string> titles, Rows rows)
    {
        beginResetModel();
        m_titles = std::move(titles);
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_titles.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Value& v = m_rows[std::size_t(index.row())][std::size_t(index.column())];
        if (const auto* s = std::get_if<std::string>(&v))
            return QString::fromStdString(*s);
        if (const auto* d = std::get_if<double>(&v))
            return QString::number(*d, 'f', 2);
        if (const auto* i = std::get_if<qint64>(&v))
            return QString::number(*i);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromStdString(m_titles[std::size_t(section)]);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    std::vector<std::string> m_titles;
    Rows m_rows;
};

// Every row of st (bound already), each value as its column's own type; st is reset.
Rows readRows(sqlite3_stmt* st)
{
    const int cols = sqlite3_column_count(st);
    Rows rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row& row = rows.emplace_back(std::size_t(cols));
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row[std::size_t(c)] = qint64(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: row[std::size_t(c)] = sqlite3_column_double(st, c); break;
            case SQLITE_NULL: break;
            default:
                row[std::size_t(c)] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                  std::size_t(sqlite3_column_bytes(st, c)));
            }
        }
    }
    sqlite3_reset(st);
    return rows;
}

std::vector<std::string> titlesOf(sqlite3_stmt* st)
{
    std::vector<std::string> out;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        out.emplace_back(sqlite3_column_name(st, c));
    return out;
}

sqlite3_stmt* statement(const char* sql)
{
    static std::map<std::string, sqlite3_stmt*> kept;
    sqlite3_stmt*& st = kept[sql];
    if (!st && sqlite3_prepare_v2(bare(), sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sql, sqlite3_errmsg(bare()));
        std::exit(1);
    }
    return st;
}

struct Twin {
    std::vector<std::string> titles;
    Rows rows;
};

// The rows of sql (?1 and ?2: the widest range when it has them).
Twin rowsOf(const char* sql)
{
    sqlite3_stmt* st = statement(sql);
    if (sqlite3_bind_parameter_count(st) >= 2)
        benchset::bindRange(st, QDate(2000, 1, 1), today());
    return {titlesOf(st), readRows(st)};
}

// ------------------------------------------------------------------------------ the twins' reads

// Per supplier and part the purchases of the range beside the part's sales in it and its stock, in
// one statement (the twin up to the window's read in memory; kept for comparison).
[[maybe_unused]] Twin supplierSalesOneStatementBare()
{
    return rowsOf("select b.DW_ID,b.DW_Name,b.P_ID,p.P_Name,p.P_Unit,p.P_Type,b.jhsl,b.jhzje,ifnull(s.xssl,0),"
                  "ifnull(s.xszje,0),ifnull(s.xscb,0),ifnull(s.xszje-s.xscb,0),ifnull(k.kcsl,0),ifnull(k.kczje,0) "
                  "from (select DW_ID,DW_Name,P_ID,sum(Sl) jhsl,sum(Sl*Dj) jhzje from StockChange "
                  "where Zt in (2,3) and Date_Time>=?1 and Date_Time<?2 group by DW_ID,DW_Name,P_ID) b "
                  "join PartBasic p on p.P_ID=b.P_ID "
                  "left join (select P_ID,sum(Sl) xssl,sum(Sl*Dj) xszje,sum(Sl*Cb) xscb from StockChange "
                  "where Zt in (4,5) and Date_Time>=?1 and Date_Time<?2 group by P_ID) s on s.P_ID=b.P_ID "
                  "left join (select P_ID,sum(Part_SL) kcsl,sum(Part_SL*Part_CB) kczje from Stock group by P_ID) k "
                  "on k.P_ID=b.P_ID order by b.DW_ID,b.P_ID");
}

// A code lower-cased (ASCII), as the twins find parts by code.
std::string lower(const unsigned char* t, int n)
{
    std::string s(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")), std::size_t(n));
    for (char& c : s)
        c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return s;
}

// Column c's text, empty for NULL.
std::string text(sqlite3_stmt* st, int c)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return t ? std::string(t, std::size_t(sqlite3_column_bytes(st, c))) : std::string();
}

// The same rows the way the window reads them: the purchase lines grouped in memory, the parts,
// the range's sales and the stock per part each read once and found by code (lower-cased).
Twin supplierSalesBare()
{
    struct Group {
        std::string pid, dwid, dwname, id, name, code;
        double sl = 0, amount = 0;
    };
    std::vector<Group> lines;
    sqlite3_stmt* st = statement("select DW_ID,DW_Name,P_ID,Sl,Sl*Dj from StockChange where Zt in (2,3) "
                                 "and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW)
        lines.push_back(Group{lower(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2)),
                              lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)),
                              lower(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)), text(st, 0), text(st, 1),
                              text(st, 2), sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)});
    sqlite3_reset(st);
    std::sort(lines.begin(), lines.end(), [](const Group& a, const Group& b) {
        return std::tie(a.dwid, a.pid, a.dwname) < std::tie(b.dwid, b.pid, b.dwname);
    });
    std::vector<Group> groups;
    for (Group& l : lines) {
        if (!groups.empty() && groups.back().dwid == l.dwid && groups.back().pid == l.pid && groups.back().dwname == l.dwname) {
            groups.back().sl += l.sl, groups.back().amount += l.amount;
            continue;
        }
        groups.push_back(std::move(l));
    }
    lines = {};
    struct Part {
        bool found = false;
        std::string name, unit, type;
        double xssl = 0, xszje = 0, xscb = 0, kcsl = 0, kczje = 0;
    };
    std::unordered_map<std::string, Part> parts;
    parts.reserve(groups.size());
    for (const Group& g : groups)
        parts.try_emplace(g.pid);
    st = statement("select P_ID,P_Name,P_Unit,P_Type from PartBasic");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.found = true, it->second.name = text(st, 1), it->second.unit = text(st, 2),
            it->second.type = text(st, 3);
    sqlite3_reset(st);
    st = statement("select P_ID,Sl,Sl*Dj,Sl*Cb from StockChange where Zt in (4,5) and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.xssl += sqlite3_column_double(st, 1), it->second.xszje += sqlite3_column_double(st, 2),
                it->second.xscb += sqlite3_column_double(st, 3);
    sqlite3_reset(st);
    st = statement("select P_ID,sum(Part_SL),sum(Part_SL*Part_CB) from Stock group by P_ID");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.kcsl = sqlite3_column_double(st, 1), it->second.kczje = sqlite3_column_double(st, 2);
    sqlite3_reset(st);
    Twin t;
    t.titles = {"ghsid", "ghsmc", "spid", "spmc", "dw", "gg", "jhsl", "jhzje", "xssl", "xszje", "xscb", "xslr", "kcsl", "kczje"};
    t.rows.reserve(groups.size());
    for (const Group& g : groups) {
        const Part& p = parts[g.pid];
        if (!p.found)
            continue;
        t.rows.push_back(Row{g.id, g.name, g.code, p.name, p.unit, p.type, g.sl, g.amount, p.xssl, p.xszje, p.xscb,
                             p.xszje - p.xscb, p.kcsl, p.kczje});
    }
    return t;
}

// Per stocked part and supplier its newest purchase, unless a sale or repair sale of the part
// falls on that moment (0 days after it), in one statement (the twin up to the window's read in
// memory; kept for comparison).
[[maybe_unused]] Twin unsoldOneStatementBare()
{
    return rowsOf("select b.P_ID,p.P_Name,p.P_Unit,p.P_Type,k.kcsl,b.jhrq,x.xsrq,b.DW_Name,p.P_BZ "
                  "from (select P_ID,DW_Name,max(Date_Time) jhrq from StockChange where Zt=2 group by P_ID,DW_Name) b "
                  "join (select P_ID,sum(Part_SL) kcsl from Stock group by P_ID) k on k.P_ID=b.P_ID "
                  "join PartBasic p on p.P_ID=b.P_ID "
                  "left join (select P_ID,max(Date_Time) xsrq from StockChange where Zt in (4,6) group by P_ID) x "
                  "on x.P_ID=b.P_ID "
                  "where not exists (select 1 from StockChange s where s.P_ID=b.P_ID and s.Date_Time=b.jhrq "
                  "and s.Zt in (4,6)) order by b.P_ID,b.DW_Name");
}

// The same rows the way the window reads them: the stock per part, the parts, the sales and
// repair sales and the purchase lines each read once; the purchase lines grouped in memory by part
// and supplier (lower-cased), parts found by code.
Twin unsoldBare()
{
    struct Part {
        bool found = false;
        double kcsl = 0;
        std::string name, unit, type, remark, xsrq;
        std::vector<std::string> sold;
    };
    std::unordered_map<std::string, Part> parts;
    sqlite3_stmt* st = statement("select P_ID,sum(Part_SL) from Stock group by P_ID");
    while (sqlite3_step(st) == SQLITE_ROW)
        parts[lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))].kcsl = sqlite3_column_double(st, 1);
    sqlite3_reset(st);
    st = statement("select P_ID,P_Name,P_Unit,P_Type,P_BZ from PartBasic");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.found = true, it->second.name = text(st, 1), it->second.unit = text(st, 2),
            it->second.type = text(st, 3), it->second.remark = text(st, 4);
    sqlite3_reset(st);
    st = statement("select P_ID,Date_Time from StockChange where Zt in (4,6)");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end()) {
            std::string when = text(st, 1);
            it->second.xsrq = std::max(it->second.xsrq, when);
            it->second.sold.push_back(std::move(when));
        }
    sqlite3_reset(st);
    for (auto& [code, p] : parts)
        std::sort(p.sold.begin(), p.sold.end());
    struct Line {
        std::string pid, supplier, code, name, when;
    };
    std::vector<Line> lines;
    st = statement("select P_ID,DW_Name,Date_Time from StockChange where Zt=2");
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string pid = lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
        if (auto it = parts.find(pid); it != parts.end() && it->second.found)
            lines.push_back(Line{std::move(pid), lower(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)), text(st, 0),
                                 text(st, 1), text(st, 2)});
    }
    sqlite3_reset(st);
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.pid, a.supplier, b.when) < std::tie(b.pid, b.supplier, a.when); // the newest first
    });
    Twin t;
    t.titles = {"p_id", "p_name", "dw", "gg", "kcsl", "jhrq", "xsrq", "dwname", "bz"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i > 0 && lines[i - 1].pid == l.pid && lines[i - 1].supplier == l.supplier)
            continue;
        const Part& p = parts[l.pid];
        if (std::binary_search(p.sold.begin(), p.sold.end(), l.when))
            continue;
        t.rows.push_back(Row{l.code, p.name, p.unit, p.type, p.kcsl, l.when, p.xsrq, l.name, p.remark});
    }
    return t;
}

// The three rankings of the range's part lines (sales, returns, repair parts) as three grouped
// statements; the parts shown (the twin up to the window's one read of the lines; kept for comparison).
[[maybe_unused]] Twin salesRankingThreeStatementsBare()
{
    const char* kWhere = " where s.Zt in (4,5,6) and s.wx_zt=0 and s.Date_Time>=?1 and s.Date_Time<?2";
    const std::string sums = "sum(s.Sl),sum(s.Dj*s.Sl*s.dzl),sum(s.Sl*s.Cb),sum(s.Dj*s.Sl*s.dzl)-sum(s.Sl*s.Cb)";
    static const std::string parts = "select s.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,''),"
        + sums + " from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c "
        "on c.Child_Num=p.P_Specifications" + kWhere + " group by s.P_ID";
    static const std::string customers = "select ifnull(s.DW_ID,''),ifnull(s.DW_Name,''),"
        + sums + " from StockChange s join PartBasic p on p.P_ID=s.P_ID" + kWhere + " group by 1,2";
    static const std::string handlers = "select ifnull(s.Personnel_Name,''),"
        + sums + " from StockChange s join PartBasic p on p.P_ID=s.P_ID" + kWhere + " group by 1";
    Twin t = rowsOf(parts.c_str());
    benchmark::DoNotOptimize(rowsOf(customers.c_str()).rows.size());
    benchmark::DoNotOptimize(rowsOf(handlers.c_str()).rows.size());
    return t;
}

// A part of the catalogue as the twins show it.
struct CataloguePart {
    bool found = false;
    std::string name, unit, type, note;
};

// The catalogue read once, each part's columns kept where parts holds its lower-cased code.
template <class Map>
void readCatalogue(Map& parts)
{
    sqlite3_stmt* st = statement("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,'') from PartBasic p "
                                 "left join Part_Class c on c.Child_Num=p.P_Specifications");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.part = {true, text(st, 1), text(st, 2), text(st, 3), text(st, 4)};
    sqlite3_reset(st);
}

// The same three rankings the way the window makes them: the range's part lines read once from the
// index that holds them and totalled per part, customer and employee in memory (lower-cased keys),
// the customers' and employees' only over lines of a part on record; the catalogue read once.
Twin salesRankingBare()
{
    struct Totals {
        std::string code;
        CataloguePart part;
        double sl = 0, je = 0, cb = 0;
        bool counted = false;
    };
    struct Line {
        Totals *part, *customer, *handler;
        double sl, je, cb;
    };
    std::unordered_map<std::string, Totals> parts, customers, handlers;
    std::vector<Line> lines;
    sqlite3_stmt* st = statement("select P_ID,DW_ID,DW_Name,Personnel_Name,Sl,Dj*Sl*dzl,Sl*Cb from StockChange "
                                 "indexed by ix_StockChange_part_lines where Zt between 4 and 6 and wx_zt=0 "
                                 "and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW) {
        Line l{nullptr, nullptr, nullptr, sqlite3_column_double(st, 4), sqlite3_column_double(st, 5),
               sqlite3_column_double(st, 6)};
        if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
            Totals& p = parts[lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))];
            if (p.code.empty())
                p.code = text(st, 0);
            p.sl += l.sl, p.je += l.je, p.cb += l.cb;
            l.part = &p;
        }
        l.customer = &customers[lower(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)) + '\0'
                                + lower(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2))];
        l.handler = &handlers[lower(sqlite3_column_text(st, 3), sqlite3_column_bytes(st, 3))];
        lines.push_back(l);
    }
    sqlite3_reset(st);
    readCatalogue(parts);
    for (const Line& l : lines) {
        if (!l.part || !l.part->part.found)
            continue;
        for (Totals* t : {l.customer, l.handler})
            t->sl += l.sl, t->je += l.je, t->cb += l.cb, t->counted = true;
    }
    const auto sorted = [](std::unordered_map<std::string, Totals>& map, bool customer) {
        std::vector<std::pair<const std::string*, Totals*>> out;
        for (auto& [key, t] : map)
            if (customer ? t.counted : t.part.found)
                out.emplace_back(&key, &t);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        return out;
    };
    benchmark::DoNotOptimize(sorted(customers, true).size());
    benchmark::DoNotOptimize(sorted(handlers, true).size());
    Twin t;
    t.titles = {"P_ID", "P_Name", "P_Unit", "P_Type", "NoteName", "sl", "je", "cb", "lr"};
    for (const auto& [key, p] : sorted(parts, false))
        t.rows.push_back(Row{p->code, p->part.name, p->part.unit, p->part.type, p->part.note, p->sl, p->je, p->cb,
                             p->je - p->cb});
    return t;
}

// A number of a row read by hand, whichever type the column gave it.
double numberOf(const Value& v)
{
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<qint64>(&v))
        return double(*i);
    return 0;
}

// Per counterpart the documents' sums (sums); the cash its payments or receipts of the range gave
// to documents since reversed, which they hold as paid (held, read from the reversed documents
// up: code, name, then what it adds to each column named in into); then the first counterpart's
// documents of the range (firstDocuments, ?3 its code), as an accounts window shows them.
Twin accountsBare(const char* sums, const char* held, std::vector<std::size_t> into, const char* firstDocuments)
{
    Twin t = rowsOf(sums);
    std::map<std::pair<std::string, std::string>, Row> holding;
    for (Row& r : rowsOf(held).rows)
        holding.emplace(std::pair{std::get<std::string>(r[0]), std::get<std::string>(r[1])}, std::move(r));
    if (!holding.empty())
        for (Row& r : t.rows) {
            const auto h = holding.find({std::get<std::string>(r[0]), std::get<std::string>(r[1])});
            if (h != holding.end())
                for (std::size_t i = 0; i < into.size(); ++i)
                    r[into[i]] = numberOf(r[into[i]]) + numberOf(h->second[i + 2]);
        }
    if (!t.rows.empty()) {
        sqlite3_stmt* st = statement(firstDocuments);
        benchset::bindRange(st, QDate(2000, 1, 1), today());
        const std::string& id = std::get<std::string>(t.rows.front().front());
        sqlite3_bind_text(st, 3, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(readRows(st).size());
    }
    return t;
}

// Per customer the documents' sums and what they owe; the first customer's documents read too.
Twin customerAccountsBare()
{
    return accountsBare("select c.C_id,c.C_Name,sum(c.YS_je),sum(c.SS_je),sum(c.YH_je),sum(c.YFK_JE),"
                        "sum(max(c.YS_je-c.SS_je-c.YH_je-c.YFK_JE,0)),-sum(min(c.YS_je-c.SS_je-c.YH_je-c.YFK_JE,0)),"
                        "sum(c.YS_je-c.SS_je-c.YH_je) from PJ_CK c join CustomerBasic b on b.C_ID=c.C_id "
                        "where c.Date_Time>=?1 and c.Date_Time<?2 group by c.C_id,c.C_Name order by c.C_id,c.C_Name",
                        // A receipt's share of what it paid on documents since reversed is received and
                        // paid ahead (a receipt never owes itself): its journal rows carry its customer.
                        "select k.C_id,k.C_Name,sum(k.Fk_je),sum(k.Fk_je),-sum(k.Fk_je) from Del_pj d join KhFk k "
                        "on k.FkTo_ID=d.id join CustomerBasic b on b.C_ID=k.C_id where k.Fk_ID<>k.FkTo_ID "
                        "and k.Date_Time>=?1 and k.Date_Time<?2 group by k.C_id,k.C_Name",
                        {3, 7, 8},
                        // A receipt's share looked up by its number.
                        "select id,Date_Time,sm,Personnel_Name,YS_je,SS_je+held,YH_je,YFK_JE,YS_je-SS_je-YH_je-YFK_JE-held,"
                        "HK_Date_Time,bz,Dj_zt from (select c.*,case when c.Dj_zt=3 then (select total(k.Fk_je) from KhFk k "
                        "join Del_pj d on d.id=k.FkTo_ID where k.Fk_ID=c.id and k.FkTo_ID<>c.id) else 0 end held from PJ_CK c "
                        "where c.C_id=?3 and c.Date_Time>=?1 and c.Date_Time<?2) order by Date_Time desc");
}

// Per supplier the receipts' sums; the first supplier's documents read too.
Twin supplierAccountsBare()
{
    return accountsBare("select Provide_id,Provide_Name,sum(YF_je),sum(SF_je),sum(YH_je),sum(YF_je-SF_je-YH_je-YFK_JE) "
                        "from PJ_RK where Provide_Name<>'' and Date_Time>=?1 and Date_Time<?2 "
                        "group by Provide_id,Provide_Name order by Provide_id",
                        "select k.Provide_id,k.Provide_Name,sum(k.Fk_je),-sum(k.Fk_je) from Del_pj d join GhsFk k "
                        "on k.FkTo_ID=d.id where k.Fk_ID<>k.FkTo_ID and k.Provide_Name<>'' and k.Date_Time>=?1 "
                        "and k.Date_Time<?2 group by k.Provide_id,k.Provide_Name",
                        {3, 5},
                        "select id,Date_Time,Sm,Personnel_Name,YF_je,SF_je+held,YH_je,YF_je-SF_je-YH_je-YFK_JE-held,bz from "
                        "(select r.*,case when r.dj_zt=3 then (select total(k.Fk_je) from GhsFk k join Del_pj d on "
                        "d.id=k.FkTo_ID where k.Fk_ID=r.id and k.FkTo_ID<>r.id) else 0 end held from PJ_RK r "
                        "where r.Provide_id=?3 and r.Date_Time>=?1 and r.Date_Time<?2) order by Date_Time desc");
}

// Per part the receipts and returns of the range: quantities, the first kind's average price, the
// amount; by amount, largest first.
Twin purchaseSummaryBare()
{
    return rowsOf("select g.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,''),"
                  "total(case when g.Zt=2 then g.sl end) jhsl,total(case when g.Zt=3 then g.sl end) thsl,"
                  "total(case when g.Zt=2 then g.sl else -g.sl end) zsl,"
                  "ifnull(max(case when g.Zt=2 then g.dj end),max(g.dj)) dj,"
                  "total(case when g.Zt=2 then g.dj*g.sl else -g.dj*g.sl end) zje "
                  "from (select P_ID,Zt,sum(abs(Sl)) sl,sum(Dj*abs(Sl))/nullif(sum(abs(Sl)),0) dj from StockChange "
                  "where Zt in (2,3) and Date_Time>=?1 and Date_Time<?2 group by P_ID,Zt) g "
                  "join PartBasic p on p.P_ID=g.P_ID left join Part_Class c on c.Child_Num=p.P_Specifications "
                  "group by g.P_ID order by zje desc");
}

// The repair orders of the range, newest first.
Twin repairOrdersBare()
{
    return rowsOf("select id,Date_Time,C_Name,W_Name,Personnel_Name,CarNO,CType,lcs,pj_je,wx_je,Other_je,YS_je,SS_je,"
                  "YH_je,YFK_JE,YS_je-SS_je-YH_je-YFK_JE,XS_CB,YS_je-XS_CB-YH_je,Settlement,InvoiceNO,bz from PJ_CK "
                  "where Dj_zt=4 and Date_Time>=?1 and Date_Time<?2 order by Date_Time desc,id desc");
}

// Per part the sales, returns and repair part lines of the range: sold, returned, net, cost,
// profit; by net amount, largest first: one statement (the twin up to the window's one read of the
// lines; kept for comparison).
[[maybe_unused]] Twin salesSummaryOneStatementBare()
{
    return rowsOf("select s.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,''),"
                  "total(case when s.Zt<>5 then s.Sl end),total(case when s.Zt<>5 then s.Sl*s.Dj end),"
                  "-total(case when s.Zt=5 then s.Sl end),-total(case when s.Zt=5 then s.Sl*s.Dj end),"
                  "sum(s.Sl),sum(s.Sl*s.Dj) zje,sum(s.Sl*s.Cb),sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb) "
                  "from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c "
                  "on c.Child_Num=p.P_Specifications where s.Zt in (4,5,6) and s.wx_zt=0 "
                  "and s.Date_Time>=?1 and s.Date_Time<?2 group by s.P_ID order by zje desc");
}

// The same rows the way the window makes them: the range's part lines read once from the index that
// holds them and totalled per part in memory (lower-cased codes), the catalogue read once.
Twin salesSummaryBare()
{
    struct Totals {
        std::string code;
        CataloguePart part;
        double xssl = 0, xsje = 0, thsl = 0, thje = 0, sl = 0, je = 0, cb = 0;
    };
    std::unordered_map<std::string, Totals> parts;
    sqlite3_stmt* st = statement("select P_ID,Zt,Sl,Sl*Dj,Sl*Cb from StockChange indexed by ix_StockChange_part_lines "
                                 "where Zt between 4 and 6 and wx_zt=0 and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL)
            continue;
        Totals& p = parts[lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))];
        if (p.code.empty())
            p.code = text(st, 0);
        const double sl = sqlite3_column_double(st, 2), je = sqlite3_column_double(st, 3);
        if (sqlite3_column_int(st, 1) == 5)
            p.thsl -= sl, p.thje -= je;
        else
            p.xssl += sl, p.xsje += je;
        p.sl += sl, p.je += je, p.cb += sqlite3_column_double(st, 4);
    }
    sqlite3_reset(st);
    readCatalogue(parts);
    std::vector<const Totals*> shown;
    for (const auto& [key, p] : parts)
        if (p.part.found)
            shown.push_back(&p);
    std::sort(shown.begin(), shown.end(), [](const Totals* a, const Totals* b) { return a->je > b->je; });
    Twin t;
    t.titles = {"P_ID", "P_Name", "P_Unit", "P_Type", "NoteName", "xssl", "xsje", "thsl", "thje", "sl", "zje", "cb", "lr"};
    for (const Totals* p : shown)
        t.rows.push_back(Row{p->code, p->part.name, p->part.unit, p->part.type, p->part.note, p->xssl, p->xsje, p->thsl,
                             p->thje, p->sl, p->je, p->cb, p->je - p->cb});
    return t;
}

// Every part with its stock in each warehouse (quantity, cost, cost total, sale price, sale
// total) and the totals, pivoted by hand.
Twin stockDistributionBare()
{
    static std::vector<std::string> wares;
    if (wares.empty())
        wares = benchset::column(bare(), "select distinct W_Name from Stock order by W_Name");
    sqlite3_stmt* st = statement("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_RetailPrice,s.W_Name,s.Part_SL,s.Part_CB "
                                 "from PartBasic p left join Stock s on s.P_ID=p.P_ID order by p.rowid");
    Twin t;
    t.titles = {"P_ID", "P_Name", "P_Unit", "P_Type"};
    for (const std::string& w : wares)
        for (const char* f : {"sl", "cb", "cbzj", "xsj", "xszj"})
            t.titles.push_back(w + f);
    for (const char* f : {"sl", "cbzj", "xszj"})
        t.titles.push_back(f);
    const std::size_t width = t.titles.size();
    std::string last;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (t.rows.empty() || last != code) {
            last = code;
            Row& r = t.rows.emplace_back(width);
            for (int c = 0; c < 4; ++c)
                if (const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                    r[std::size_t(c)] = std::string(v);
        }
        if (sqlite3_column_type(st, 5) == SQLITE_NULL)
            continue;
        Row& r = t.rows.back();
        const std::string w = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
        const std::size_t at = 4 + 5 * std::size_t(std::lower_bound(wares.begin(), wares.end(), w) - wares.begin());
        const double sl = sqlite3_column_double(st, 6), cb = sqlite3_column_double(st, 7), xsj = sqlite3_column_double(st, 4);
        r[at] = sl, r[at + 1] = cb, r[at + 2] = sl * cb, r[at + 3] = xsj, r[at + 4] = sl * xsj;
        const std::size_t sum = width - 3;
        const auto add = [&r](std::size_t i, double v) {
            r[i] = (std::holds_alternative<double>(r[i]) ? std::get<double>(r[i]) : 0.0) + v;
        };
        add(sum, sl), add(sum + 1, sl * cb), add(sum + 2, sl * xsj);
    }
    sqlite3_reset(st);
    return t;
}

// Every document of the range with lines, one row each, its header's figures beside it (a stock
// document one row per kind with its goods value); by date, number, kind. The same rows the way
// the window reads them: the supplier and customer lines' number, date and operator from the
// index of their lines alone, each document's first line kept in memory (by its number
// lower-cased), stock documents grouped by the statement, each side's headers read once and found
// by number, the rows ordered in memory.
Twin businessHistoryBare()
{
    const auto lower = [](const unsigned char* t, int n) {
        std::string s(reinterpret_cast<const char*>(t), std::size_t(n));
        for (char& c : s)
            c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        return s;
    };
    const auto text = [](sqlite3_stmt* st, int c) -> Value {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return t ? Value(std::string(t, std::size_t(sqlite3_column_bytes(st, c)))) : Value();
    };
    struct Doc {
        int side; // 0 supplier, 1 customer, 2 stock
        qint64 line;
        std::string key, date; // number lower-cased, date
        Row row;
    };
    std::vector<Doc> docs;
    const char* lines[] = {"select id,Zt,Date_Time,U_Name,Auto_ID from StockChange where Zt between 2 and 6 and Zt in (2,3) "
                           "and Date_Time>=?1 and Date_Time<?2",
                           "select id,Zt,Date_Time,U_Name,Auto_ID from StockChange where Zt between 2 and 6 and Zt in (4,5,6) "
                           "and Date_Time>=?1 and Date_Time<?2"};
    for (int side = 0; side < 2; ++side) {
        std::unordered_map<std::string, std::size_t> at;
        sqlite3_stmt* st = statement(lines[side]);
        benchset::bindRange(st, QDate(2000, 1, 1), today());
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                continue;
            std::string key = lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
            const qint64 line = sqlite3_column_int64(st, 4);
            const auto [it, added] = at.try_emplace(key, docs.size());
            if (!added && docs[it->second].line < line)
                continue;
            Doc d{side, line, std::move(key), reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                  Row{text(st, 0), qint64(sqlite3_column_int64(st, 1)), text(st, 2), text(st, 3)}};
            if (added)
                docs.push_back(std::move(d));
            else
                docs[it->second] = std::move(d);
        }
        sqlite3_reset(st);
    }
    sqlite3_stmt* st = statement("select id,Zt,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,total(Dj*abs(Sl)) "
                                 "from StockChange where Zt between 7 and 10 and Date_Time>=?1 and Date_Time<?2 group by id,Zt");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double v = sqlite3_column_double(st, 9);
        docs.push_back(Doc{2, 0, lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                           Row{text(st, 0), qint64(sqlite3_column_int64(st, 1)), text(st, 2), text(st, 3), text(st, 4),
                               text(st, 5), text(st, 6), text(st, 7), text(st, 8), v, v, qint64(0), qint64(0), qint64(0)}});
    }
    sqlite3_reset(st);
    // The headers read once each side, found by number.
    const char* headers[] = {"select id,W_Name,Provide_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,YFK_JE,"
                             "YF_je-SF_je-YH_je-YFK_JE from PJ_RK",
                             "select id,W_Name,C_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,YFK_JE,"
                             "YS_je-SS_je-YH_je-YFK_JE from PJ_CK"};
    std::vector<bool> joined(docs.size(), false);
    for (int side = 0; side < 2; ++side) {
        std::unordered_map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < docs.size(); ++i)
            if (docs[i].side == side)
                at.emplace(docs[i].key, i);
        st = statement(headers[side]);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                continue;
            const auto it = at.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)));
            if (it == at.end())
                continue;
            Row& r = docs[it->second].row;
            for (int c = 1; c < 5; ++c)
                r.push_back(text(st, c));
            r.push_back(std::string());
            for (int c = 5; c < 10; ++c)
                r.push_back(sqlite3_column_double(st, c));
            joined[it->second] = true;
        }
        sqlite3_reset(st);
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].side == 2 || joined[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&docs](std::size_t a, std::size_t b) {
        return std::tie(docs[a].date, docs[a].key, std::get<qint64>(docs[a].row[1])) <
               std::tie(docs[b].date, docs[b].key, std::get<qint64>(docs[b].row[1]));
    });
    Twin t;
    t.titles = {"id", "zt", "Date_Time", "U_Name", "W_Name", "DW_Name", "Personnel_Name", "Settlement", "BZ",
                "ys", "ss", "yh_je", "yfk_je", "qkje"};
    t.rows.reserve(order.size());
    for (const std::size_t i : order)
        t.rows.push_back(std::move(docs[i].row));
    return t;
}

// The same rows from one statement: the lines grouped and ordered by the database (the twin
// before the window read each document's first line from the index).
[[maybe_unused]] Twin businessHistoryOneStatementBare()
{
    return rowsOf(
        "with l as (select id,Zt,min(Date_Time) Date_Time,min(U_Name) U_Name,min(W_Name) W_Name,min(DW_Name) DW_Name,"
        "min(Personnel_Name) Personnel_Name,min(Settlement) Settlement,min(bz) bz,total(Dj*abs(Sl)) v from StockChange "
        "where Zt between 2 and 10 and Date_Time>=?1 and Date_Time<?2 group by id,Zt) "
        "select l.id,l.Zt,l.Date_Time,l.U_Name,h.W_Name,h.Provide_Name,h.Personnel_Name,h.Settlement,'',h.YF_je,h.SF_je,"
        "h.YH_je,h.YFK_JE,h.YF_je-h.SF_je-h.YH_je-h.YFK_JE from l join PJ_RK h on h.id=l.id where l.Zt in (2,3) "
        "union all select l.id,l.Zt,l.Date_Time,l.U_Name,h.W_Name,h.C_Name,h.Personnel_Name,h.Settlement,'',h.YS_je,h.SS_je,"
        "h.YH_je,h.YFK_JE,h.YS_je-h.SS_je-h.YH_je-h.YFK_JE from l join PJ_CK h on h.id=l.id where l.Zt in (4,5,6) "
        "union all select id,Zt,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,v,v,0,0,0 from l "
        "where Zt>=7 order by 3,1,2");
}

// Per stocked part: its stock and value now and, per kind, what came in and went out in the
// period (from the monthly totals of every month); the opening worked back.
Twin periodMovementBare()
{
    return rowsOf("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,"
                  "k.qty-total(m.sl) qc,total(case when m.Zt=2 then m.sl end),total(case when m.Zt=2 then m.djsl end),"
                  "total(case when m.Zt=5 then -m.sl end),total(case when m.Zt=5 then -m.djsl end),"
                  "total(case when m.Zt=10 then m.sl end),total(case when m.Zt=10 then m.cbsl end),"
                  "total(case when m.Zt=8 then m.sl end),total(case when m.Zt=8 then m.cbsl end),"
                  "total(case when m.Zt in (4,6) then -m.sl end),total(case when m.Zt in (4,6) then -m.djsl end),"
                  "total(case when m.Zt=3 then -m.sl end),total(case when m.Zt=3 then -m.djsl end),"
                  "total(case when m.Zt=9 then -m.sl end),total(case when m.Zt=9 then -m.cbsl end),"
                  "total(case when m.Zt=7 then -m.sl end),total(case when m.Zt=7 then -m.cbsl end),k.qty,k.amount "
                  "from (select P_ID,sum(Part_SL) qty,sum(Part_SL*Part_CB) amount from Stock group by P_ID) k "
                  "join PartBasic p on p.P_ID=k.P_ID left join StockMonth m on m.P_ID=k.P_ID "
                  "group by k.P_ID order by k.P_ID");
}

// Per customer the sales, returns and repair part lines of the range; by net amount.
Twin customerRankingBare()
{
    return rowsOf("select s.DW_ID,s.DW_Name,total(case when s.Zt<>5 then s.Sl end),total(case when s.Zt<>5 then s.Sl*s.Dj end),"
                  "-total(case when s.Zt=5 then s.Sl end),-total(case when s.Zt=5 then s.Sl*s.Dj end),sum(s.Sl),"
                  "sum(s.Sl*s.Dj) zje,sum(s.Sl*s.Cb),sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb) from StockChange s "
                  "join PartBasic p on p.P_ID=s.P_ID join CustomerBasic c on c.C_ID=s.DW_ID "
                  "where s.Zt in (4,5,6) and s.wx_zt=0 and s.Date_Time>=?1 and s.Date_Time<?2 "
                  "group by s.DW_ID,s.DW_Name order by zje desc");
}

// The receipt lines of the range with their parts: the ten columns the list shows (the window
// reads no more).
Twin priceAnalysisBare()
{
    return rowsOf("select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,p.P_Name,p.P_Unit,s.Dj,s.Sl,s.Dj*s.Sl from StockChange s "
                  "join PartBasic p on p.P_ID=s.P_ID where s.Zt=2 and s.Date_Time>=?1 and s.Date_Time<?2");
}

// Per part with movements in or out or a stock row: net in, net sold (the monthly totals), stock,
// and sold over in as a ratio.
Twin slowPartsBare()
{
    return rowsOf("select p.P_ID,p.P_Name,p.P_Unit,ifnull(m.i,0),ifnull(m.o,0),ifnull(k.qty,0),"
                  "case when ifnull(m.i,0)=0 then 0 else m.o*100/m.i end "
                  "from PartBasic p left join (select P_ID,total(case when Zt<=3 then sl end) i,"
                  "total(case when Zt>=4 then sl end) o from StockMonth where Zt between 1 and 6 group by P_ID) m "
                  "on m.P_ID=p.P_ID left join (select P_ID,sum(Part_SL) qty from Stock group by P_ID) k on k.P_ID=p.P_ID "
                  "where m.P_ID is not null or k.P_ID is not null");
}

// The sales and sales returns of the range, newest first, and the first one's lines.
Twin salesQueryBare()
{
    Twin t = rowsOf("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,XS_CB,YS_je,SS_je,YH_je,YFK_JE,"
                    "YS_je-SS_je-YH_je-YFK_JE,Personnel_Name,Settlement,bz,Dj_zt,YS_je-XS_CB-YH_je from PJ_CK "
                    "where Dj_zt in (1,2) and Date_Time>=?1 and Date_Time<?2 order by Date_Time desc");
    if (!t.rows.empty()) {
        sqlite3_stmt* st = statement("select s.id,s.P_ID,p.P_Name,p.P_Unit,s.Dj,s.Sl,s.Dj*s.Sl from StockChange s "
                                     "join PartBasic p on p.P_ID=s.P_ID where s.id=?1");
        const std::string& id = std::get<std::string>(t.rows.front().front());
        sqlite3_bind_text(st, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(readRows(st).size());
    }
    return t;
}

// Per employee the sales, returns and repair part lines of the range.
Twin staffSalesBare()
{
    return rowsOf("select ifnull(s.Personnel_Name,''),total(case when s.Zt<>5 then s.Sl end),"
                  "total(case when s.Zt<>5 then s.Sl*s.Dj end),-total(case when s.Zt=5 then s.Sl end),"
                  "-total(case when s.Zt=5 then s.Sl*s.Dj end),sum(s.Sl),sum(s.Sl*s.Dj) zje,sum(s.Sl*s.Cb),"
                  "sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb) from StockChange s join PartBasic p on p.P_ID=s.P_ID "
                  "where s.Zt in (4,5,6) and s.wx_zt=0 and s.Date_Time>=?1 and s.Date_Time<?2 group by 1 order by zje desc");
}

// Per stocked part its stock over every warehouse, the catalogue's columns and its vehicle model
// (the least name of its category's nodes), by code.
Twin stockQueryBare()
{
    return rowsOf("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,c.NoteName,s.zsl,case when s.zsl=0 then 0 else s.zje/s.zsl end,"
                  "s.zje,p.P_RetailPrice,p.P_RetailPrice*s.zsl,p.hjwz "
                  "from (select P_ID,sum(Part_SL) zsl,sum(Part_SL*Part_CB) zje from Stock group by P_ID) s "
                  "join PartBasic p on p.P_ID=s.P_ID "
                  "left join (select Child_Num,min(NoteName) NoteName from Part_Class group by Child_Num) c "
                  "on c.Child_Num=p.P_Specifications order by s.P_ID");
}

} // namespace
