// The business history on documents posted by the services: the two lists (one row per document
// and kind, filters, the reversed page), the reversal through the window's command (right, dialog,
// shortfall policy, balances, Cancel, a failure), and the reprints of reversed documents against
// what the live print showed, each read back from its PDF.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/history/HistoryQueries.h"
#include "docservices/history/HistoryWindow.h"
#include "docservices/print/DocumentPrint.h"
#include "platform/Db.h"
#include "platform/excel/ExcelReader.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateFiles.h"
#include "platform/reportkit/DateRangeBar.h"
#include "posting/Reversal.h"
#include "posting/StockDocuments.h"
#include "purchasing/PurchasePosting.h"
#include "repair/posting/RepairPosting.h"
#include "sales/SalePosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/PostingHarness.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cstring>

using money::Fixed4;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

const QDate kDay(2026, 12, 14);
const QString kWare = QStringLiteral("总库");
const QString kWare2 = QStringLiteral("二号库");

ledger::Context contextFor(const QSqlDatabase& db, const QDate& day = kDay, int minute = 5)
{
    ledger::Context ctx = testing::fixedContext(db, QDateTime(day, QTime(10, minute, 30)));
    ctx.params.fkc = true;
    ctx.params.jfje = 10;
    ctx.params.jfjf = 1;
    return ctx;
}

// G1 a supplier; K1 a cash customer, K2 an account customer; P1 and P2 in the catalogue; the
// operator admin sees both warehouses.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("二号库")});
    db::execScript(db, QStringLiteral(
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Money) values('G1','华通配件','HTPJ',0);\n"
        "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Money,C_Jf,mr) values('K1','散客','SK',0,0,1),"
        "('K2','李记汽修','LJQX',0,0,0);\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套'),('P2','机油滤清器','个');\n"
        "insert into RepairBasic(R_ID,R_Name) values('R1','更换刹车片');\n"
        "insert into Settlement(Settlement) values('现金'),('微信');\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','王芳'),('02','张明')"));
    loginState().UserWarehouses = {kWare, kWare2};
}

struct L {
    const char* part;
    const char* qty;
    const char* price;
};

purchasing::PurchaseDoc purchase(const QList<L>& lines, const char* paid, bool ret = false)
{
    purchasing::PurchaseDoc d;
    d.kind = ret ? purchasing::DocKind::Return : purchasing::DocKind::Receipt;
    d.date = kDay;
    d.supplierId = QStringLiteral("G1");
    d.warehouse = kWare;
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = ret ? QStringLiteral("FP-TH") : QStringLiteral("FP-77");
    for (const L& l : lines)
        d.lines << purchasing::PurchaseLine{QString::fromLatin1(l.part), dec(l.price), dec(l.qty), QStringLiteral("备注")};
    d.paid = dec(paid);
    return d;
}

sales::SaleDoc sale(const QList<L>& lines, const char* paid, const char* customer = "K1", bool ret = false)
{
    sales::SaleDoc d;
    d.kind = ret ? sales::DocKind::Return : sales::DocKind::Sale;
    d.date = kDay;
    d.customerId = QString::fromLatin1(customer);
    d.warehouse = kWare;
    d.handler = QStringLiteral("张明");
    d.settlement = QStringLiteral("微信");
    for (const L& l : lines) {
        sales::SaleLine s;
        s.partId = QString::fromLatin1(l.part);
        s.qty = dec(l.qty);
        s.price = dec(l.price);
        s.rate = dec("0.9");
        d.lines << s;
    }
    d.paid = dec(paid);
    return d;
}

QString postPurchase(const ledger::Context& ctx, purchasing::PurchaseDoc d)
{
    d.number = purchasing::nextNumber(ctx, d.kind, d.date);
    return purchasing::post(ctx, d).number;
}

QString postSale(const ledger::Context& ctx, sales::SaleDoc d)
{
    d.number = sales::nextNumber(ctx, d.kind, d.date);
    return sales::post(ctx, d).number;
}

QString postStock(const ledger::Context& ctx, posting::StockKind kind, const QList<L>& lines, const QString& receiver = {},
                  const QString& warehouse = kWare)
{
    posting::StockDocument d;
    d.kind = kind;
    d.number = posting::nextStockNumber(ctx, kind, kDay);
    d.date = kDay;
    d.warehouse = warehouse;
    d.receiver = receiver;
    d.handler = QStringLiteral("王芳");
    for (const L& l : lines)
        d.lines << posting::StockDocLine{QString::fromLatin1(l.part), dec(l.price), dec(l.qty), QStringLiteral("盘点差")};
    return posting::postStockDocument(ctx, d).number;
}

// A repair order of K2 through the repair posting: P1 2 × 100 at 0.9 from 总库, a labour line
// of 80 done by 王师傅, 10 of other fees; 270 in all, 200 received.
QString repairOrder(const ledger::Context& ctx)
{
    repair::RepairOrder o;
    o.date = kDay;
    o.number = repair::nextNumber(ctx, o.date);
    o.customerId = QStringLiteral("K2");
    o.linkman = QStringLiteral("李先生");
    o.tel = QStringLiteral("13905710001");
    o.carNo = QStringLiteral("浙A3K721");
    o.carType = QStringLiteral("丰田卡罗拉");
    o.category = QStringLiteral("保养");
    o.due = QDateTime(kDay, QTime(18, 0));
    o.handler = QStringLiteral("张明");
    o.warehouse = kWare;
    o.settlement = QStringLiteral("现金");
    o.parts << repair::PartLine{QStringLiteral("P1"), dec("100"), dec("2"), dec("0.9"), dec("180"), {}, 0};
    repair::LabourLine l;
    l.itemId = QStringLiteral("R1");
    l.price = dec("80");
    l.hours = dec("1");
    l.amount = dec("80");
    l.mechanic = QStringLiteral("王师傅");
    o.labour << l;
    o.other = dec("10");
    o.received = dec("200");
    return repair::post(ctx, o).number;
}

// The rows of a list as "id|zt|W_Name|DW_Name|ys|ss|yh_je|qkje", amounts with two decimals.
QStringList listed(const QSqlDatabase& db, const reports::SearchQuery& q, bool withText = false)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next()) {
        const auto a = [&](const char* f) { return Fixed4::fromVariant(r.value(QString::fromLatin1(f))).toString(2); };
        QString line = r.value(QStringLiteral("id")).toString() + u'|' + r.value(QStringLiteral("zt")).toString() + u'|'
                       + r.value(QStringLiteral("W_Name")).toString() + u'|' + r.value(QStringLiteral("DW_Name")).toString()
                       + u'|' + a("ys") + u'|' + a("ss") + u'|' + a("yh_je") + u'|' + a("qkje");
        if (withText)
            line += u'|' + r.value(QStringLiteral("ztsm")).toString();
        out << line;
    }
    return out;
}

