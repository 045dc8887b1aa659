/*
 * Reads one document by number from the books and turns it into a PrintData: a template kind, a
 * set of named header texts and up to two line datasets. The Print functions are thin entries over
 * shared builders for goods, loss and overflow, transfer, voucher and repair documents; the
 * estimate has its own. A Source value switches a builder between the live tables and the reversal
 * archive. Each builder computes its line totals in Fixed4 while reading rows, then reads a header
 * row and sets the variables from it. build and buildReprint choose the entry by Method. Nothing
 * here writes to the database.
 */
#include "docservices/print/PrintData.h"

#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/NumberText.h"
#include "platform/report/MoneyWords.h"

#include <QHash>
#include <QSqlRecord>

namespace docprint {

using money::Fixed4;

namespace {

// One row by column name (ignoring case); a missing row reads as NULLs.
class Row {
public:
    // The state of a row that was not found: found() is false and each column reads as an invalid
    // QVariant, so callers can set header variables without testing first.
    Row() = default;
    // Copies the values out of the record, so the row outlives the query it came from. Keys are
    // lowered here and again on lookup, which lets "YS_je" match whatever case the driver reports.
    // If two columns share a name, the later one wins, so joined selects need distinct aliases.
    explicit Row(const QSqlRecord& rec)
    {
        for (int i = 0; i < rec.count(); ++i)
            m_values.insert(rec.fieldName(i).toLower(), rec.value(i));
        // Set even when the columns are all NULL: found() means that a row exists, not that it
        // holds data.
        m_found = true;
    }
    bool found() const { return m_found; }
    // A column that the select does not list gives an invalid QVariant, the same as a NULL from
    // the caller's side. A misspelt name therefore prints as empty text instead of failing, so
    // check the select when adding a lookup.
    QVariant operator[](const char* column) const { return m_values.value(QString::fromLatin1(column).toLower()); }

private:
    QHash<QString, QVariant> m_values;
    bool m_found = false;
};

// Takes the first row and drops the rest. Queries that can match several rows add their own order
// by and limit to make that row a defined one. Args bind in order to :v0, :v1 and so on.
Row firstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = db::exec(db, sql, args);
    return q.next() ? Row(q.record()) : Row();
}

Fixed4 num(const QVariant& v) { return Fixed4::fromVariant(v); }

// A number as the database gives it: 150, 150.5 (no padding zeros).
QString bareNumber(Fixed4 v) { return money::plainText(v); }

// "text of C": the column as text, NULL as the empty text.
QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Floating-point columns go through Fixed4, so they print in the same form as bareNumber;
    // other types use the variant's own text.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return bareNumber(num(v));
    default:
        return v.toString();
    }
}

// Two decimals for header money, so 150 prints as 150.00. The estimate uses bareNumber or text
// instead.
QString amount(Fixed4 v) { return v.toString(2); }

QString words(Fixed4 v) { return report::DXRmb(v); }

// Text columns of a line: NULL (a master row that is gone) prints empty.
QVariant field(const QVariant& v)
{
    // Gives an empty string variant in place of NULL, so the dataset cell has text. Other values
    // pass with their type unchanged, unlike text(), which turns them into strings.
    if (!v.isValid() || v.isNull())
        return QString();
    return v;
}

// The step out of fixed-point: products are formed in Fixed4 first and converted to double only
// when the cell is stored, so rounding in the arithmetic stays that of Fixed4.
QVariant value(Fixed4 v) { return v.toDouble(); }

// The variable names are Chinese literals passed as narrow strings, hence fromUtf8; fromLatin1
// would garble them and the template's names would not match.
void set(PrintData& d, const char* name, const QString& value) { d.variables.set(QString::fromUtf8(name), value); }

// A zero prepayment gives an empty text, so a sale without one prints no note; 100 gives the label
// followed by 100.00.
QString prepaymentNote(Fixed4 prepaid)
{
    return prepaid.isZero() ? QString() : QStringLiteral("预付款扣除：") + amount(prepaid);
}

// The vehicle's intake as the repair order and the estimate print it.
void setIntake(PrintData& d, const Row& h)
{
    set(d, "故障描述", text(h["gzms"]));
    set(d, "进厂时间", text(h["Begin_Date_Time"]));
    set(d, "预交车时", text(h["End_Date_Time"]));
    set(d, "现存油量", text(h["yl"]));
    set(d, "进厂里程", text(h["lcs"]));
    set(d, "发动机号", text(h["fdjh"]));
    set(d, "车架号", text(h["cjh"]));
    set(d, "送修人电话", text(h["sxr_Tel"]));
    set(d, "维修类别", text(h["wxlb"]));
}

