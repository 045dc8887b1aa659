#include "docservices/history/HistoryQueries.h"

#include "core/ledger/Outstanding.h"
#include "docservices/reports/CodeOrder.h"
#include "docservices/reports/KeptTexts.h"
#include "docservices/reports/SlotTable.h"
#include "platform/DbStatement.h"
#include "platform/grid/SideRead.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace history {

namespace {

// The movement kinds of each part of the lists: documents with a supplier, with a customer (a
// repair order too), and stock documents.
const QList<int> kSupplierKinds{2, 3};
const QList<int> kCustomerKinds{4, 5, 6};
const QList<int> kStockKinds{7, 8, 9, 10};

// Of the part's kinds, those the chosen type lists ("所有单据": all of them).
QStringList listedKinds(const QList<int>& part, int type)
{
    const QList<int> chosen = kindsOfType(type);
    QStringList out;
    for (int k : part)
        if (chosen.isEmpty() || chosen.contains(k))
            out << QString::number(k);
    return out;
}

// The conditions every part of both lists applies to the movement rows, each part with its own
// parameters; empty when the chosen type lists none of the part's kinds.
QString lineConditions(SearchQuery& q, const Filter& f, const QList<int>& part)
{
    const QStringList kinds = listedKinds(part, f.type);
    if (kinds.isEmpty())
        return {};
    reports::Where w(q);
    // Named one by one so that the index on (Zt, Date_Time) serves each kind's range.
    w.add(QStringLiteral("Zt in (%1)").arg(kinds.join(u',')));
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    if (!reports::filterText(f.counterpart).isNull())
        w.equals(QStringLiteral("DW_Name"), f.counterpart);
    w.contains({QStringLiteral("id"), QStringLiteral("InvoiceNO")}, f.number);
    if (!reports::filterText(f.warehouse).isNull())
        w.equals(QStringLiteral("W_Name"), f.warehouse);
    if (!reports::filterText(f.handler).isNull())
        w.equals(QStringLiteral("Personnel_Name"), f.handler);
    if (!reports::filterText(f.settlement).isNull())
        w.equals(QStringLiteral("Settlement"), f.settlement);
    return w.text();
}

// The kind of amount a row carries, for sums of like amounts only (sumkind): receivables
// (sales, their returns, repair orders), payables (receipts and their returns), and the goods
// value of each kind of stock document, a transfer counted by its sending half alone.
QString sumKind(const QString& zt)
{
    return QStringLiteral("case when %1 in (4,5,6) then 'receivable' when %1 in (2,3) then 'payable' when %1=8 then null "
                          "else 'goods'||%1 end as sumkind")
        .arg(zt);
}

// A document with a header: its lines grouped to one row (the bare columns are the first
// line's: SQLite takes them from the row of min(Auto_ID)), joined with the header.
QString headerPart(const QString& lines, const QString& conditions, const QString& select, const QString& header)
{
    return QStringLiteral("select ") + select + u',' + sumKind(QStringLiteral("l.Zt"))
           + QStringLiteral(" from (select id,Zt,Ztsm,Date_Time,U_Name,min(Auto_ID) from ") + lines + QStringLiteral(" where ")
           + conditions + QStringLiteral(" group by id) l join ") + header + QStringLiteral(" h on h.id=l.id");
}

// A stock document: one row per kind (a transfer's two halves), its goods value, its first
// line's warehouse and remark.
QString stockPart(const QString& lines, const QString& conditions, bool withText)
{
    return QStringLiteral("select id,Zt as zt,") + (withText ? QStringLiteral("Ztsm as ztsm,") : QString())
           + QStringLiteral("Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz as BZ,"
                            "round(total(Dj*abs(Sl)),4) as ys,round(total(Dj*abs(Sl)),4) as ss,0 as yh_je,")
           + (withText ? QString() : QStringLiteral("0 as yfk_je,")) + QStringLiteral("0 as qkje,") + sumKind(QStringLiteral("Zt"))
           + QStringLiteral(" from ") + lines + QStringLiteral(" where ") + conditions + QStringLiteral(" group by id,Zt");
}

SearchQuery ordered(QStringList parts, SearchQuery q, const QString& emptySelect)
{
    if (parts.isEmpty())
        parts << emptySelect;
    q.sql = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
            QStringLiteral(") order by Date_Time,id,zt");
    return q;
}

} // namespace