// The rows documentRows hands over, as "id|zt|Date_Time|U_Name|W_Name|DW_Name|ys|ss|yh_je|qkje".
QStringList handed(const QSqlDatabase& db, const history::Filter& f)
{
    QStringList out;
    history::documentRows(db, f, [&out](const history::DocumentRow& r) {
        const auto a = [](const std::optional<double>& v) { return v ? Fixed4::fromDouble(*v).toString(2) : QStringLiteral("NULL"); };
        QStringList cells{QString::fromUtf8(r.id), QString::number(r.zt)};
        for (const QByteArrayView t : {r.dateTime, r.user, r.warehouse, r.counterpart})
            cells << QString::fromUtf8(t);
        out << cells.join(u'|') + u'|' + a(r.ys) + u'|' + a(r.ss) + u'|' + a(r.yhJe) + u'|' + a(r.qkje);
    });
    return out;
}

history::Filter day()
{
    history::Filter f;
    f.from = kDay;
    f.to = kDay;
    return f;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

using Vars = QList<std::pair<QString, QString>>;

Vars vars(const docprint::PrintData& d)
{
    Vars out;
    for (const QString& n : d.variables.names())
        out.append({n, d.variables.value(n)});
    return out;
}

QStringList lines(const std::optional<report::DataSet>& ds)
{
    QStringList out;
    if (!ds)
        return out;
    for (int r = 0; r < ds->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds->fieldNames().size(); ++c) {
            const QVariant v = ds->value(r, c);
            cells << (v.typeId() == QMetaType::Double ? Fixed4::fromVariant(v).toString(2) : v.toString());
        }
        out << ds->fieldNames().join(u',') + u'=' + cells.join(u'|');
    }
    return out;
}

// The first grid row whose number is id; -1 when none.
int rowOf(grid::DataGrid* g, const QString& id)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QStringLiteral("id")).toString() == id)
            return r;
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(Vars)

class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void oneRowPerDocumentAndKind();
    void filters();
    void firstLineOfTheRange();
    void stockDocumentsGroupedByNumberAndKind();
    void emptyNumberReadFirst();
    void readAloneAsTheStatement();
    void reversedPageShowsWhatWasReversed();
    void counterpartPicker();
    void windowOpensEmpty();
    void counterpartChosenRunsTheQuery();
    void reverseThroughTheCommand_data();
    void reverseThroughTheCommand();
    void transferAndLossThroughTheWindow();
    void footerSumsLikeAmountsOnly();
    void stockDocumentsShowZeroAmounts();
    void cancelAndRightChangeNothing();
    void failureReportedAndNothingChanged();
    void reprintsMatchTheLivePrint_data();
    void reprintsMatchTheLivePrint();
    void reprintFromTheReversedPage();
    void printAndExportTheActivePage();

private:
    std::unique_ptr<testing::OpenSet> m_set;
    QTemporaryDir m_out;
};

void TestHistory::initTestCase()
{
    report::setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    QVERIFY(m_out.isValid());
}

void TestHistory::init()
{
    m_set = std::make_unique<testing::OpenSet>();
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().SysFkc = true;
    loginState().SysCKTS = false;
    seed(m_set->db());
}

void TestHistory::cleanup() { m_set.reset(); }

// A transfer lists once per warehouse side, a repair order once whatever its labour line's
// warehouse; each document with its header's amounts, stock documents with their goods value;
// ordered by date and number.
void TestHistory::oneRowPerDocumentAndKind()
{
    const QSqlDatabase db = m_set->db();
    const QString rk = postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}, {"P2", "5", "8"}, {"P1", "2", "21"}}, "100"));
    const QString ct = postPurchase(contextFor(db, kDay, 2), purchase({{"P2", "1", "8"}}, "8", true));
    const QString ck = postSale(contextFor(db, kDay, 3), sale({{"P1", "2", "50"}, {"P2", "1", "20"}}, "60", "K2"));
    const QString xt = postSale(contextFor(db, kDay, 4), sale({{"P2", "1", "20"}}, "18", "K1", true));
    const QString db1 = postStock(contextFor(db, kDay, 5), posting::StockKind::Transfer, {{"P1", "3", "20"}, {"P2", "1", "8"}}, kWare2);
    const QString bs = postStock(contextFor(db, kDay, 6), posting::StockKind::Loss, {{"P2", "2", "8"}});
    const QString wx = repairOrder(contextFor(db, kDay, 7));
    QCOMPARE(listed(db, history::allDocuments(day())),
             (QStringList{rk + "|2|总库|华通配件|282.00|100.00|0.00|182.00",
                          ct + "|3|总库|华通配件|-8.00|-8.00|0.00|0.00",
                          ck + "|4|总库|李记汽修|108.00|60.00|0.00|48.00",
                          xt + "|5|总库|散客|-18.00|-18.00|0.00|0.00",
                          db1 + "|7|总库||68.00|68.00|0.00|0.00",
                          db1 + "|8|二号库||68.00|68.00|0.00|0.00",
                          bs + "|9|总库||16.00|16.00|0.00|0.00",
                          wx + "|6|总库|李记汽修|270.00|200.00|0.00|70.00"}));
    // A stock document's remark is its first line's.
    const reports::SearchQuery q = history::allDocuments(day());
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QStringList remarks;
    while (r.next())
        remarks << r.value(QStringLiteral("BZ")).toString();
    QCOMPARE(remarks, (QStringList{"", "", "", "", "盘点差", "盘点差", "盘点差", ""}));
    // Another day lists nothing; the all-time range lists the same.
    history::Filter other = day();
    other.from = other.to = kDay.addDays(1);
    QCOMPARE(listed(db, history::allDocuments(other)), QStringList());
    history::Filter all = day();
    all.from = QDate(2000, 1, 1);
    all.to = kDay.addDays(30);
    QCOMPARE(listed(db, history::allDocuments(all)).size(), 8);
}

void TestHistory::filters()
{
    const QSqlDatabase db = m_set->db();
    const QString rk = postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}}, "0"));
    const QString ck = postSale(contextFor(db, kDay, 3), sale({{"P1", "2", "50"}}, "0", "K2"));
    const QString xt = postSale(contextFor(db, kDay, 4), sale({{"P1", "1", "50"}}, "0", "K1", true));
    const QString db1 = postStock(contextFor(db, kDay, 5), posting::StockKind::Transfer, {{"P1", "3", "20"}}, kWare2);
    const auto ids = [&db](const history::Filter& f) {
        QStringList out;
        for (const QString& l : listed(db, history::allDocuments(f)))
            out << l.section(u'|', 0, 1);
        return out;
    };
    history::Filter f = day();
    f.type = history::typeNames().indexOf(QStringLiteral("调拔单"));
    QCOMPARE(ids(f), (QStringList{db1 + "|7", db1 + "|8"}));
    f.type = history::typeNames().indexOf(QStringLiteral("销售退货单"));
    QCOMPARE(ids(f), QStringList{xt + "|5"});
    // The counterpart compares the whole name: a part of it finds nothing.
    f = day();
    f.counterpart = QStringLiteral("李记汽修");
    QCOMPARE(ids(f), QStringList{ck + "|4"});
    f.counterpart = QStringLiteral("李记");
    QCOMPARE(ids(f), QStringList());
    f.counterpart = QStringLiteral("   ");
    QCOMPARE(ids(f).size(), 5);
    // A fragment of the number or of the invoice number; % is taken literally.
    f = day();
    f.number = rk.left(6);
    QCOMPARE(ids(f), QStringList{rk + "|2"});
    f.number = QStringLiteral("P-77");
    QCOMPARE(ids(f), QStringList{rk + "|2"});
    f.number = QStringLiteral("%");
    QCOMPARE(ids(f), QStringList());
    // Warehouse, handler and payment method.
    f = day();
    f.warehouse = kWare2;
    QCOMPARE(ids(f), QStringList{db1 + "|8"});
    f = day();
    f.handler = QStringLiteral("张明");
    QCOMPARE(ids(f), (QStringList{ck + "|4", xt + "|5"}));
    f.settlement = QStringLiteral("现金");
    QCOMPARE(ids(f), QStringList());
}