// The order matters: goodsDocument uses the enumerator's number as an index into its kinds array,
// so a change here has to be made there too.
enum class Goods { Receipt, PurchaseReturn, Sale, SalesReturn };

// Where a document is read from: the live tables, or the reversal archive (Del_StockChange and
// Del_pj), which keeps fewer columns.
enum class Source { Live, Archive };

// A table name cannot be a bound parameter, so it is one of these two literals and goes into the
// SQL through arg(), while the document number is bound.
QString linesTable(Source source)
{
    return source == Source::Live ? QStringLiteral("StockChange") : QStringLiteral("Del_StockChange");
}

// Purchase and sale documents and their returns: lines of StockChange, header of PJ_RK or
// PJ_CK with the counterpart's master row; reversed, from the archive.
PrintData goodsDocument(const QSqlDatabase& db, const QString& id, Goods kind, Source source = Source::Live)
{
    // Two flags split the four kinds: supplier chooses the master table and the total formula,
    // isReturn chooses the sign handling.
    const bool supplier = kind == Goods::Receipt || kind == Goods::PurchaseReturn;
    const bool isReturn = kind == Goods::PurchaseReturn || kind == Goods::SalesReturn;
    static const char* const kinds[] = {"rkd", "thd", "xsd", "xsthd"};
    PrintData d;
    // Goods::Sale has the number 2 and so gives "xsd".
    d.kind = QString::fromLatin1(kinds[int(kind)]);

    // These names and the row list built below match by position. A field added in one place must
    // be added at the same place in the other.
    QStringList fields{QStringLiteral("P_ID"),   QStringLiteral("P_Name"),   QStringLiteral("dj"),
                       QStringLiteral("sl"),     QStringLiteral("zje"),      QStringLiteral("P_Unit"),
                       QStringLiteral("P_Import"), QStringLiteral("bz"),     QStringLiteral("P_Type")};
    // Only customer documents carry the rate column. It goes last, so the shared fields keep their
    // positions and the row code can append it in the same way.
    if (!supplier)
        fields << QStringLiteral("dzl");
    report::DataSet lines(fields);
    // The left join keeps a line whose part has been deleted from PartBasic; its name, unit and
    // type then come back NULL. Auto_ID order makes the printed order repeatable.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select s.P_ID,p.P_Name,s.Dj,s.Sl,s.dzl,p.P_Unit,p.P_Import,s.bz,p.P_Type "
                                          "from %1 s left join PartBasic p on p.P_ID=s.P_ID "
                                          "where s.id=:v0 order by s.Auto_ID")
                               .arg(linesTable(source)),
                           {id});
    while (q.next()) {
        const Fixed4 price = num(q.value(2));
        // Return lines are negated to print positive: a stored quantity of -3 becomes 3, and the
        // line total follows because it is computed from this value.
        const Fixed4 qty = isReturn ? -num(q.value(3)) : num(q.value(3));
        // A line without a rate counts as rate 1, so its total stays price times quantity. Reading
        // it as zero would wipe out the total.
        const Fixed4 rate = q.value(4).isNull() ? Fixed4::fromInt(1) : num(q.value(4));
        // Supplier documents leave the rate out. For a sale with price 100, quantity 2 and rate
        // 0.9 the total is 180; a receipt with the same price and quantity gives 200.
        const Fixed4 total = supplier ? price * qty : price * qty * rate;
        // P_Import goes in as read, without field(), so a NULL there stays NULL in the dataset
        // instead of turning into empty text.
        QVariantList row{field(q.value(0)), field(q.value(1)), value(price), value(qty), value(total),
                         field(q.value(5)), q.value(6),        field(q.value(7)), field(q.value(8))};
        if (!supplier)
            row << value(rate);
        lines.appendRow(row);
    }
    // Set even when the query returned no rows: the template then gets an empty dataset with its
    // fields defined, not a missing one.
    d.lines1 = lines;

    // The three header queries below give their columns the same aliases (Name, Linkman, due, paid
    // and so on), so the variables can be set once for all sources. A new header query has to keep
    // these aliases.
    Row h;
    Fixed4 due, paid, discount, prepaid;
    const bool archived = source == Source::Archive;
    if (archived) {
        // The archive keeps the supplier's amounts in the customer columns, and a customer
        // document's prepayment.
        h = firstRow(db,
                     supplier ? QStringLiteral("select h.id,h.Date_Time,coalesce(v.Provide_Name,h.dw_Name) as Name,"
                                               "v.Provide_Linkman as Linkman,v.Provide_Tel as Tel,v.Provide_Address as Address,"
                                               "h.W_Name,h.Personnel_Name,h.YS_je as due,h.SS_je as paid,h.YH_je,h.bz,h.InvoiceNO,"
                                               "h.Settlement "
                                               "from Del_pj h left join ProvideBasic v on v.Provide_id=h.dw_id where h.id=:v0")
                              : QStringLiteral("select h.id,h.Date_Time,coalesce(c.C_Name,h.dw_Name) as Name,"
                                               "c.C_Linkman as Linkman,c.C_Tel as Tel,c.C_Address as Address,h.W_Name,"
                                               "h.Personnel_Name,h.YS_je as due,h.SS_je as paid,h.YH_je,h.YFK_JE,h.bz,h.InvoiceNO,"
                                               "h.Settlement,h.dw_id as CustomerId,t.NoteName as CustomerType "
                                               "from Del_pj h left join CustomerBasic c on c.C_ID=h.dw_id "
                                               "left join Customer_Type t on t.Child_Num=c.C_Type where h.id=:v0"),
                     {id});
        // The supplier select has no YFK_JE column, so this is read for customer documents alone.
        if (!supplier)
            prepaid = num(h["YFK_JE"]);
    } else if (supplier) {
        // The counterpart is left joined and coalesced: the current master name wins, and the name
        // stored on the document stands in when the master row is gone. YF_je and SF_je become due
        // and paid here.
        h = firstRow(db,
                     QStringLiteral("select h.id,h.Date_Time,coalesce(v.Provide_Name,h.Provide_Name) as Name,"
                                    "v.Provide_Linkman as Linkman,v.Provide_Tel as Tel,v.Provide_Address as Address,h.W_Name,"
                                    "h.Personnel_Name,h.YF_je as due,h.SF_je as paid,h.YH_je,h.bz,h.InvoiceNO,h.Settlement "
                                    "from PJ_RK h left join ProvideBasic v on v.Provide_id=h.Provide_id where h.id=:v0"),
                     {id});
    } else {
        // Two customer codes are selected on purpose. "customer" comes from the joined row and is
        // NULL when that row is gone, which the balance note tests; "CustomerId" comes from the
        // document and remains printable then.
        h = firstRow(db,
                     QStringLiteral("select h.id,h.Date_Time,coalesce(c.C_Name,h.C_Name) as Name,"
                                    "c.C_Linkman as Linkman,c.C_Tel as Tel,c.C_Address as Address,h.W_Name,h.Personnel_Name,"
                                    "h.YS_je as due,h.SS_je as paid,h.YH_je,h.YFK_JE,h.bz,h.InvoiceNO,h.Settlement,"
                                    "c.C_ID as customer,c.C_Money,h.C_id as CustomerId,t.NoteName as CustomerType "
                                    "from PJ_CK h left join CustomerBasic c on c.C_ID=h.C_id "
                                    "left join Customer_Type t on t.Child_Num=c.C_Type where h.id=:v0"),
                     {id});
        prepaid = num(h["YFK_JE"]);
    }
    due = num(h["due"]);
    paid = num(h["paid"]);
    discount = num(h["YH_je"]);
    // What is still owed; the sale also deducts the prepayment, its return does not.
    Fixed4 owed = due - paid - discount;
    // With 500 due, 300 paid, 20 discount and 100 prepaid, a sale owes 80. The prepayment counts
    // for an archived sale as well, although its separate note is not set there.
    if (kind == Goods::Sale)
        owed -= prepaid;
    // Returns keep their money negated: printed back as positive amounts.
    const Fixed4 sign = Fixed4::fromInt(isReturn ? -1 : 1);

    // Receipts and sales returns are the kinds where goods come in and money goes out, so both
    // flags hold for the same two kinds. They stay separate because one picks the money labels and
    // the other the warehouse label.
    const bool pays = kind == Goods::Receipt || kind == Goods::SalesReturn;
    const bool goesIn = kind == Goods::Receipt || kind == Goods::SalesReturn;
    set(d, supplier ? "供货商" : "客户", text(h["Name"]));
    set(d, "联系人", text(h["Linkman"]));
    set(d, "联系电话", text(h["Tel"]));
    // The header the print after posting gives: the counterpart's address, and for a sale the
    // customer's code and type.
    if (kind != Goods::SalesReturn)
        set(d, "联系地址", text(h["Address"]));
    set(d, "日期", text(h["Date_Time"]));
    set(d, "单号", text(h["id"]));
    set(d, goesIn ? "收货仓库" : "出货仓库", text(h["W_Name"]));
    set(d, "经办人", text(h["Personnel_Name"]));
    set(d, pays ? "应付金额" : "应收金额", amount(due * sign));
    set(d, pays ? "实付金额" : "实收金额", amount(paid * sign));
    set(d, "优惠金额", amount(discount * sign));
    set(d, "欠款金额", amount(owed * sign));
    set(d, "备注", text(h["bz"]));
    set(d, "发票号", text(h["InvoiceNO"]));
    set(d, "结算方式", text(h["Settlement"]));
    // An archived sale leaves both variables unset, which differs from setting them empty; the
    // archive select does not fetch the balance.
    if (kind == Goods::Sale && !archived) {
        // The customer's balance now; none when the customer's row is gone.
        set(d, "客户欠款", h["customer"].isNull() ? QString() : balanceNote(h["C_Money"]));
        set(d, "预付款扣除", prepaymentNote(prepaid));
    }
    // The code is the one stored on the document. The type name needs the customer's master row
    // and is empty without it.
    if (kind == Goods::Sale) {
        set(d, "客户编号", text(h["CustomerId"]));
        set(d, "客户类型", text(h["CustomerType"]));
    }
    return d;
}