const QStringList& typeNames()
{
    static const QStringList names{QStringLiteral("所有单据"), QStringLiteral("进货单"),   QStringLiteral("进货退货单"),
                                   QStringLiteral("销售单"),   QStringLiteral("销售退货单"), QStringLiteral("维修单"),
                                   QStringLiteral("调拔单"),   QStringLiteral("报损单"),   QStringLiteral("报溢单")};
    return names;
}

QList<int> kindsOfType(int type)
{
    switch (type) {
    case 1: return {2};
    case 2: return {3};
    case 3: return {4};
    case 4: return {5};
    case 5: return {6};
    case 6: return {7, 8};
    case 7: return {9};
    case 8: return {10};
    default: return {};
    }
}

QString typeOfKind(int zt)
{
    for (int type = 1; type < typeNames().size(); ++type)
        if (kindsOfType(type).contains(zt))
            return typeNames().at(type);
    return {};
}

SearchQuery allDocuments(const Filter& f)
{
    SearchQuery q;
    QStringList parts;
    const QString lines = QStringLiteral("StockChange");
    if (const QString c = lineConditions(q, f, kSupplierKinds); !c.isEmpty())
        parts << headerPart(lines, c,
                            QStringLiteral("l.id,l.Zt as zt,l.Date_Time,l.U_Name,h.W_Name,h.Provide_Name as DW_Name,"
                                           "h.Personnel_Name,h.Settlement,'' as BZ,h.YF_je as ys,h.SF_je as ss,h.YH_je as yh_je,"
                                           "h.YFK_JE as yfk_je,round(%1,4) as qkje")
                                .arg(ledger::outstandingSql(ledger::DocSide::Supplier, QStringLiteral("h."))),
                            QStringLiteral("PJ_RK"));
    if (const QString c = lineConditions(q, f, kCustomerKinds); !c.isEmpty())
        parts << headerPart(lines, c,
                            QStringLiteral("l.id,l.Zt as zt,l.Date_Time,l.U_Name,h.W_Name,h.C_Name as DW_Name,"
                                           "h.Personnel_Name,h.Settlement,'' as BZ,h.YS_je as ys,h.SS_je as ss,h.YH_je as yh_je,"
                                           "h.YFK_JE as yfk_je,round(%1,4) as qkje")
                                .arg(ledger::outstandingSql(ledger::DocSide::Customer, QStringLiteral("h."))),
                            QStringLiteral("PJ_CK"));
    if (const QString c = lineConditions(q, f, kStockKinds); !c.isEmpty())
        parts << stockPart(lines, c, false);
    return ordered(parts, q, stockPart(lines, QStringLiteral("0"), false));
}

bool filtersLines(const Filter& f)
{
    return !reports::filterText(f.counterpart).isNull() || !f.number.trimmed().isEmpty()
           || !reports::filterText(f.warehouse).isNull() || !reports::filterText(f.handler).isNull()
           || !reports::filterText(f.settlement).isNull();
}