// A document's row carries its first line of the range (number as that line holds it, date,
// operator), whether or not a line condition is set; its lines' numbers compare ignoring case; a
// document whose header is gone is left out; a stock document sums every line of the range; the
// headers' rowids may run far beyond their number.
void TestHistory::firstLineOfTheRange()
{
    const QSqlDatabase db = m_set->db();
    const QString rk = postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}, {"P2", "5", "8"}, {"P1", "2", "21"}}, "100"));
    const QString ck = postSale(contextFor(db, kDay, 3), sale({{"P1", "2", "50"}}, "0", "K2"));
    const QString bs = postStock(contextFor(db, kDay, 6), posting::StockKind::Loss, {{"P2", "2", "8"}, {"P1", "1", "20"}});
    QList<qint64> lines;
    QSqlQuery q = db::exec(db, QStringLiteral("select Auto_ID from StockChange where id=:v0 order by Auto_ID"), {rk});
    while (q.next())
        lines << q.value(0).toLongLong();
    QCOMPARE(lines.size(), 3);
    const auto update = [&db](const char* set, qint64 line) {
        db::exec(db, QStringLiteral("update StockChange set %1 where Auto_ID=:v0").arg(QString::fromUtf8(set)), {line});
    };
    update("Date_Time='2026-12-13 09:00:00',U_Name='甲'", lines[0]);
    update("id=lower(id),U_Name='乙'", lines[1]);
    update("U_Name='丙'", lines[2]);
    db::exec(db, QStringLiteral("delete from PJ_CK where id=:v0"), {ck});

    const QString loss = bs + "|9|2026-12-14 10:06:30|admin|总库||36.00|36.00|0.00|0.00";
    history::Filter f = day();
    const QStringList oneDay{rk.toLower() + "|2|2026-12-14 10:01:30|乙|总库|华通配件|282.00|100.00|0.00|182.00", loss};
    QCOMPARE(handed(db, f), oneDay);
    f.warehouse = kWare; // read by allDocuments itself
    QCOMPARE(handed(db, f), oneDay);
    f = day();
    f.from = kDay.addDays(-1);
    const QStringList twoDays{rk + "|2|2026-12-13 09:00:00|甲|总库|华通配件|282.00|100.00|0.00|182.00", loss};
    QCOMPARE(handed(db, f), twoDays);
    f.warehouse = kWare;
    QCOMPARE(handed(db, f), twoDays);
    // A header's rowid far beyond the rows changes nothing.
    db::exec(db, QStringLiteral("update PJ_RK set rowid=4611686018427387904 where id=:v0"), {rk});
    QCOMPARE(handed(db, day()), oneDay);
}

// A line with an empty number, read first on its side, is a document of its own (without a
// header, left out): it takes nothing from the other side's documents.
void TestHistory::emptyNumberReadFirst()
{
    const QSqlDatabase db = m_set->db();
    const QString ck = postSale(contextFor(db, kDay, 1), sale({{"P1", "2", "50"}}, "0", "K2"));
    const QString rk = postPurchase(contextFor(db, kDay, 2), purchase({{"P1", "10", "20"}}, "100"));
    db::exec(db, QStringLiteral("update StockChange set id='' where id=:v0"), {ck});
    QCOMPARE(handed(db, day()), QStringList{rk + "|2|2026-12-14 10:02:30|admin|总库|华通配件|200.00|100.00|0.00|100.00"});
    history::Filter f = day();
    f.warehouse = kWare;
    QCOMPARE(handed(db, f), handed(db, day()));
}

// The lines read alone give the rows allDocuments gives (a warehouse set), every amount to the
// last bit: outstanding amounts that round at half a unit either way, to -0 and past 100,000;
// documents of one stamp ordered by number whatever its case, a stamp longer than usual. Read as
// the window reads them (suppliers', customers' and stock documents alongside each other) they
// are the same rows.
void TestHistory::readAloneAsTheStatement()
{
    const QSqlDatabase db = m_set->db();
    QStringList sales, purchases;
    for (int i = 0; i < 6; ++i)
        sales << postSale(contextFor(db, kDay, i + 1), sale({{"P1", "1", "50"}}, "0", "K2"));
    for (int i = 0; i < 4; ++i)
        purchases << postPurchase(contextFor(db, kDay, i + 7), purchase({{"P1", "10", "20"}}, "100"));
    // Stock documents of the same stamps as the others, and one a day later.
    const QString loss = postStock(contextFor(db, kDay, 1), posting::StockKind::Loss, {{"P2", "1", "8"}, {"P1", "1", "20"}});
    postStock(contextFor(db, kDay, 7), posting::StockKind::Overflow, {{"P1", "3", "2.5"}});
    const QString later = postStock(contextFor(db, kDay, 2), posting::StockKind::Loss, {{"P2", "2", "8"}});
    db::exec(db, QStringLiteral("update StockChange set Date_Time='2026-12-14 09:00:00' where id=:v0"), {loss});
    db::exec(db, QStringLiteral("update StockChange set Date_Time='2026-12-15 08:00:00' where id=:v0"), {later});
    const double owed[] = {-0.00004, 0.00005, 1.23455, 123456.78915, -99999.99995, 2.675, 1e9 / 3, 0.1 + 0.2, -0.00005, 4.35};
    for (int i = 0; i < 10; ++i) {
        const bool sold = i < 6;
        db::exec(db, sold ? QStringLiteral("update PJ_CK set YS_je=:v0,SS_je=0.1,YH_je=0.2,YFK_JE=0 where id=:v1")
                          : QStringLiteral("update PJ_RK set YF_je=:v0,SF_je=0.1,YH_je=0.2,YFK_JE=0 where id=:v1"),
                 {owed[i] + 0.1 + 0.2, sold ? sales[i] : purchases[i - 6]});
    }
    db::exec(db, QStringLiteral("update StockChange set Date_Time='2026-12-14 09:00:00' where id in (:v0,:v1,:v2,:v3)"),
             {sales[0], sales[1], purchases[0], purchases[1]});
    db::exec(db, QStringLiteral("update StockChange set id=lower(id) where id in (:v0,:v1)"), {sales[1], purchases[0]});
    db::exec(db, QStringLiteral("update StockChange set Date_Time='2026-12-14 09:00:00.000000000001' where id=:v0"), {sales[2]});
    const auto rowsOn = [](const QSqlDatabase& on, const history::Filter& f) {
        QStringList out;
        history::documentRows(on, f, [&out](const history::DocumentRow& r) {
            QStringList cells{QString::fromUtf8(r.id), QString::number(r.zt)};
            for (const QByteArrayView t : {r.dateTime, r.user, r.warehouse, r.counterpart, r.handler, r.settlement, r.remark, r.sumKind})
                cells << QString::fromUtf8(t);
            for (const std::optional<double>& v : {r.ys, r.ss, r.yhJe, r.yfkJe, r.qkje}) {
                quint64 bits = 0;
                if (v)
                    std::memcpy(&bits, &*v, sizeof bits);
                cells << (v ? QString::number(bits, 16) : QStringLiteral("NULL"));
            }
            out << cells.join(u'|') + u'|' + QString::number(r.integers);
        });
        return out;
    };
    const auto rows = [&](const history::Filter& f) { return rowsOn(db, f); };
    history::Filter statement = day();
    statement.warehouse = kWare;
    const QStringList alone = rows(day());
    QCOMPARE(alone.size(), 12);
    QCOMPARE(alone, rows(statement));
    history::Filter days = day();
    days.to = kDay.addDays(1);
    QCOMPARE(rows(days).size(), 13);
    for (const history::Filter& f : {day(), days})
        QCOMPARE(testing::readOnReader<QStringList>(db, [&](const QSqlDatabase& reader) { return rowsOn(reader, f); }), rows(f));
}