// Loss and overflow documents: their lines carry the header.
PrintData lossOrOverflow(const QSqlDatabase& db, const QString& id, bool loss, Source source = Source::Live)
{
    PrintData d;
    d.kind = loss ? QStringLiteral("bsd") : QStringLiteral("byd");
    report::DataSet lines({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"),
                           QStringLiteral("zje"), QStringLiteral("id"), QStringLiteral("ztsm"), QStringLiteral("Date_Time"),
                           QStringLiteral("W_Name"), QStringLiteral("Personnel_Name"), QStringLiteral("P_Unit"),
                           QStringLiteral("P_Import"), QStringLiteral("bz")});
    // Zt tells the two kinds apart, 9 for loss and 10 for overflow. A number that belongs to the
    // other kind matches no line and gives an empty document.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select s.P_ID,p.P_Name,s.Dj,s.Sl,s.id,s.Ztsm,s.Date_Time,s.W_Name,"
                                          "s.Personnel_Name,p.P_Unit,p.P_Import,s.bz "
                                          "from %1 s left join PartBasic p on p.P_ID=s.P_ID "
                                          "where s.id=:v0 and s.Zt=:v1 order by s.Auto_ID")
                               .arg(linesTable(source)),
                           {id, loss ? 9 : 10});
    while (q.next()) {
        const Fixed4 price = num(q.value(2));
        // The absolute value prints the quantity as a magnitude for both kinds, whichever sign the
        // stock movement was stored with; the amount is computed from it.
        const Fixed4 qty = num(q.value(3)).abs();
        lines.appendRow({field(q.value(0)), field(q.value(1)), value(price), value(qty), value(price * qty),
                         field(q.value(4)), field(q.value(5)), field(q.value(6)), field(q.value(7)), field(q.value(8)),
                         field(q.value(9)), q.value(10), field(q.value(11))});
    }
    // There is no header table to query, so the header texts come from the first line. Without
    // lines the lookup is skipped and the variables become empty texts.
    const bool any = lines.rowCount() > 0;
    auto first = [&](const char* f) { return any ? text(lines.value(0, QString::fromLatin1(f))) : QString(); };
    set(d, "日期", first("Date_Time"));
    set(d, "单号", first("id"));
    set(d, loss ? "报损仓库" : "报溢仓库", first("W_Name"));
    set(d, "经办人", first("Personnel_Name"));
    set(d, "备注", QString());
    d.lines1 = lines;
    return d;
}