namespace {

using Texts = reports::PrefixedTexts;

// The supplier and customer documents' lines of a kind and range in the order they were written
// within a time, with each one's number and operator; the condition of the index word for word.
const QString kDocumentLines = QStringLiteral("StockChange indexed by ix_StockChange_doc_lines where Zt between 2 and 6 and ");
// The stock documents' lines in the same order with the columns their rows show.
const QString kStockLines = QStringLiteral("StockChange indexed by ix_StockChange_stock_lines where Zt between 7 and 10 and ");

// A row found before it is put in order: a supplier's or customer's document by its first line of
// the range with its header's columns once joined, or a stock document's kind as grouped.
struct Found {
    enum Side { Supplier, Customer, Stock } side;
    int zt;
    qint64 firstLine; // a document with a header: the Auto_ID of its first line
    quint32 id, dateTime, user;
    quint32 warehouse = Texts::kNoText, counterpart = Texts::kNoText, handler = Texts::kNoText,
            settlement = Texts::kNoText, remark = Texts::kNoText, sumKind = Texts::kNoText;
    double amounts[5] = {}; // ys, ss, yh_je, yfk_je, qkje
    quint8 nulls = 0;       // bit i: amounts[i] is NULL
    bool joined = false;    // a stock document, or one whose header was found
};

// The documents found of one side by number, NOCASE: a number's hash and its document's index in
// the rows found, the number itself read from the texts kept.
class ByNumber {
    static auto sameAs(QByteArrayView id, const std::vector<Found>& found, const Texts& texts)
    {
        return [id, &found, &texts](quint32 at) { return reports::compareCodes(texts.at(found[at].id), id) == 0; };
    }

public:
    static constexpr quint32 kNone = reports::SlotTable::kNone;
    explicit ByNumber(std::size_t room) : m_table(room) {}
    std::size_t size() const { return m_table.size(); }
    // The index of the document numbered id; kNone when none.
    quint32 find(QByteArrayView id, const std::vector<Found>& found, const Texts& texts) const
    {
        return m_table.item(m_table.place(reports::foldedCodeHash(id), sameAs(id, found, texts)));
    }
    // The index of the document numbered id, or next (added) when none; whether it was added.
    std::pair<quint32, bool> add(QByteArrayView id, quint32 next, const std::vector<Found>& found, const Texts& texts)
    {
        const quint32 hash = reports::foldedCodeHash(id);
        const std::size_t slot = m_table.place(hash, sameAs(id, found, texts));
        if (const quint32 at = m_table.item(slot); at != kNone)
            return {at, false};
        m_table.put(slot, hash, next);
        return {next, true};
    }
    template <typename Each> void forEach(Each each) const { m_table.forEach(each); }

private:
    reports::SlotTable m_table;
};

// The documents of one side whose lines of the range are of kinds, each with its first line (the
// lowest Auto_ID, as "min(Auto_ID)" picks it), numbers compared as NOCASE groups them. A line
// without a number has no header to join.
void firstLines(const QSqlDatabase& db, const Filter& f, const QList<int>& part, Found::Side side, Texts& texts,
                std::vector<Found>& out, ByNumber& byNumber)
{
    SearchQuery q;
    const QString conditions = lineConditions(q, f, part);
    if (conditions.isEmpty())
        return;
    db::Statement r(db, QStringLiteral("select id,Zt,Date_Time,U_Name,Auto_ID from ") + kDocumentLines + conditions,
                    q.args);
    std::string last; // the number of the line before, as read
    bool haveLast = false;
    quint32 lastAt = 0;
    while (r.next()) {
        const QByteArrayView id = r.view(0);
        if (id.isNull())
            continue;
        const qint64 line = r.integer(4);
        // A document's lines follow one another: the line before names the same entry.
        quint32 at;
        bool added = false;
        if (haveLast && std::string_view(last) == std::string_view(id.data(), std::size_t(id.size()))) {
            at = lastAt;
        } else {
            std::tie(at, added) = byNumber.add(id, quint32(out.size()), out, texts);
            if (added) // found by its number from here on
                out.push_back(Found{side, int(r.integer(1)), line, texts.keep(id), texts.keep(r.view(2)), texts.keep(r.view(3))});
            last.assign(id.data(), std::size_t(id.size()));
            haveLast = true;
            lastAt = at;
            if (added)
                continue;
        }
        if (out[at].firstLine < line)
            continue;
        out[at] = Found{side, int(r.integer(1)), line, texts.keep(id), texts.keep(r.view(2)), texts.keep(r.view(3))};
    }
}

// Joins each document found of a side to its header (the join of allDocuments, NOCASE numbers):
// looked up one by one, or the whole table read once when the documents are a good part of its
// headers (up to its last rowid).
void joinHeaders(const QSqlDatabase& db, Found::Side side, qint64 headers, const ByNumber& byNumber, Texts& texts,
                 std::vector<Found>& found)
{
    if (byNumber.size() == 0)
        return;
    const bool supplier = side == Found::Supplier;
    const QString table = supplier ? QStringLiteral("PJ_RK") : QStringLiteral("PJ_CK");
    // The outstanding amount rounded here as round(x,4) rounds it (its printing costs more than the
    // rest of the header), by the statement where it is too large for that.
    const QString columns =
        QStringLiteral("W_Name,%1,Personnel_Name,Settlement,%2,%3,YH_je,YFK_JE,%4,case when abs(%4)>=100000 then round(%4,4) end")
            .arg(supplier ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name"), supplier ? QStringLiteral("YF_je") : QStringLiteral("YS_je"),
                 supplier ? QStringLiteral("SF_je") : QStringLiteral("SS_je"),
                 ledger::outstandingSql(supplier ? ledger::DocSide::Supplier : ledger::DocSide::Customer));
    const auto take = [&](const db::Statement& h, int from, Found& d) {
        d.warehouse = texts.keep(h.view(from));
        d.counterpart = texts.keep(h.view(from + 1));
        d.handler = texts.keep(h.view(from + 2));
        d.settlement = texts.keep(h.view(from + 3));
        for (int i = 0; i < 5; ++i) {
            if (h.isNull(from + 4 + i))
                d.nulls |= quint8(1u << i);
            else
                d.amounts[i] = h.real(from + 4 + i);
        }
        if (!h.isNull(from + 9))
            d.amounts[4] = h.real(from + 9);
        else if (!(d.nulls & 0b10000))
            d.amounts[4] = db::sqlRound4(d.amounts[4]);
        d.joined = true;
    };
    if (qint64(byNumber.size()) * 3 < headers) {
        db::Statement h(db, QStringLiteral("select ") + columns + QStringLiteral(" from ") + table + QStringLiteral(" where id=?1"));
        byNumber.forEach([&](quint32 at) {
            Found& d = found[at];
            h.reset();
            h.bind(1, texts.at(d.id).toByteArray());
            if (h.next())
                take(h, 0, d);
        });
        return;
    }
    db::Statement h(db, QStringLiteral("select id,") + columns + QStringLiteral(" from ") + table);
    while (h.next()) {
        const QByteArrayView id = h.view(0);
        if (id.isNull())
            continue;
        if (const quint32 at = byNumber.find(id, found, texts); at != ByNumber::kNone)
            take(h, 1, found[at]);
    }
}

// The last rowid of a table: its rows are no more.
qint64 lastRowid(const QSqlDatabase& db, const QString& table)
{
    db::Statement n(db, QStringLiteral("select ifnull(max(rowid),0) from ") + table);
    return n.next() ? n.integer(0) : 0;
}

// The stock documents of the range as allDocuments groups them: their lines read in the order its
// statement reads them (kind, date, line) from their own index, one row per number (NOCASE) and
// kind, with the first line's columns and the lines' goods value summed in that order and rounded
// as round(x,4).
void stockDocuments(const QSqlDatabase& db, const Filter& f, Texts& texts, std::vector<Found>& out)
{
    SearchQuery q;
    const QString conditions = lineConditions(q, f, kStockKinds);
    if (conditions.isEmpty())
        return;
    db::Statement r(db,
                    QStringLiteral("select id,Zt,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,Dj,Sl from ") + kStockLines
                        + conditions,
                    q.args);
    std::unordered_map<std::string, std::size_t> byKey; // kind, whether a number, folded number: index in sums
    std::vector<double> sums;
    std::vector<std::size_t> rows; // per group, its row in out
    std::string key, last;         // the key of the line before
    std::unordered_map<qint64, quint32> goodsKinds; // 'goods' and the kind, kept once per kind
    const auto goods = [&](qint64 zt) {
        const auto [it, added] = goodsKinds.try_emplace(zt, 0);
        if (added)
            it->second = texts.keep("goods" + QByteArray::number(zt));
        return it->second;
    };
    std::size_t lastAt = 0;
    while (r.next()) {
        const QByteArrayView id = r.view(0);
        const qint64 zt = r.integer(1);
        key.assign(1, char(zt));
        key.push_back(id.isNull() ? '\0' : '\1');
        reports::appendFolded(key, id);
        std::size_t at;
        if (!sums.empty() && key == last) {
            at = lastAt;
        } else {
            const auto [it, added] = byKey.try_emplace(key, sums.size());
            at = it->second;
            if (added) {
                Found d{Found::Stock, int(zt), 0, texts.keep(id), texts.keep(r.view(2)), texts.keep(r.view(3))};
                d.warehouse = texts.keep(r.view(4));
                d.counterpart = texts.keep(r.view(5));
                d.handler = texts.keep(r.view(6));
                d.settlement = texts.keep(r.view(7));
                d.remark = texts.keep(r.view(8));
                d.sumKind = zt == 8 ? Texts::kNoText : goods(zt);
                d.joined = true;
                rows.push_back(out.size());
                out.push_back(d);
                sums.push_back(0);
            }
            last = key;
            lastAt = at;
        }
        // total(Dj*abs(Sl)) as the database adds it: a NULL factor adds nothing.
        if (!r.isNull(9) && !r.isNull(10)) {
            const double sl = r.real(10);
            sums[at] += r.real(9) * (sl < 0 ? -sl : sl);
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        Found& d = out[rows[i]];
        d.amounts[0] = d.amounts[1] = db::sqlRounded4(sums[i]).toDouble();
    }
}

// One part of the rows found (a side's documents) with the texts its rows name.
struct FoundPart {
    Texts texts;
    std::vector<Found> found;
};

// Room for a row per header (a last rowid far beyond the rows, one written by hand, makes room
// for a million) and its texts, so that neither is moved while it grows (room never reached is
// never touched).
constexpr qint64 kMostRoom = 1 << 20;

void makeRoom(FoundPart& part, qint64 rows)
{
    const std::size_t room = std::size_t(std::min(rows, kMostRoom));
    part.texts.reserve(room * 128);
    part.found.reserve(room);
}

// A supplier's or customer's documents of the range, joined to their headers.
void headerDocuments(const QSqlDatabase& db, const Filter& f, Found::Side side, qint64 headers, FoundPart& part)
{
    makeRoom(part, headers);
    ByNumber byNumber(std::size_t(std::min(headers, kMostRoom)));
    firstLines(db, f, side == Found::Supplier ? kSupplierKinds : kCustomerKinds, side, part.texts, part.found, byNumber);
    joinHeaders(db, side, headers, byNumber, part.texts, part.found);
}

} // namespace

void documentRows(const QSqlDatabase& db, const Filter& f, const std::function<void(const DocumentRow&)>& each)
{
    if (filtersLines(f)) {
        const SearchQuery q = allDocuments(f);
        db::Statement r(db, q.sql, q.args);
        const auto amount = [&r](int col) { return r.isNull(col) ? std::optional<double>() : r.real(col); };
        while (r.next()) {
            DocumentRow row{r.view(0), int(r.integer(1)), r.view(2), r.view(3), r.view(4), r.view(5), r.view(6),
                            r.view(7), r.view(8), amount(9), amount(10), amount(11), amount(12), amount(13), 0, r.view(14)};
            if (row.zt >= 7 && row.zt <= 10)
                for (int i = 0; i < 5; ++i)
                    if (r.value(9 + i).typeId() == QMetaType::LongLong)
                        row.integers |= quint8(1u << i);
            each(row);
        }
        return;
    }
    // The three sides read alongside each other (the customers', the most, here), each with its
    // own texts; their rows kept in the order supplier, customer, stock.
    const qint64 headers[2] = {lastRowid(db, QStringLiteral("PJ_RK")), lastRowid(db, QStringLiteral("PJ_CK"))};
    FoundPart parts[3];
    grid::SideRead supplierSide(db, [&f, &headers, &part = parts[Found::Supplier]](const QSqlDatabase& side) {
        headerDocuments(side, f, Found::Supplier, headers[0], part);
    });
    grid::SideRead stockSide(db, [&f, &part = parts[Found::Stock]](const QSqlDatabase& side) {
        makeRoom(part, 1 << 12);
        stockDocuments(side, f, part.texts, part.found);
    });
    headerDocuments(db, f, Found::Customer, headers[1], parts[Found::Customer]);
    supplierSide.join();
    stockSide.join();
    struct Key {
        std::array<quint64, 3> date; // the date's first 24 bytes folded, zeros after its end
        quint64 id;                  // the number's first 8 bytes the same way
        quint32 at;                  // in its part's rows
        quint8 part;
        quint8 dateSize;             // 0xff: a NULL or longer date, or a NULL number (the texts decide)
    };
    // By date, number and kind, as the database orders them (NOCASE texts). Each row's date and
    // number are first compared by their leading bytes folded into numbers: the texts themselves
    // only where those leave the order open.
    const auto before = [&](const Key& a, const Key& b) {
        const Found& x = parts[a.part].found[a.at];
        const Found& y = parts[b.part].found[b.at];
        const Texts& xt = parts[a.part].texts;
        const Texts& yt = parts[b.part].texts;
        if (const int c = reports::compareCodes(xt.at(x.dateTime), yt.at(y.dateTime)))
            return c < 0;
        if (const int c = reports::compareCodes(xt.at(x.id), yt.at(y.id)))
            return c < 0;
        return x.zt < y.zt;
    };
    const auto folded = [](QByteArrayView v, std::size_t from) {
        quint64 n = 0;
        for (std::size_t i = from; i < from + 8; ++i)
            n = n << 8 | (qsizetype(i) < v.size() ? quint64(uchar(reports::foldCodeByte(v[qsizetype(i)]))) : 0u);
        return n;
    };
    std::vector<Key> order;
    order.reserve(parts[0].found.size() + parts[1].found.size() + parts[2].found.size());
    for (quint8 p = 0; p < 3; ++p) {
        const std::vector<Found>& found = parts[p].found;
        const Texts& texts = parts[p].texts;
        for (quint32 i = 0; i < found.size(); ++i) {
            if (!found[i].joined)
                continue;
            const QByteArrayView date = texts.at(found[i].dateTime), id = texts.at(found[i].id);
            const bool exact = !date.isNull() && !id.isNull() && date.size() <= 24;
            order.push_back({{folded(date, 0), folded(date, 8), folded(date, 16)}, folded(id, 0), i, p,
                             exact ? quint8(date.size()) : quint8(0xff)});
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
        if (a.dateSize != 0xff && b.dateSize != 0xff) {
            if (a.date != b.date)
                return a.date < b.date;
            // The same date when of one length too; the numbers' leading bytes then decide.
            if (a.dateSize == b.dateSize && a.id != b.id)
                return a.id < b.id;
        }
        return before(a, b);
    });

    static const QByteArray payable("payable"), receivable("receivable"), none("");
    // A stock document's zeros: qkje the integer; yh_je and yfk_je reals when a header's columns
    // come first in the union.
    const bool headersFirst = !listedKinds(kSupplierKinds + kCustomerKinds, f.type).isEmpty();
    const quint8 stockIntegers = headersFirst ? 0b10000 : 0b11100;
    for (const Key& k : order) {
        const Found& d = parts[k.part].found[k.at];
        const Texts& texts = parts[k.part].texts;
        const auto amount = [&d](int i) { return d.nulls & (1u << i) ? std::optional<double>() : d.amounts[i]; };
        const bool stock = d.side == Found::Stock;
        DocumentRow row{texts.at(d.id), d.zt, texts.at(d.dateTime), texts.at(d.user), texts.at(d.warehouse),
                        texts.at(d.counterpart), texts.at(d.handler), texts.at(d.settlement),
                        stock ? texts.at(d.remark) : QByteArrayView(none), amount(0), amount(1), amount(2), amount(3), amount(4),
                        stock ? stockIntegers : quint8(0),
                        stock ? texts.at(d.sumKind) : QByteArrayView(d.side == Found::Supplier ? payable : receivable)};
        each(row);
    }
}

SearchQuery reversedDocuments(const Filter& f)
{
    SearchQuery q;
    QStringList parts;
    const QString lines = QStringLiteral("Del_StockChange");
    if (const QString c = lineConditions(q, f, kSupplierKinds + kCustomerKinds); !c.isEmpty())
        parts << headerPart(lines, c,
                            QStringLiteral("l.id,l.Zt as zt,l.Ztsm as ztsm,l.Date_Time,l.U_Name,h.W_Name,h.dw_Name as DW_Name,"
                                           "h.Personnel_Name,h.Settlement,'' as BZ,h.YS_je as ys,h.SS_je as ss,h.YH_je as yh_je,"
                                           "round(h.YS_je-h.SS_je-h.YH_je,4) as qkje"),
                            QStringLiteral("Del_pj"));
    if (const QString c = lineConditions(q, f, kStockKinds); !c.isEmpty())
        parts << stockPart(lines, c, true);
    return ordered(parts, q, stockPart(lines, QStringLiteral("0"), true));
}

reports::LookupQuery counterpartLookup()
{
    return {QStringLiteral(
                "select id,mc,lx,dh,dz from ("
                "select 0 as side,Provide_id as id,Provide_Name as mc,'供货商' as lx,Provide_Tel as dh,Provide_Address as dz,"
                "Provide_NameShort as jm from ProvideBasic where coalesce(Provide_Stop,0)=0 "
                "union all "
                "select 1,C_ID,C_Name,'客户',C_Tel,C_Address,C_NameShort from CustomerBasic where coalesce(C_Stop,0)=0"
                ") where 1=1"),
            {QStringLiteral("id"), QStringLiteral("mc"), QStringLiteral("jm"), QStringLiteral("dh")},
            QStringLiteral(" order by side")};
}

SearchQuery counterparts(const QString& text) { return counterpartLookup().search(text); }

} // namespace history