// A stock document's row shows its first line by date and line (number as written there, date,
// operator, warehouse, remark) and the goods value of all its lines, numbers compared ignoring
// case; read alone or through allDocuments (a handler set) alike.
void TestHistory::stockDocumentsGroupedByNumberAndKind()
{
    const QSqlDatabase db = m_set->db();
    const QString bs = postStock(contextFor(db, kDay, 6), posting::StockKind::Loss,
                                 {{"P2", "2", "8"}, {"P1", "1", "20"}, {"P2", "1", "8"}});
    const QString by = postStock(contextFor(db, kDay, 7), posting::StockKind::Overflow, {{"P1", "20", "3"}});
    QList<qint64> lines;
    QSqlQuery q = db::exec(db, QStringLiteral("select Auto_ID from StockChange where id=:v0 order by Auto_ID"), {bs});
    while (q.next())
        lines << q.value(0).toLongLong();
    QCOMPARE(lines.size(), 3);
    const auto update = [&db](const QString& set, qint64 line) {
        db::exec(db, QStringLiteral("update StockChange set %1 where Auto_ID=:v0").arg(set), {line});
    };
    update(QStringLiteral("Date_Time='2026-12-14 08:00:00',U_Name='乙',W_Name='%1',bz='先'").arg(kWare2), lines[1]);
    update(QStringLiteral("id=lower(id),U_Name='丙',bz='后',Dj=0.12344"), lines[2]);
    // 2 × 8 + 1 × 20 + 1 × 0.12344 = 36.12344; 3 × 20 = 60.
    const QStringList expected{bs + "|9|2026-12-14 08:00:00|乙|二号库|先|36.1234|36.1234|goods9",
                               by + "|10|2026-12-14 10:07:30|admin|总库|盘点差|60.0000|60.0000|goods10"};
    const auto rows = [&db](const history::Filter& f) {
        QStringList out;
        history::documentRows(db, f, [&out](const history::DocumentRow& r) {
            QStringList cells{QString::fromUtf8(r.id), QString::number(r.zt)};
            for (const QByteArrayView t : {r.dateTime, r.user, r.warehouse, r.remark})
                cells << QString::fromUtf8(t);
            cells << Fixed4::fromDouble(*r.ys).toString(4) << Fixed4::fromDouble(*r.ss).toString(4) << QString::fromUtf8(r.sumKind);
            out << cells.join(u'|');
        });
        return out;
    };
    history::Filter f = day();
    QCOMPARE(rows(f), expected);
    f.handler = QStringLiteral("王芳");
    QCOMPARE(rows(f), expected);
}

// The reversed page lists the archive with the movement text; the first page no longer lists
// the document; both pages of the window show it after a reversal through the window.
void TestHistory::reversedPageShowsWhatWasReversed()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}}, "0"));
    const QString ck = postSale(contextFor(db, kDay, 3), sale({{"P1", "2", "50"}}, "60", "K2"));
    const QString rk = postPurchase(contextFor(db, kDay, 4), purchase({{"P2", "4", "5"}}, "5"));
    reversal::post(contextFor(db), ck, 4);
    reversal::post(contextFor(db), rk, 2);
    QCOMPARE(listed(db, history::reversedDocuments(day()), true),
             (QStringList{ck + "|4|总库|李记汽修|90.00|60.00|0.00|30.00|配件销售",
                          rk + "|2|总库|华通配件|20.00|5.00|0.00|15.00|配件进货"}));
    QCOMPARE(listed(db, history::allDocuments(day())).size(), 1);
    history::Filter f = day();
    f.type = history::typeNames().indexOf(QStringLiteral("进货单"));
    QCOMPARE(listed(db, history::reversedDocuments(f)).size(), 1);
    f.counterpart = QStringLiteral("李记汽修");
    QCOMPARE(listed(db, history::reversedDocuments(f)).size(), 0);
}

void TestHistory::counterpartPicker()
{
    const QSqlDatabase db = m_set->db();
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Stop) values('K9','停用客户',1)"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from (") + history::counterparts(QStringLiteral(" ")).sql + u')'), 3);
    QSqlQuery q = db::exec(db, history::counterparts(QStringLiteral("LJ")).sql, history::counterparts(QStringLiteral("LJ")).args);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("李记汽修"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("客户"));
    QVERIFY(!q.next());
    q = db::exec(db, history::counterparts(QString()).sql);
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QStringLiteral("供货商")); // suppliers first
}

void TestHistory::windowOpensEmpty()
{
    TFzhcx w;
    QCOMPARE(w.objectName(), QStringLiteral("Fzhcx"));
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    QCOMPARE(w.dates->from(), reportkit::today());
    QCOMPARE(w.dates->to(), reportkit::today());
    QCOMPARE(w.AdvComboBox1->currentText(), QStringLiteral("所有单据"));
    QCOMPARE(w.AdvComboBox1->count(), 9);
    QCOMPARE(w.AdvComboBox2->currentText(), QStringLiteral("所有仓库"));
    QCOMPARE(w.AdvComboBox4->currentText(), QStringLiteral("所有员工"));
    QCOMPARE(w.AdvComboBox5->currentText(), QStringLiteral("所有付款"));
    QCOMPARE(w.AdvComboBox5->count(), 3);
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    // The second page offers no reversal.
    QVERIFY(w.SpeedButton13->isEnabled());
    w.PageControl1->setCurrentIndex(1);
    QVERIFY(!w.SpeedButton13->isEnabled());
    QVERIFY(!w.MenuItem7->isEnabled());
    w.PageControl1->setCurrentIndex(0);
    QVERIFY(w.SpeedButton13->isEnabled());
}

// ">" lists suppliers, then customers; taking one puts its whole name in the box and queries.
void TestHistory::counterpartChosenRunsTheQuery()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db), purchase({{"P1", "10", "20"}}, "0"));
    const QString ck = postSale(contextFor(db), sale({{"P1", "2", "50"}}, "0", "K2"));
    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.counterparts->listAll();
    grid::DataGrid* list = w.counterparts->list();
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->value(0, QStringLiteral("lx")).toString(), QStringLiteral("供货商"));
    int k2 = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->value(r, QStringLiteral("id")).toString() == QStringLiteral("K2"))
            k2 = r;
    QVERIFY(k2 > 0);
    list->setCurrentRow(k2);
    w.counterparts->chooseCurrent();
    QCOMPARE(w.counterparts->box()->text(), QStringLiteral("李记汽修"));
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(w.DBGridEh1->value(0, QStringLiteral("id")).toString(), ck);
}