// Receipt and payment vouchers: one header row, no lines.
PrintData voucher(const QSqlDatabase& db, const QString& id, const QString& companyName, bool receipt)
{
    PrintData d;
    d.kind = receipt ? QStringLiteral("skd") : QStringLiteral("fkd");
    // Makes loadTemplate skip the company variables for vouchers. The company's name arrives
    // through companyName and is set as one of the two parties.
    d.companyVariables = false;
    // Both selects use the aliases party and money, so the code below serves either voucher. The
    // receipt reads SS from PJ_CK, the payment SF from PJ_RK.
    const Row h = receipt
        ? firstRow(db, QStringLiteral("select id,Date_Time,C_Name as party,bz,SS as money,Personnel_Name,Settlement "
                                      "from PJ_CK where id=:v0"), {id})
        : firstRow(db, QStringLiteral("select id,Date_Time,Provide_Name as party,bz,SF as money,Personnel_Name,Settlement "
                                      "from PJ_RK where id=:v0"), {id});
    // One amount feeds both the wording and the figures, so the two texts on the voucher cannot
    // disagree.
    const Fixed4 money = num(h["money"]);
    set(d, "收款单位", receipt ? companyName : text(h["party"]));
    set(d, "付款单位", receipt ? text(h["party"]) : companyName);
    set(d, "附加内容", text(h["bz"]));
    set(d, "金额大写", words(money));
    set(d, "金额小写", QStringLiteral("￥") + amount(money));
    set(d, "经办人", text(h["Personnel_Name"]));
    set(d, "结算方式", text(h["Settlement"]));
    set(d, "日期", text(h["Date_Time"]));
    set(d, "单号", text(h["id"]));
    return d;
}

} // namespace