// Through the window's command on documents the services posted: the shortfall policy by Fkc and
// CK_TS, what the balance and the journals get back, the next number. Columns: story, fkc,
// ckts, answer (to the question), message (the last one shown), reversed, and the expected
// balance or stock afterwards.
void TestHistory::reverseThroughTheCommand_data()
{
    QTest::addColumn<QString>("story");
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("after");
    const QString list = QStringLiteral("\r配件编码：P1  库存数量：6  进货数量：10\r");
    QTest::newRow("receipt, 4 of 10 sold, Fkc off: refused") << "receipt" << false << true << true
        << QStringLiteral("下列配件库存数量小于进货数量，不能红冲该进货单") + list << false << "6.0000@20.0000";
    QTest::newRow("Fkc and CK_TS on: asked, Yes") << "receipt" << true << true << true
        << QStringLiteral("下列配件库存数量小于进货数量，请确认是否继续红冲该进货单？") + list << true << "-4.0000@20.0000";
    QTest::newRow("Fkc and CK_TS on: asked, No") << "receipt" << true << true << false
        << QStringLiteral("下列配件库存数量小于进货数量，请确认是否继续红冲该进货单？") + list << false << "6.0000@20.0000";
    QTest::newRow("CK_TS off: passes without a word") << "receipt" << true << false << true << QString() << true
                                                      << "-4.0000@20.0000";
    // A sale of 90 paid 60 at the counter: its receipt row goes, the balance loses the 30 owed.
    QTest::newRow("sale paid at the counter") << "counter" << false << false << true << QString() << true << "0.0000";
    // A sale of 90 paid later by a receipt of 90: the receipt stays, the customer is 90 in credit.
    QTest::newRow("sale paid by a later receipt") << "later" << false << false << true << QString() << true << "-90.0000";
    QTest::newRow("sales return") << "return" << false << false << true << QString() << true << "0.0000";
}

void TestHistory::reverseThroughTheCommand()
{
    QFETCH(QString, story);
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    QFETCH(bool, reversed);
    QFETCH(QString, after);
    const QSqlDatabase db = m_set->db();
    testing::MessageRecorder& messages = m_set->messages;
    const ledger::Context ctx = contextFor(db);
    const QString rk = postPurchase(ctx, purchase({{"P1", "10", "20"}}, "0"));
    QString number, receipt;
    if (story == QStringLiteral("receipt")) {
        postSale(ctx, sale({{"P1", "4", "30"}}, "0"));
        number = rk;
    } else {
        number = postSale(ctx, sale({{"P1", "2", "50"}}, story == QStringLiteral("counter") ? "60" : "0", "K2",
                                    story == QStringLiteral("return")));
        if (story == QStringLiteral("later")) {
            receipt::ReceiptDoc r;
            r.counterpartId = QStringLiteral("K2");
            r.date = kDay;
            r.amount = dec("90");
            r.settlement = QStringLiteral("现金");
            r.handler = QStringLiteral("王芳");
            r.ticked = {number};
            receipt = settle::post(ctx, receipt::customerSide(), r).number;
        }
    }
    loginState().SysFkc = fkc;
    loginState().SysCKTS = ckts;
    const QStringList before = testing::dumpTables(db);

    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.runQuery();
    const int r = rowOf(w.DBGridEh1, number);
    QVERIFY(r >= 0);
    w.DBGridEh1->setCurrentRow(r);
    QString dialogType;
    testing::ModalWatch watch([&](QWidget* modal) {
        if (auto* d = qobject_cast<TFzhcx_hcdj*>(modal)) {
            dialogType = d->Label8->text();
            QCOMPARE(d->Label2->text(), number);
            d->Button1->click();
        }
    });
    messages.clear();
    messages.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
    w.reverseSelected();
    QCOMPARE(dialogType, story == QStringLiteral("receipt") ? QStringLiteral("进货单")
                         : story == QStringLiteral("return") ? QStringLiteral("销售退货单")
                                                            : QStringLiteral("销售单"));
    QCOMPARE(messages.last(), message);
    if (!message.isEmpty())
        QCOMPARE(messages.shown().last().caption, message.contains(QStringLiteral("请确认")) ? msg::kQuestionCaption
                                                                                            : msg::kInfoCaption);
    // The lists were read again: the document moved to the reversed page, or stayed.
    QCOMPARE(rowOf(w.DBGridEh1, number) >= 0, !reversed);
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(rowOf(w.DBGridEh2, number) >= 0, reversed);
    if (!reversed) {
        QCOMPARE(testing::dumpTables(db), before);
        QCOMPARE(stockOf(db, QStringLiteral("P1")), after);
        return;
    }
    if (story == QStringLiteral("receipt")) {
        QCOMPARE(stockOf(db, QStringLiteral("P1")), after);
    } else {
        QCOMPARE(row(db, QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")), after);
        QCOMPARE(count(db, QStringLiteral("select count(*) from KhFk where Fk_ID=:v0"), {number}), 0);
        if (!receipt.isEmpty()) {
            QCOMPARE(count(db, QStringLiteral("select count(*) from KhFk where Fk_ID=:v0 and FkTo_ID=:v1"), {receipt, number}), 1);
            QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where id=:v0"), {receipt}), 1);
        }
        // The number is never issued again.
        const sales::DocKind kind = story == QStringLiteral("return") ? sales::DocKind::Return : sales::DocKind::Sale;
        QCOMPARE(sales::nextNumber(ctx, kind, kDay).right(5), QStringLiteral("-0002"));
    }
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Stock documents through the window: a transfer is listed under "调拔单" once per warehouse side;
// reversed from its sending row it asks by the receiver's stock, and after Yes the sender has its
// goods back and neither side is listed. A loss is reversed without a question.
// The footer sums receivables, payables and goods values apart: a sum shows while the rows shown
// carry one kind of amount, a transfer counted once; rows of several kinds leave it empty.
void TestHistory::footerSumsLikeAmountsOnly()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}, {"P2", "5", "8"}, {"P1", "2", "21"}}, "100"));
    postPurchase(contextFor(db, kDay, 2), purchase({{"P2", "1", "8"}}, "8", true));
    postSale(contextFor(db, kDay, 3), sale({{"P1", "2", "50"}, {"P2", "1", "20"}}, "60", "K2"));
    postSale(contextFor(db, kDay, 4), sale({{"P2", "1", "20"}}, "18", "K1", true));
    postStock(contextFor(db, kDay, 5), posting::StockKind::Transfer, {{"P1", "3", "20"}, {"P2", "1", "8"}}, kWare2);
    postStock(contextFor(db, kDay, 6), posting::StockKind::Loss, {{"P2", "2", "8"}});
    repairOrder(contextFor(db, kDay, 7));

    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    const auto footers = [&w](const QString& type, const QString& counterpart = {}) {
        w.AdvComboBox1->setCurrentIndex(w.AdvComboBox1->findText(type));
        w.counterparts->box()->setText(counterpart);
        w.runQuery();
        QStringList out{QString::number(w.DBGridEh1->rowCount())};
        for (const char* f : {"ys", "ss", "yh_je", "qkje"})
            out << w.DBGridEh1->footerText(QString::fromLatin1(f));
        return out.join(u'|');
    };
    // Hand sums: the receipt 282 and its return -8; the sale 108 and the return -18 and the repair
    // order 270; the transfer's goods 3 x 20 + 1 x 8 = 68 once.
    QCOMPARE(footers(QStringLiteral("所有单据")), QStringLiteral("8||||"));
    QCOMPARE(footers(QStringLiteral("进货单")), QStringLiteral("1|282.00|100.00|0.00|182.00"));
    QCOMPARE(footers(QStringLiteral("调拔单")), QStringLiteral("2|68.00|68.00|0.00|0.00"));
    QCOMPARE(footers(QStringLiteral("报损单")), QStringLiteral("1|16.00|16.00|0.00|0.00"));
    // One customer's sale and repair order are both receivables.
    QCOMPARE(footers(QStringLiteral("所有单据"), QStringLiteral("李记汽修")), QStringLiteral("2|378.00|260.00|0.00|118.00"));
    // The filter row narrows the rows the sums are taken over.
    footers(QStringLiteral("所有单据"));
    w.DBGridEh1->setFilterText(QStringLiteral("DW_Name"), QStringLiteral("散客"));
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("ys")), QStringLiteral("-18.00"));
}

// A stock document's row, on either page and whatever the list holds besides: no counterpart,
// its goods value as due and as paid, 0.00 of discount and 0.00 owing, no settlement, its
// first line's remark.
void TestHistory::stockDocumentsShowZeroAmounts()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}}, "100"));
    const QString db1 = postStock(contextFor(db, kDay, 2), posting::StockKind::Transfer, {{"P1", "3", "20"}}, kWare2);
    const QString bs = postStock(contextFor(db, kDay, 3), posting::StockKind::Loss, {{"P1", "1", "20"}});
    const QString by = postStock(contextFor(db, kDay, 4), posting::StockKind::Overflow, {{"P1", "2", "2.5"}});
    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    // The shown cells of a document's rows (a transfer's two halves), from 往来单位 to 备注.
    const auto shown = [](grid::DataGrid* g, const QString& id) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            if (g->value(r, QStringLiteral("id")).toString() != id)
                continue;
            QStringList cells;
            for (const char* f : {"DW_Name", "ys", "ss", "yh_je", "qkje", "Settlement", "BZ"})
                cells << g->displayText(r, g->columnIndex(QString::fromLatin1(f)));
            out << cells.join(u'|');
        }
        return out;
    };
    const QStringList transfer(2, QStringLiteral("|60.00|60.00|0.00|0.00||盘点差"));
    const QStringList loss{QStringLiteral("|20.00|20.00|0.00|0.00||盘点差")};
    const QStringList overflow{QStringLiteral("|5.00|5.00|0.00|0.00||盘点差")};
    // All documents (the receipt's header amounts read first), and each kind alone; by warehouse
    // the list is read by the statement.
    for (const QString& warehouse : {QStringLiteral("所有仓库"), kWare}) {
        w.AdvComboBox2->setCurrentIndex(w.AdvComboBox2->findText(warehouse));
        for (const QString& type : {QStringLiteral("所有单据"), QStringLiteral("调拔单"), QStringLiteral("报损单"), QStringLiteral("报溢单")}) {
            w.AdvComboBox1->setCurrentIndex(w.AdvComboBox1->findText(type));
            w.runQuery();
            const bool all = type == QStringLiteral("所有单据");
            const int transferRows = warehouse == kWare ? 1 : 2; // the receiving half is in 二号库
            QCOMPARE(shown(w.DBGridEh1, db1), all || type == QStringLiteral("调拔单") ? transfer.mid(0, transferRows) : QStringList());
            QCOMPARE(shown(w.DBGridEh1, bs), all || type == QStringLiteral("报损单") ? loss : QStringList());
            QCOMPARE(shown(w.DBGridEh1, by), all || type == QStringLiteral("报溢单") ? overflow : QStringList());
        }
    }
    // Reversed, they show the same on the second page.
    reversal::post(contextFor(db), db1, 7);
    reversal::post(contextFor(db), bs, 9);
    reversal::post(contextFor(db), by, 10);
    w.AdvComboBox1->setCurrentIndex(0);
    w.AdvComboBox2->setCurrentIndex(0);
    w.PageControl1->setCurrentIndex(1);
    w.runQuery();
    QCOMPARE(shown(w.DBGridEh2, db1), transfer);
    QCOMPARE(shown(w.DBGridEh2, bs), loss);
    QCOMPARE(shown(w.DBGridEh2, by), overflow);
}

void TestHistory::transferAndLossThroughTheWindow()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db, kDay, 1), purchase({{"P1", "10", "20"}}, "0"));
    const QString db1 = postStock(contextFor(db, kDay, 2), posting::StockKind::Transfer, {{"P1", "3", "20"}}, kWare2);
    // The receiver sells on 2 of the 3 (as a loss here), so it holds less than it received.
    postStock(contextFor(db, kDay, 3), posting::StockKind::Loss, {{"P1", "2", "20"}}, {}, kWare2);
    const QString bs = postStock(contextFor(db, kDay, 4), posting::StockKind::Loss, {{"P1", "1", "20"}});
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("6.0000@20.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P1"), kWare2), QStringLiteral("1.0000@20.0000"));
    loginState().SysFkc = true;
    loginState().SysCKTS = true;

    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.AdvComboBox1->setCurrentIndex(w.AdvComboBox1->findText(QStringLiteral("调拔单")));
    w.runQuery();
    const auto sides = [&w] {
        QStringList out;
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r)
            out << w.DBGridEh1->value(r, QStringLiteral("id")).toString() + u'|'
                       + w.DBGridEh1->value(r, QStringLiteral("zt")).toString() + u'|'
                       + w.DBGridEh1->value(r, QStringLiteral("W_Name")).toString();
        return out;
    };
    QCOMPARE(sides(), (QStringList{db1 + "|7|总库", db1 + "|8|二号库"}));

    QStringList dialogTypes;
    // Each watch answers one modal window.
    const auto confirm = [&] {
        testing::ModalWatch watch([&](QWidget* modal) {
            if (auto* d = qobject_cast<TFzhcx_hcdj*>(modal)) {
                dialogTypes << d->Label8->text();
                d->Button1->click();
            } else {
                modal->close();
            }
        });
        w.reverseSelected();
    };
    testing::MessageRecorder& messages = m_set->messages;
    messages.clear();
    messages.answerNext(QMessageBox::Yes);
    w.DBGridEh1->setCurrentRow(0);
    confirm();
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().last().caption, msg::kQuestionCaption);
    QCOMPARE(messages.last(), QStringLiteral("下列配件库存数量小于调入数量，请确认是否红冲该调拔单？\r"
                                             "配件编码：P1  库存数量：1  调入数量：3\r"));
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("9.0000@20.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P1"), kWare2), QStringLiteral("-2.0000@20.0000"));
    QCOMPARE(sides(), QStringList());
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where id=:v0"), {db1}), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Del_StockChange where id=:v0"), {db1}), 2);

    // The loss: no question even with both settings on; its goods come back.
    w.AdvComboBox1->setCurrentIndex(w.AdvComboBox1->findText(QStringLiteral("报损单")));
    w.runQuery();
    const int r = rowOf(w.DBGridEh1, bs);
    QVERIFY(r >= 0);
    w.DBGridEh1->setCurrentRow(r);
    messages.clear();
    confirm();
    QCOMPARE(messages.shown().size(), 0);
    QCOMPARE(dialogTypes, (QStringList{"调拔单", "报损单"}));
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("10.0000@20.0000"));
    QCOMPARE(rowOf(w.DBGridEh1, bs), -1);
    w.PageControl1->setCurrentIndex(1);
    QVERIFY(rowOf(w.DBGridEh2, bs) >= 0);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Cancel in the dialog changes nothing and reads nothing again; an operator without the right