QString balanceNote(const QVariant& balance)
{
    const Fixed4 b = num(balance);
    // The label carries the direction, so a negative balance is negated before formatting. Zero
    // takes the owing label and prints as 0.00.
    return b.isNegative() ? QStringLiteral("客户预付：") + amount(-b) : QStringLiteral("客户欠款：") + amount(b);
}

PrintData PrintRK(const QSqlDatabase& db, const QString& id) { return goodsDocument(db, id, Goods::Receipt); }
PrintData PrintTH(const QSqlDatabase& db, const QString& id) { return goodsDocument(db, id, Goods::PurchaseReturn); }
PrintData PrintXS(const QSqlDatabase& db, const QString& id) { return goodsDocument(db, id, Goods::Sale); }
PrintData PrintXSTH(const QSqlDatabase& db, const QString& id) { return goodsDocument(db, id, Goods::SalesReturn); }
PrintData PrintBSD(const QSqlDatabase& db, const QString& id) { return lossOrOverflow(db, id, true); }
PrintData PrintBYD(const QSqlDatabase& db, const QString& id) { return lossOrOverflow(db, id, false); }

PrintData PrintSKD(const QSqlDatabase& db, const QString& id, const QString& companyName)
{
    return voucher(db, id, companyName, true);
}

PrintData PrintFKD(const QSqlDatabase& db, const QString& id, const QString& companyName)
{
    return voucher(db, id, companyName, false);
}

// Both halves of a transfer share one document number. Listing them together would print each part
// twice, so the lines come from one half and the other is asked just for its warehouse.
static PrintData transfer(const QSqlDatabase& db, const QString& id, Source source)
{
    const QString table = linesTable(source);
    PrintData d;
    d.kind = QStringLiteral("dbd");
    report::DataSet lines({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"),
                           QStringLiteral("zje"), QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("bz")});
    // The receiving half (kind 8) carries the lines; the sending half (kind 7) only its warehouse.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select s.P_ID,p.P_Name,s.Dj,s.Sl,p.P_Unit,p.P_Import,s.bz "
                                          "from %1 s left join PartBasic p on p.P_ID=s.P_ID "
                                          "where s.id=:v0 and s.Zt=8 order by s.Auto_ID")
                               .arg(table),
                           {id});
    while (q.next()) {
        const Fixed4 price = num(q.value(2));
        const Fixed4 qty = num(q.value(3));
        lines.appendRow({field(q.value(0)), field(q.value(1)), value(price), value(qty), value(price * qty),
                         field(q.value(4)), q.value(5), field(q.value(6))});
    }
    d.lines1 = lines;
    // Each line repeats the header columns, so the first line of the receiving half is enough. If
    // either half has no rows, its texts come out empty and the rest still prints.
    const Row in = firstRow(db, QStringLiteral("select id,Date_Time,W_Name,Personnel_Name from %1 "
                                               "where id=:v0 and Zt=8 order by Auto_ID limit 1").arg(table), {id});
    const Row out = firstRow(db, QStringLiteral("select W_Name from %1 where id=:v0 and Zt=7 order by Auto_ID limit 1").arg(table),
                             {id});
    set(d, "日期", text(in["Date_Time"]));
    set(d, "单号", text(in["id"]));
    set(d, "收货仓库", text(in["W_Name"]));
    set(d, "经办人", text(in["Personnel_Name"]));
    set(d, "备注", QString());
    set(d, "发货仓库", text(out["W_Name"]));
    return d;
}

PrintData PrintDBD(const QSqlDatabase& db, const QString& id) { return transfer(db, id, Source::Live); }