// sees the refusal and no dialog.
void TestHistory::cancelAndRightChangeNothing()
{
    const QSqlDatabase db = m_set->db();
    const QString rk = postPurchase(contextFor(db), purchase({{"P1", "10", "20"}}, "0"));
    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.runQuery();
    w.DBGridEh1->setCurrentRow(rowOf(w.DBGridEh1, rk));
    postPurchase(contextFor(db, kDay, 7), purchase({{"P2", "1", "5"}}, "0")); // a query would list it
    const QStringList before = testing::dumpTables(db);
    int dialogs = 0;
    QStringList modals;
    // Each watch answers one modal window.
    const auto answer = [&](QWidget* modal) {
        modals << QString::fromLatin1(modal->metaObject()->className());
        if (auto* d = qobject_cast<TFzhcx_hcdj*>(modal)) {
            ++dialogs;
            QCOMPARE(d->windowTitle(), QStringLiteral("红冲单据"));
            d->Button2->click();
        } else {
            modal->close();
        }
    };
    {
        testing::ModalWatch watch(answer);
        w.reverseSelected();
    }
    QCOMPARE(dialogs, 1);
    QCOMPARE(m_set->messages.shown().size(), 0);
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(testing::dumpTables(db), before);

    // Without position 2 of U_Other: the refusal, no dialog.
    loginState().UserName = QStringLiteral("王芳");
    loginState().UserRights[rights::U_Other - 1] = QStringLiteral("1011111111");
    {
        testing::ModalWatch watch(answer);
        w.reverseSelected();
    }
    QCOMPARE(dialogs, 1);
    QCOMPARE(modals.last(), QStringLiteral("TF_Popedom"));
    // The second page offers nothing to reverse.
    testing::asAdmin();
    w.PageControl1->setCurrentIndex(1);
    w.reverseSelected();
    QCOMPARE(dialogs, 1);
    QCOMPARE(testing::dumpTables(db), before);
}

// A failure in the middle of the reversal shows "保存失败" and leaves the set as it was; the same
// command reverses the document once the fault is gone. A document reversed meanwhile is reported.
void TestHistory::failureReportedAndNothingChanged()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db), purchase({{"P1", "10", "20"}, {"P2", "5", "6"}}, "0"));
    const QString ck = postSale(contextFor(db), sale({{"P1", "2", "50"}, {"P2", "1", "20"}}, "30", "K2"));
    db::exec(db, QStringLiteral("create trigger fail_archive after insert on Del_StockChange when new.P_ID='P2' "
                                "begin select raise(abort,'archive full'); end"));
    const QStringList before = testing::dumpTables(db);
    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.runQuery();
    const auto confirm = [&w] {
        testing::ModalWatch watch([](QWidget* modal) {
            if (auto* d = qobject_cast<TFzhcx_hcdj*>(modal))
                d->Button1->click();
            else
                modal->close();
        });
        w.reverseSelected();
    };
    w.DBGridEh1->setCurrentRow(rowOf(w.DBGridEh1, ck));
    confirm();
    QCOMPARE(m_set->messages.shown().last().caption, msg::kSaveFailedCaption);
    QVERIFY(m_set->messages.last().contains(QStringLiteral("archive full")));
    QCOMPARE(testing::dumpTables(db), before);

    db::exec(db, QStringLiteral("drop trigger fail_archive"));
    w.DBGridEh1->setCurrentRow(rowOf(w.DBGridEh1, ck));
    // Reversed elsewhere after the list was read: reported, nothing changes.
    reversal::post(contextFor(db), ck, 4);
    const QStringList reversed = testing::dumpTables(db);
    m_set->messages.clear();
    confirm();
    QCOMPARE(m_set->messages.last(), QStringLiteral("单据%1已不存在或已被红冲，请重新查询！").arg(ck));
    QCOMPARE(testing::dumpTables(db), reversed);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Each reprint of a reversed document shows what the live print showed of it, less what the
// archive does not keep; its PDF reads back. Columns: kind, and the variables the reprint drops.
void TestHistory::reprintsMatchTheLivePrint_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("pdfShows");
    using M = docprint::Method;
    QTest::newRow("purchase receipt") << int(M::RK) << QStringList{} << QStringList{"华通配件", "320.00", "叁佰贰拾元整"};
    QTest::newRow("purchase return") << int(M::TH) << QStringList{} << QStringList{"华通配件", "40.00"};
    QTest::newRow("sale") << int(M::XS) << QStringList{"客户欠款", "预付款扣除"} << QStringList{"李记汽修", "90.00"};
    // Positive figures, as the live print showed them.
    QTest::newRow("sales return") << int(M::XSTH) << QStringList{} << QStringList{"李记汽修", "应付金额：45.00"};
    QTest::newRow("repair order") << int(M::WXD)
        << QStringList{"联系地址", "故障描述", "进厂时间", "预交车时", "现存油量", "进厂里程", "发动机号", "车架号",
                       "送修人电话", "维修类别", "下次保养", "客户欠款", "预付款扣除"}
        << QStringList{"浙A3K721", "180.00", "王师傅", "贰佰柒拾元整"};
    QTest::newRow("transfer") << int(M::DBD) << QStringList{} << QStringList{"发货仓库：总库", "收货仓库：二号库", "60.00"};
    QTest::newRow("loss") << int(M::BSD) << QStringList{} << QStringList{"报损仓库：总库", "16.00"};
    QTest::newRow("overflow") << int(M::BYD) << QStringList{} << QStringList{"报溢仓库：总库", "24.00"};
}