// A repair order's parts and labour lines with its header. Reversed, from the archive, which keeps
// the vehicle and fee columns but no prepayment, no labour rate nor the customer's address; part
// lines keep their rate (none kept: 1).
static PrintData repairOrder(const QSqlDatabase& db, const QString& id, Source source)
{
    const bool archived = source == Source::Archive;
    const QString table = linesTable(source);
    PrintData d;
    d.kind = QStringLiteral("wxd");
    report::DataSet parts({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"),
                           QStringLiteral("zje"), QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("dzl"),
                           QStringLiteral("bz"), QStringLiteral("P_Type")});
    // wx_zt splits the order's rows in the shared lines table: 0 for parts, 1 for labour. For
    // labour rows P_ID holds a repair item's code, which is why the second query joins
    // RepairBasic.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select s.P_ID,p.P_Name,s.Dj,s.Sl,s.dzl,p.P_Unit,p.P_Import,s.bz,p.P_Type "
                                          "from %1 s left join PartBasic p on p.P_ID=s.P_ID "
                                          "where s.id=:v0 and s.wx_zt=0 order by s.Auto_ID")
                               .arg(table),
                           {id});
    while (q.next()) {
        const Fixed4 price = num(q.value(2));
        const Fixed4 qty = num(q.value(3));
        // The default of 1 applies to the archive only; a live line's rate is taken as read.
        const Fixed4 rate = archived && q.value(4).isNull() ? Fixed4::fromInt(1) : num(q.value(4));
        parts.appendRow({field(q.value(0)), field(q.value(1)), value(price), value(qty), value(price * qty * rate),
                         field(q.value(5)), q.value(6), value(rate), field(q.value(7)), field(q.value(8))});
    }
    QStringList labourFields{QStringLiteral("Auto_ID"), QStringLiteral("P_ID"), QStringLiteral("R_Name"), QStringLiteral("dj"),
                             QStringLiteral("sl"),      QStringLiteral("ze"),   QStringLiteral("Personnel_Name")};
    // The rate column sits before the remark, so leaving it out for the archive moves the remark
    // one place forward. The field list, the select and the row code all have to follow the same
    // condition.
    if (!archived)
        labourFields << QStringLiteral("dzl");
    labourFields << QStringLiteral("bz");
    report::DataSet labour(labourFields);
    // The %2 marker is filled with "s.dzl," for live orders and with nothing for archived ones.
    // The remark is therefore column 8 live and column 7 archived.
    q = db::exec(db,
                 QStringLiteral("select s.Auto_ID,s.P_ID,r.R_Name,s.Dj,s.Sl,s.ze,s.Personnel_Name_wx,%2s.bz "
                                "from %1 s left join RepairBasic r on r.R_ID=s.P_ID "
                                "where s.id=:v0 and s.wx_zt=1 order by s.Auto_ID")
                     .arg(table, archived ? QString() : QStringLiteral("s.dzl,")),
                 {id});
    while (q.next()) {
        // The labour total is the stored ze, not a product of price and quantity as for parts.
        QVariantList row{q.value(0),           field(q.value(1)),      field(q.value(2)), value(num(q.value(3))),
                         value(num(q.value(4))), value(num(q.value(5))), field(q.value(6))};
        if (!archived)
            row << value(num(q.value(7)));
        row << field(q.value(archived ? 7 : 8));
        labour.appendRow(row);
    }
    d.lines1 = parts;
    d.lines2 = labour;

    // The archive select renames dw_id and dw_Name to C_id and C_Name, so the code below reads
    // either source by the same names. The intake columns are fetched for live orders alone.
    const Row h = archived
        ? firstRow(db,
                   QStringLiteral("select id,Date_Time,dw_id as C_id,dw_Name as C_Name,CarNO,CType,bz,Personnel_Name,Settlement,"
                                  "Other_je,YS_je,SS_je,YH_je,YFK_JE,Linkman,Tel,JC_Date_Time from Del_pj where id=:v0"),
                   {id})
        : firstRow(db,
                   QStringLiteral("select id,Date_Time,C_id,C_Name,CarNO,CType,bz,Personnel_Name,Settlement,Other_je,"
                                  "YS_je,SS_je,YH_je,YFK_JE,Linkman,Tel,JC_Date_Time,wxlb,Begin_Date_Time,"
                                  "End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,Next_by from PJ_CK where id=:v0"),
                   {id});
    // The customer by code; an order whose code no longer matches finds it by name. The archive
    // prints the name it kept.
    Row c;
    // For an archived order this row stays empty, so found() is false and the customer's name
    // falls back to the one in the header.
    if (!archived) {
        c = firstRow(db, QStringLiteral("select C_ID,C_Name,C_Money,C_Address from CustomerBasic where C_ID=:v0"), {h["C_id"]});
        // The second lookup needs a header that exists; without the h.found() test a missing order
        // would search for a customer by a NULL name. Where several customers share the name, the
        // lowest C_ID is taken.
        if (!c.found() && h.found())
            c = firstRow(db, QStringLiteral("select C_ID,C_Name,C_Money,C_Address from CustomerBasic where C_Name=:v0 "
                                            "order by C_ID limit 1"),
                         {h["C_Name"]});
    }
    // The owed amount below is total less paid, discount and prepayment: 1000 with 600 paid, 50
    // discount and 100 prepaid leaves 250.00.
    const Fixed4 total = num(h["YS_je"]);
    const Fixed4 paid = num(h["SS_je"]);
    const Fixed4 discount = num(h["YH_je"]);
    const Fixed4 prepaid = num(h["YFK_JE"]);
    set(d, "客户", c.found() ? text(c["C_Name"]) : text(h["C_Name"]));
    set(d, "联系人", text(h["Linkman"]));
    set(d, "联系电话", text(h["Tel"]));
    if (!archived)
        set(d, "联系地址", text(c["C_Address"]));
    set(d, "日期", text(h["Date_Time"]));
    set(d, "单号", text(h["id"]));
    set(d, "车牌号码", text(h["CarNO"]));
    set(d, "品牌车型", text(h["CType"]));
    set(d, "交车日期", text(h["JC_Date_Time"]));
    set(d, "经办人", text(h["Personnel_Name"]));
    set(d, "其它费用", amount(num(h["Other_je"])));
    set(d, "费用大写", words(total));
    set(d, "费用小写", amount(total));
    set(d, "实收大写", words(paid));
    set(d, "实收小写", amount(paid));
    set(d, "优惠金额", amount(discount));
    set(d, "欠款金额", amount(total - paid - discount - prepaid));
    set(d, "结算方式", text(h["Settlement"]));
    set(d, "备注", text(h["bz"]));
    // Returns before the intake, next service, balance and prepayment variables. They remain unset
    // in a reprint, not set to empty.
    if (archived)
        return d;
    setIntake(d, h);
    set(d, "下次保养", text(h["Next_by"]));
    set(d, "客户欠款", c.found() ? balanceNote(c["C_Money"]) : QString());
    set(d, "预付款扣除", prepaymentNote(prepaid));
    return d;
}

PrintData PrintWXD(const QSqlDatabase& db, const QString& id) { return repairOrder(db, id, Source::Live); }

// The estimate reads everything from Quotations. Part and labour names are stored on its rows, so
// there is no join and a later change to the master data does not alter the print.
PrintData PrintGJD(const QSqlDatabase& db, const QString& id)
{
    PrintData d;
    d.kind = QStringLiteral("gjd");
    report::DataSet parts({QStringLiteral("Auto_ID"), QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Unit"),
                           QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("bz"),
                           QStringLiteral("Replace_ZT"), QStringLiteral("dzl")});
    report::DataSet labour({QStringLiteral("Auto_ID"), QStringLiteral("P_ID"), QStringLiteral("R_Name"), QStringLiteral("dj"),
                            QStringLiteral("sl"), QStringLiteral("ze"), QStringLiteral("bz"), QStringLiteral("dzl")});
    // One query fetches both sorts of row, and the loop sends each to its dataset by wx_zt. The
    // filter on 0 and 1 matters because the loop treats whatever is not 0 as labour.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select Auto_ID,P_ID,P_Name,P_Unit,dj,sl,dzl,zje,bz,Replace_ZT,wx_zt "
                                          "from Quotations where id=:v0 and wx_zt in (0,1) order by Auto_ID"),
                           {id});
    // Part totals are recomputed from price, quantity and rate, while labour prints the stored zje
    // in its "ze" field. The two datasets order their fields differently, so each row list follows
    // its own.
    while (q.next()) {
        const Fixed4 price = num(q.value(4));
        const Fixed4 qty = num(q.value(5));
        const Fixed4 rate = num(q.value(6));
        if (q.value(10).toInt() == 0)
            parts.appendRow({q.value(0), field(q.value(1)), field(q.value(2)), field(q.value(3)), value(price), value(qty),
                             value(price * qty * rate), field(q.value(8)), q.value(9), value(rate)});
        else
            labour.appendRow({q.value(0), field(q.value(1)), field(q.value(2)), value(price), value(qty),
                              value(num(q.value(7))), field(q.value(8)), value(rate)});
    }
    d.lines1 = parts;
    d.lines2 = labour;

    // The header columns are repeated on the rows of the estimate, and the first by Auto_ID
    // supplies them. The grand total adds the three stored sums, not the lines read above: 100
    // parts, 50 labour and 0 other give "150".
    const Row h = firstRow(db,
                           QStringLiteral("select id,Date_Time,C_Name,CarNO,C_Type,Personnel_Name,pj_je,wx_je,Other_je,"
                                          "C_Linkman,C_Tel,wxlb,Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh "
                                          "from Quotations where id=:v0 order by Auto_ID limit 1"),
                           {id});
    // The estimate prints its amounts as stored (150, not 150.00).
    const Fixed4 total = num(h["pj_je"]) + num(h["wx_je"]) + num(h["Other_je"]);
    set(d, "客户", text(h["C_Name"]));
    set(d, "联系人", text(h["C_Linkman"]));
    set(d, "联系电话", text(h["C_Tel"]));
    set(d, "日期", text(h["Date_Time"]));
    set(d, "单号", text(h["id"]));
    set(d, "车牌号码", text(h["CarNO"]));
    set(d, "品牌车型", text(h["C_Type"]));
    set(d, "经办人", text(h["Personnel_Name"]));
    set(d, "其它费用", text(h["Other_je"]));
    set(d, "费用大写", words(total));
    set(d, "费用小写", h.found() ? bareNumber(total) : QString());
    set(d, "备注", QString());
    setIntake(d, h);
    return d;
}