void TestHistory::reprintsMatchTheLivePrint()
{
    QFETCH(int, method);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, pdfShows);
    using M = docprint::Method;
    const QSqlDatabase db = m_set->db();
    const ledger::Context ctx = contextFor(db);
    postPurchase(ctx, purchase({{"P1", "20", "20"}, {"P2", "10", "8"}}, "0"));
    QString number;
    switch (M(method)) {
    case M::RK: number = postPurchase(ctx, purchase({{"P1", "10", "20"}, {"P2", "15", "8"}}, "100")); break;
    case M::TH: number = postPurchase(ctx, purchase({{"P2", "5", "8"}}, "40", true)); break;
    case M::XS: number = postSale(ctx, sale({{"P1", "2", "50"}}, "60", "K2")); break;
    case M::XSTH: number = postSale(ctx, sale({{"P1", "1", "50"}}, "45", "K2", true)); break;
    case M::WXD: number = repairOrder(ctx); break;
    case M::DBD: number = postStock(ctx, posting::StockKind::Transfer, {{"P1", "3", "20"}}, kWare2); break;
    case M::BSD: number = postStock(ctx, posting::StockKind::Loss, {{"P2", "2", "8"}}); break;
    case M::BYD: number = postStock(ctx, posting::StockKind::Overflow, {{"P2", "3", "8"}}); break;
    default: QFAIL("no such kind");
    }
    const docprint::PrintData live = docprint::build(M(method), db, number, loginState().CompanyName);
    // Reversed from the row the history lists it by (a transfer: its sending half).
    const ledger::MoveKind kind = M(method) == M::RK     ? ledger::MoveKind::Purchase
                                  : M(method) == M::TH   ? ledger::MoveKind::PurchaseReturn
                                  : M(method) == M::XS   ? ledger::MoveKind::Sale
                                  : M(method) == M::XSTH ? ledger::MoveKind::SaleReturn
                                  : M(method) == M::WXD  ? ledger::MoveKind::Repair
                                  : M(method) == M::DBD  ? ledger::MoveKind::TransferOut
                                  : M(method) == M::BSD  ? ledger::MoveKind::Loss
                                                         : ledger::MoveKind::Overflow;
    reversal::post(ctx, number, int(kind));
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where id=:v0"), {number}), 0);
    const std::optional<docprint::PrintData> hc = docprint::buildReprint(M(method), db, number);
    QVERIFY(hc);
    QCOMPARE(hc->kind, live.kind);
    Vars expected;
    for (const auto& v : vars(live))
        if (!dropped.contains(v.first))
            expected << v;
    QCOMPARE(vars(*hc), expected);
    QCOMPARE(lines(hc->lines1), lines(live.lines1));
    if (M(method) == M::WXD) {
        // The part line of 100 × 2 at 0.9 prints 180.00; the labour line keeps its mechanic.
        QCOMPARE(lines(hc->lines1).first().section(u'=', 1).section(u'|', 4, 4), QStringLiteral("180.00"));
        QCOMPARE(lines(hc->lines2), QStringList{QStringLiteral("Auto_ID,P_ID,R_Name,dj,sl,ze,Personnel_Name,bz=%1|R1|更换刹车片|80.00|1.00|80.00|王师傅|")
                                                     .arg(row(db, QStringLiteral("select Auto_ID from Del_StockChange where wx_zt=1")))});
    }

    report::Report r;
    QVERIFY2(docprint::fill(r, *hc), qPrintable(r.loadError()));
    const QString pdf = m_out.filePath(hc->kind + QStringLiteral("_hc.pdf"));
    QString error;
    QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    for (const QString& s : pdfShows)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
    QVERIFY(text.contains(number));
}

// "查看单据" on the reversed page previews the reprint; on the first page the live print.
void TestHistory::reprintFromTheReversedPage()
{
    const QSqlDatabase db = m_set->db();
    postPurchase(contextFor(db), purchase({{"P1", "10", "20"}}, "0"));
    const QString ck = postSale(contextFor(db), sale({{"P1", "2", "50"}}, "60", "K2"));
    reversal::post(contextFor(db), ck, 4);
    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.runQuery();
    QStringList previews;
    const auto view = [&] {
        testing::ModalWatch watch([&](QWidget* modal) {
            previews << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        w.viewSelected();
    };
    w.DBGridEh1->setCurrentRow(0);
    view();
    QCOMPARE(previews.size(), 1); // the receipt of goods
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    w.DBGridEh2->setCurrentRow(0);
    QCOMPARE(w.DBGridEh2->currentValue(QStringLiteral("ztsm")).toString(), QStringLiteral("配件销售"));
    view();
    QCOMPARE(previews.size(), 2);
    QCOMPARE(m_set->messages.shown().size(), 0); // both templates found
    if (const QString keep = qEnvironmentVariable("DREVOLA_SCREENSHOTS"); !keep.isEmpty()) {
        w.resize(1100, 500);
        w.PageControl1->setCurrentIndex(0);
        w.grab().save(keep + QStringLiteral("/history_all.png"));
        w.PageControl1->setCurrentIndex(1);
        w.DBGridEh2->view()->clearSelection();
        w.grab().save(keep + QStringLiteral("/history_reversed.png"));
    }
}

// "打印" previews the active page's grid under its titles: "经营历程查询" and the chosen type on the
// first page, "红冲单据查询" on the second, an empty list too. "导出" writes the active page's
// rows; an empty page asks for no file.
void TestHistory::printAndExportTheActivePage()
{
    const QSqlDatabase db = m_set->db();
    const QString rk = postPurchase(contextFor(db), purchase({{"P1", "10", "20"}}, "0"));
    const QString ck = postSale(contextFor(db, kDay, 6), sale({{"P1", "2", "50"}}, "0", "K2"));
    TFzhcx w;
    w.dates->setRange(kDay, kDay);
    w.AdvComboBox1->setCurrentIndex(w.AdvComboBox1->findText(QStringLiteral("进货单")));
    w.runQuery();
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    const auto printed = [&](const QString& name) {
        const QString pdf = m_out.filePath(name);
        bool previewed = false;
        testing::ModalWatch watch([&](QWidget* m) {
            if (auto* p = qobject_cast<report::PreviewDialog*>(m))
                previewed = p->exportPdfTo(pdf);
            m->close();
        });
        w.SpeedButton12->click();
        return previewed ? pdfText(pdf) : QString();
    };
    QString text = printed(QStringLiteral("history_all.pdf"));
    QVERIFY2(text.contains(QStringLiteral("经营历程查询")) && text.contains(QStringLiteral("单据类型：进货单")) && text.contains(rk),
             qPrintable(text));
    QVERIFY(!text.contains(ck));
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    text = printed(QStringLiteral("history_reversed.pdf"));
    QVERIFY2(text.contains(QStringLiteral("红冲单据查询")) && !text.contains(QStringLiteral("单据类型")), qPrintable(text));

    // Nothing on the second page: no file asked for.
    w.SpeedButton10->click();
    QCOMPARE(m_set->files.asked().size(), 0);
    // The first page's rows, titles first.
    w.PageControl1->setCurrentIndex(0);
    const QString chosen = m_out.filePath(QStringLiteral("经营历程"));
    m_set->messages.clear();
    m_set->files.answerNext(chosen);
    w.SpeedButton10->click();
    QCOMPARE(m_set->files.asked().size(), 1);
    QCOMPARE(m_set->messages.last(), QStringLiteral("导出完成！"));
    excel::Workbook book;
    QVERIFY2(book.open(chosen + QStringLiteral(".xlsx")), qPrintable(book.errorText()));
    QCOMPARE(book.rowCount(), 3); // the footer line last
    QCOMPARE(book.cell(1, 1), QStringLiteral("单据号"));
    QCOMPARE(book.cell(1, 3), QStringLiteral("往来单位"));
    QCOMPARE(book.cell(2, 1), rk);
    QCOMPARE(book.cell(2, 3), QStringLiteral("华通配件"));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