PrintData PrintWXD_HC(const QSqlDatabase& db, const QString& id) { return repairOrder(db, id, Source::Archive); }

PrintData PrintRK_HC(const QSqlDatabase& db, const QString& id) { return goodsDocument(db, id, Goods::Receipt, Source::Archive); }
PrintData PrintTH_HC(const QSqlDatabase& db, const QString& id)
{
    return goodsDocument(db, id, Goods::PurchaseReturn, Source::Archive);
}
PrintData PrintXS_HC(const QSqlDatabase& db, const QString& id) { return goodsDocument(db, id, Goods::Sale, Source::Archive); }
PrintData PrintXSTH_HC(const QSqlDatabase& db, const QString& id)
{
    return goodsDocument(db, id, Goods::SalesReturn, Source::Archive);
}
PrintData PrintDBD_HC(const QSqlDatabase& db, const QString& id) { return transfer(db, id, Source::Archive); }
PrintData PrintBSD_HC(const QSqlDatabase& db, const QString& id) { return lossOrOverflow(db, id, true, Source::Archive); }
PrintData PrintBYD_HC(const QSqlDatabase& db, const QString& id) { return lossOrOverflow(db, id, false, Source::Archive); }

// Works from the archive alone and does not check whether the number exists there: an unknown
// number gives a value with empty lines, not nullopt.
std::optional<PrintData> buildReprint(Method method, const QSqlDatabase& db, const QString& id)
{
    switch (method) {
    case Method::RK: return PrintRK_HC(db, id);
    case Method::TH: return PrintTH_HC(db, id);
    case Method::XS: return PrintXS_HC(db, id);
    case Method::XSTH: return PrintXSTH_HC(db, id);
    case Method::WXD: return PrintWXD_HC(db, id);
    case Method::DBD: return PrintDBD_HC(db, id);
    case Method::BSD: return PrintBSD_HC(db, id);
    case Method::BYD: return PrintBYD_HC(db, id);
    // The estimate and both vouchers end here, and so does a value outside the enum; build throws
    // for the latter.
    default: return std::nullopt;
    }
}

// companyName is used by the two vouchers and ignored for the other kinds.
PrintData build(Method method, const QSqlDatabase& db, const QString& id, const QString& companyName)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when Method gains a value.
    switch (method) {
    case Method::RK: return PrintRK(db, id);
    case Method::TH: return PrintTH(db, id);
    case Method::XS: return PrintXS(db, id);
    case Method::XSTH: return PrintXSTH(db, id);
    case Method::WXD: return PrintWXD(db, id);
    case Method::GJD: return PrintGJD(db, id);
    case Method::DBD: return PrintDBD(db, id);
    case Method::BSD: return PrintBSD(db, id);
    case Method::BYD: return PrintBYD(db, id);
    case Method::SKD: return PrintSKD(db, id, companyName);
    case Method::FKD: return PrintFKD(db, id, companyName);
    }
    // Reached only with a value outside the listed cases. The return after it satisfies the
    // function's signature and is not meant to deliver an empty document.
    info(method); // throws: no such method
    return {};
}

} // namespace docprint
