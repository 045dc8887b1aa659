// Every shipped template, filled as its print fills it, rendered to PDF and read back.
#include "ReportTestUtil.h"
#include "support/TestSupport.h"

#include "platform/report/MoneyWords.h"
#include "platform/report/TemplateFiles.h"

#include <QtTest>
#include <functional>

using namespace report;
using namespace reporttest;
using money::Fixed4;

namespace {

// What fill expects to find in the printed text. The values are searched as plain substrings, so
// they must be written exactly as printed, decimals included. The default of the last field lets a
// branch return only the first three.
struct Sample {
    QString header;             // a header variable's value that must print
    QString line;               // a line field that must print (empty: the kind has no lines)
    QStringList totals;         // totals that must print
    QStringList more = {};      // further header values that must print
};

// Adds up one field over all rows. Each value becomes a Fixed4 before it is added, so the sum is
// kept in fixed point and double rounding does not build up over the rows.
Fixed4 total(const DataSet& ds, const QString& field)
{
    Fixed4 t;
    for (int r = 0; r < ds.rowCount(); ++r)
        t += Fixed4::fromVariant(ds.value(r, field));
    return t;
}

// Only the first line takes the discount: 2 * 180 * 0.9 = 324, plus 3 * 35 = 105 and 4 * 28.5 =
// 114, makes 543.00. Without it the first line is 360 and the total 579.00.
DataSet goodsLines(bool discounted)
{
    return parts({partLine(QStringLiteral("BP-0012"), QStringLiteral("前刹车片"), QStringLiteral("TY-CR-01"), 2, 180,
                           discounted ? 0.9 : 1.0),
                  partLine(QStringLiteral("OF-3301"), QStringLiteral("机油滤清器"), QStringLiteral("OF-33"), 3, 35),
                  partLine(QStringLiteral("SP-2208"), QStringLiteral("铱金火花塞"), QStringLiteral("IK20"), 4, 28.5, 1.0,
                           QStringLiteral("原厂"))});
}

// The amount field here is ze, not the zje of the goods lines, and it is written out instead of
// computed. It has to follow dj * sl * dzl by hand: 80 * 1.5 * 1.0 = 120 and 150 * 1.0 * 0.8 =
// 120, together 240.00.
DataSet labourLines()
{
    DataSet ds;
    ds.appendRow(QVariantMap{{QStringLiteral("Auto_ID"), 1}, {QStringLiteral("P_ID"), QStringLiteral("WX-001")},
                             {QStringLiteral("R_Name"), QStringLiteral("更换前刹车片")}, {QStringLiteral("dj"), 80.0},
                             {QStringLiteral("sl"), 1.5}, {QStringLiteral("dzl"), 1.0}, {QStringLiteral("ze"), 120.0},
                             {QStringLiteral("Personnel_Name"), QStringLiteral("王师傅")}, {QStringLiteral("bz"), QString()}});
    ds.appendRow(QVariantMap{{QStringLiteral("Auto_ID"), 2}, {QStringLiteral("P_ID"), QStringLiteral("WX-015")},
                             {QStringLiteral("R_Name"), QStringLiteral("四轮定位")}, {QStringLiteral("dj"), 150.0},
                             {QStringLiteral("sl"), 1.0}, {QStringLiteral("dzl"), 0.8}, {QStringLiteral("ze"), 120.0},
                             {QStringLiteral("Personnel_Name"), QStringLiteral("李师傅")}, {QStringLiteral("bz"), QStringLiteral("会员价")}});
    return ds;
}

// The names are plain UTF-8 literals, which keeps the long tables in fill readable and lets a
// conditional choose between two names. They become QString only here.
void setAll(Report& r, const QList<std::pair<const char*, QString>>& vars)
{
    for (const auto& [name, value] : vars)
        r.setVariable(QString::fromUtf8(name), value);
}

// Fills the report as the kind's print does and says what must be read back.
Sample fill(const QString& kind, Report& r)
{
    const bool customerSide = kind == QLatin1String("xsd") || kind == QLatin1String("xsthd");
    const bool supplierSide = kind == QLatin1String("rkd") || kind == QLatin1String("thd");
    // These two kinds get no company variables. Their branch puts kCompany into the payee or payer
    // instead, so the company name is still found in the text.
    if (kind != QLatin1String("skd") && kind != QLatin1String("fkd"))
        setCompanyVariables(r.variables(), company());

    // Four kinds share this branch. Customer kinds use the discounted lines, due 543.00, and
    // supplier kinds the undiscounted ones, due 579.00.
    if (supplierSide || customerSide) {
        const DataSet lines = goodsLines(customerSide);
        r.setDataSet(kDataSet1, lines);
        const QString due = total(lines, QStringLiteral("zje")).toString(2);
        const QString number = supplierSide ? QStringLiteral("RK20240506-0003") : QStringLiteral("CK20240506-0017");
        setAll(r, {{supplierSide ? "供货商" : "客户", QStringLiteral("广州鹏达汽配有限公司")},
                   {"联系人", QStringLiteral("陈经理")}, {"联系电话", QStringLiteral("020-81234567")},
                   {"日期", QStringLiteral("2024-05-06 10:21:33")}, {"单号", number},
                   {kind == QLatin1String("rkd") || kind == QLatin1String("xsthd") ? "收货仓库" : "出货仓库", QStringLiteral("总仓")},
                   {"经办人", QStringLiteral("张明")}, {"优惠金额", QStringLiteral("0.00")},
                   {"欠款金额", QStringLiteral("79.00")}, {"备注", QStringLiteral("月结")},
                   {"发票号", QStringLiteral("No.0045821")}, {"结算方式", QStringLiteral("现金")}});
        // This is the same pair of kinds that names the warehouse 收货仓库 above. They use 应付金额 and
        // 实付金额, the other two 应收金额 and 实收金额, so a new kind here needs both choices made alike.
        const bool pays = kind == QLatin1String("rkd") || kind == QLatin1String("xsthd");
        r.setVariable(pays ? QStringLiteral("应付金额") : QStringLiteral("应收金额"), due);
        r.setVariable(pays ? QStringLiteral("实付金额") : QStringLiteral("实收金额"), QStringLiteral("500.00"));
        if (kind == QLatin1String("xsd")) {
            r.setVariable(QStringLiteral("客户欠款"), QStringLiteral("客户欠款：1079.00"));
            r.setVariable(QStringLiteral("预付款扣除"), QString());
        }
        // The sales return's print has no address, code or type.
        QStringList more;
        if (kind != QLatin1String("xsthd")) {
            r.setVariable(QStringLiteral("联系地址"), QStringLiteral("白云区机场路 118 号"));
            more << QStringLiteral("白云区机场路 118 号");
        }
        if (kind == QLatin1String("xsd")) {
            r.setVariable(QStringLiteral("客户编号"), QStringLiteral("K0042"));
            r.setVariable(QStringLiteral("客户类型"), QStringLiteral("单位客户"));
            more << QStringLiteral("K0042") << QStringLiteral("单位客户");
        }
        // The expected line is the last of the three rows, so a table that stops early fails the
        // test.
        return {number, QStringLiteral("铱金火花塞"), {due}, more};
    }
    if (kind == QLatin1String("dbd") || kind == QLatin1String("bsd") || kind == QLatin1String("byd")) {
        // Not const, because each row still gets two fields that partLine does not fill.
        DataSet lines = goodsLines(false);
        const QString number = kind == QLatin1String("dbd") ? QStringLiteral("DB20240506-0001")
                                                           : QStringLiteral("BS20240506-0002");
        for (int i = 0; i < lines.rowCount(); ++i) {
            lines.setValue(i, QStringLiteral("ztsm"), kind == QLatin1String("byd") ? QStringLiteral("配件报溢") : QStringLiteral("配件报损"));
            lines.setValue(i, QStringLiteral("id"), number);
        }
        r.setDataSet(kDataSet1, lines);
        setAll(r, {{"日期", QStringLiteral("2024-05-06 16:02:11")}, {"单号", number}, {"经办人", QStringLiteral("张明")}, {"备注", QString()}});
        // The sending warehouse is called 发货仓库 here, while the sales and supplier kinds use 出货仓库.
        // These are separate variables.
        if (kind == QLatin1String("dbd")) {
            r.setVariable(QStringLiteral("收货仓库"), QStringLiteral("二号仓"));
            r.setVariable(QStringLiteral("发货仓库"), QStringLiteral("总仓"));
        } else {
            r.setVariable(kind == QLatin1String("bsd") ? QStringLiteral("报损仓库") : QStringLiteral("报溢仓库"), QStringLiteral("总仓"));
        }
        // No discount applies, so the expected total is 579.00 for all three kinds.
        return {number, QStringLiteral("机油滤清器"), {total(lines, QStringLiteral("zje")).toString(2)}};
    }
    if (kind == QLatin1String("lld")) {
        const DataSet lines = goodsLines(true);
        r.setDataSet(kDataSet1, lines);
        setAll(r, {{"客户", QStringLiteral("李建国")}, {"联系人", QStringLiteral("李建国")}, {"联系电话", QStringLiteral("13905710001")},
                   {"日期", QStringLiteral("2024-05-06")}, {"单号", QStringLiteral("LL20240506-0004")},
                   {"出货仓库", QStringLiteral("总仓")}, {"经办人", QStringLiteral("张明")}, {"备注", QString()},
                   {"车牌号码", QStringLiteral("浙A·3K721")}});
        return {QStringLiteral("LL20240506-0004"), QStringLiteral("前刹车片"), {total(lines, QStringLiteral("zje")).toString(2)}};
    }
    // This kind binds labour rows alone, and to kDataSet2. Its total therefore sums ze, giving
    // 240.00, and the header value looked for is the plate number instead of the document number.
    if (kind == QLatin1String("pgd")) {
        const DataSet lines = labourLines();
        r.setDataSet(kDataSet2, lines);
        setAll(r, {{"客户", QStringLiteral("李建国")}, {"联系人", QStringLiteral("李建国")}, {"联系电话", QStringLiteral("13905710001")},
                   {"日期", QStringLiteral("2024-05-06")}, {"单号", QStringLiteral("PG20240506-0002")},
                   {"车牌号码", QStringLiteral("浙A·3K721")}, {"品牌车型", QStringLiteral("丰田卡罗拉 1.8L")},
                   {"发动机号", QStringLiteral("2ZR-1234567")}, {"车架号", QStringLiteral("LFMAP22C8D0123456")},
                   {"预计完工", QStringLiteral("2024-05-06 17:30")}, {"经办人", QStringLiteral("张明")},
                   {"现存油量", QStringLiteral("1/2")}, {"进厂里程", QStringLiteral("56230")}, {"备注", QStringLiteral("客户在店等候")}});
        return {QStringLiteral("浙A·3K721"), QStringLiteral("四轮定位"), {total(lines, QStringLiteral("ze")).toString(2)}};
    }
    if (kind == QLatin1String("skd") || kind == QLatin1String("fkd")) {
        const bool receipt = kind == QLatin1String("skd");
        const QString party = receipt ? QStringLiteral("李建国") : QStringLiteral("广州鹏达汽配有限公司");
        const Fixed4 amount = Fixed4::fromString(QStringLiteral("1200"));
        // One table serves both directions: for skd the party pays and the company receives, for
        // fkd the two change places.
        setAll(r, {{"收款单位", receipt ? kCompany : party}, {"付款单位", receipt ? party : kCompany},
                   {"附加内容", QStringLiteral("结清四月份货款")}, {"金额大写", DXRmb(amount)},
                   {"金额小写", QStringLiteral("￥") + amount.toString(2)}, {"经办人", QStringLiteral("张明")},
                   {"结算方式", QStringLiteral("银行转账")}});
        // The expected amounts are literals, not results of DXRmb and toString, so a wrong wording
        // of 1200 cannot agree with itself. The line is empty because no data set is bound.
        return {party, {}, {QStringLiteral("￥1200.00"), QStringLiteral("壹仟贰佰元整")}};
    }
    if (kind == QLatin1String("wxd") || kind == QLatin1String("wxjsd") || kind == QLatin1String("gjd")) {
        const DataSet lines = goodsLines(true);
        const DataSet labour = labourLines();
        r.setDataSet(kDataSet1, lines);
        r.setDataSet(kDataSet2, labour);
        const Fixed4 other = Fixed4::fromInt(50);
        // The grand total is 543.00 for goods, 240.00 for labour and 50 for other costs, 833.00 in
        // all. It is summed from the same data sets that are bound, so a change to the sample
        // lines carries through to the expected text.
        const Fixed4 all = total(lines, QStringLiteral("zje")) + total(labour, QStringLiteral("ze")) + other;
        const QString number = kind == QLatin1String("gjd") ? QStringLiteral("GJ20240506-0001") : QStringLiteral("WX20240506-0009");
        setAll(r, {{"客户", QStringLiteral("李建国")}, {"联系人", QStringLiteral("李建国")}, {"联系电话", QStringLiteral("13905710001")},
                   {"日期", QStringLiteral("2024-05-06 09:12:40")}, {"单号", number},
                   {"车牌号码", QStringLiteral("浙A·3K721")}, {"品牌车型", QStringLiteral("丰田卡罗拉 1.8L")},
                   {"经办人", QStringLiteral("张明")}, {"费用大写", DXRmb(all)},
                   {"备注", QStringLiteral("旧件客户带走")}, {"故障描述", QStringLiteral("制动时前轮异响，方向跑偏")},
                   {"进厂时间", QStringLiteral("2024-05-06 09:10:00")}, {"预交车时", QStringLiteral("2024-05-06 17:30:00")},
                   {"现存油量", QStringLiteral("1/2")}, {"进厂里程", QStringLiteral("56230")},
                   {"发动机号", QStringLiteral("2ZR-1234567")}, {"车架号", QStringLiteral("LFMAP22C8D0123456")},
                   {"送修人电话", QStringLiteral("13905710001")}, {"维修类别", QStringLiteral("一般维修")}});
        if (kind == QLatin1String("gjd")) {
            // The estimate passes its amounts as the database gives them.
            r.setVariable(QStringLiteral("其它费用"), QStringLiteral("50"));
            // Strips the trailing zeros and a point left bare by that: 833.0000 becomes 833, while
            // 833.5000 would become 833.5. The zeros before the point survive, as in 830.0000,
            // since the match must reach the end of the string. The sample still expects 833.00,
            // so the two decimals have to come from the printing.
            r.setVariable(QStringLiteral("费用小写"), all.toString(4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
        } else {
            // With 800 paid of 833.00, the amount owed comes to 33.00.
            const Fixed4 paid = Fixed4::fromInt(800);
            setAll(r, {{"其它费用", other.toString(2)}, {"费用小写", all.toString(2)}, {"实收大写", DXRmb(paid)},
                       {"实收小写", paid.toString(2)}, {"优惠金额", QStringLiteral("0.00")},
                       {"欠款金额", (all - paid).toString(2)}, {"结算方式", QStringLiteral("微信")},
                       {"联系地址", QStringLiteral("滨江区长河街道 8 号")}, {"交车日期", QStringLiteral("2024-05-06 17:00:00")},
                       {"下次保养", QStringLiteral("2024-11-06")}, {"客户欠款", QStringLiteral("客户欠款：423.00")},
                       {"预付款扣除", QString()}});
        }
        // The expected line is a labour row. Its text is longer than the goods name 前刹车片, so the
        // goods table alone cannot satisfy the check.
        return {number, QStringLiteral("更换前刹车片"), {all.toString(2), DXRmb(all)}};
    }
    // The daily and monthly reports bind no rows, only variables with fixed amounts. The samples
    // are chosen to fit together: 3680.50 turnover less 2410.20 cost and 20.00 discount leaves the
    // 1250.30 checked below. Nothing here computes that, so edit the figures together.
    if (kind == QLatin1String("mrbb") || kind == QLatin1String("mybb")) {
        const bool month = kind == QLatin1String("mybb");
        const QString p = month ? QStringLiteral("当月") : QStringLiteral("当日");
        // The opening stock variable ends in 账 for the month and 帐 for the day, which makes them
        // two different names.
        setAll(r, {{"仓库名称", QStringLiteral("所有仓库")}, {"入库总额", QStringLiteral("5230.00")}, {"出库总额", QStringLiteral("3312.40")},
                   {"营业总额", QStringLiteral("3680.50")}, {"销售成本", QStringLiteral("2410.20")}, {"优惠金额", QStringLiteral("20.00")},
                   {"欠款金额", QStringLiteral("300.00")}, {"统计日期", month ? QStringLiteral("2024-05") : QStringLiteral("2024-05-06")},
                   {month ? "期初建账" : "期初建帐", QStringLiteral("0.00")}, {"进货入库", QStringLiteral("5230.00")},
                   {"采购退货", QStringLiteral("0.00")}, {"调拔入库", QStringLiteral("0.00")}, {"报溢入库", QStringLiteral("0.00")},
                   {"销售出库", QStringLiteral("2980.40")}, {"销售退货", QStringLiteral("-48.00")}, {"配件退货金额", QStringLiteral("-48.00")},
                   {"维修出库", QStringLiteral("380.00")}, {"配件销售金额", QStringLiteral("3360.40")}, {"调拔出库", QStringLiteral("0.00")},
                   {"报损出库", QStringLiteral("0.00")}, {"维修项目金额", QStringLiteral("360.10")},
                   {"配件销售成本", QStringLiteral("2440.20")}, {"配件退货成本", QStringLiteral("-30.00")}});
        // The period is part of these three names, giving for example 当月毛利 or 当日毛利.
        r.setVariable(p + QStringLiteral("报损"), QStringLiteral("0.00"));
        r.setVariable(p + QStringLiteral("报溢"), QStringLiteral("0.00"));
        r.setVariable(p + QStringLiteral("毛利"), QStringLiteral("1250.30"));
        return {month ? QStringLiteral("2024-05") : QStringLiteral("2024-05-06"), {}, {QStringLiteral("3680.50"), QStringLiteral("1250.30")}};
    }
    // A kind without a branch above gets an empty Sample, so a new kind needs its own branch here
    // to have its values checked.
    return {};
}

} // namespace

class TestDefaultTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyKindPrints_data();
    void everyKindPrints();
    void chineseFontIsEmbedded();
    void longDocumentPages();

private:
    // The folder and its PDFs are deleted with the test object, which is why keepDir offers a way
    // to copy them out.
    QTemporaryDir m_out;
    // Empty when the variable is unset, and then nothing is copied. The folder it names must
    // already exist, since QFile::copy does not create one.
    QString keepDir() const { return qEnvironmentVariable("DREVOLA_REPORT_KEEP"); }
};

void TestDefaultTemplates::initTestCase()
{
    // Must come before the first loadKind, which then finds the templates of the source folder. A
    // failure in this function makes Qt Test skip all the test functions.
    setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    QVERIFY2(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")),
             "the Simplified Chinese font WenQuanYi Micro Hei is needed (fonts-wqy-microhei)");
    QVERIFY(m_out.isValid());
}

void TestDefaultTemplates::everyKindPrints_data()
{
    QTest::addColumn<QString>("kind");
    // One row per registered kind, so a kind added to the list is tested without a change here.
    for (const TemplateKind& k : templateKinds())
        QTest::newRow(qPrintable(k.kind)) << k.kind;
}

void TestDefaultTemplates::everyKindPrints()
{
    QFETCH(QString, kind);
    testing::TestHome home; // no edited copies: the shipped template is used
    Report r;
    QVERIFY2(r.loadKind(kind), qPrintable(r.loadError()));
    // Confirms that the template came from the shipped folder and not from a copy elsewhere.
    QVERIFY(r.reportTemplate()->folder.startsWith(QStringLiteral(DREVOLA_REPORT_DIR)));
    const Sample s = fill(kind, r);
    const QString pdf = m_out.filePath(kind + QStringLiteral(".pdf"));
    QString error;
    QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
    // The samples have at most three goods and two labour rows, so each kind must fit on one page.
    QCOMPARE(r.pageCount(), 1);
    if (!keepDir().isEmpty()) {
        // QFile::copy does not overwrite, so the file of an earlier run has to go first.
        QFile::remove(keepDir() + u'/' + kind + QStringLiteral(".pdf"));
        QFile::copy(pdf, keepDir() + u'/' + kind + QStringLiteral(".pdf"));
    }
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(kCompany), qPrintable(text));
    // Only the first two characters of the caption are required in the text.
    QVERIFY2(text.contains(kindCaption(kind).left(2)), qPrintable(text));
    QVERIFY2(text.contains(s.header), qPrintable(s.header + u'\n' + text));
    if (!s.line.isEmpty())
        QVERIFY2(text.contains(s.line), qPrintable(s.line + u'\n' + text));
    for (const QString& t : s.totals + s.more)
        QVERIFY2(text.contains(t), qPrintable(t + u'\n' + text));
    QVERIFY2(text.contains(QStringLiteral("第1页/共1页")), qPrintable(text));
}

void TestDefaultTemplates::chineseFontIsEmbedded()
{
    testing::TestHome home;
    Report r;
    QVERIFY(r.loadKind(QStringLiteral("xsd")));
    fill(QStringLiteral("xsd"), r);
    const QString pdf = m_out.filePath(QStringLiteral("fonts.pdf"));
    QVERIFY(r.exportPdf(pdf));
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(p.waitForFinished(30000));
    // The first two lines of pdffonts are the column titles and the dashes under them.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines) {
        // name type encoding emb sub uni object ID
        const QStringList cols = line.simplified().split(u' ');
        // Counted from the end, because a font type such as CID TrueType contains a space and
        // shifts the columns after it. The last five are emb, sub, uni and the two numbers of the
        // object ID, so size - 5 is emb. A line with nine words has it at index 4.
        QVERIFY2(cols.size() >= 7 && cols[cols.size() - 5] == QLatin1String("yes"), qPrintable(line));
    }
    QVERIFY2(lines.join(u'\n').contains(QStringLiteral("WenQuanYi"), Qt::CaseInsensitive), qPrintable(lines.join(u'\n')));
}

void TestDefaultTemplates::longDocumentPages()
{
    testing::TestHome home;
    Report r;
    QVERIFY(r.loadKind(QStringLiteral("xsd")));
    // Sets the header variables. Its three goods lines are replaced below by the long list.
    fill(QStringLiteral("xsd"), r);
    DataSet lines;
    Fixed4 sum;
    for (int i = 1; i <= 2000; ++i) {
        // Prices run from 10.00 to 12.10 in steps of 0.35. The remainders of i by 7 add up to 6000
        // over the 2000 rows, so the total is 20000 + 6000 * 0.35 = 22100.00.
        const double price = 10 + (i % 7) * 0.35;
        // The number is padded to five digits so that no name is part of another: 配件00001 does not
        // occur in 配件00010, whereas 配件1 would be found in 配件10.
        lines.appendRow(partLine(QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                                 QStringLiteral("配件%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("型号"), 1, price));
        sum += Fixed4::fromDouble(price);
    }
    r.setDataSet(kDataSet1, lines);
    const QString pdf = m_out.filePath(QStringLiteral("long.pdf"));
    QVERIFY(r.exportPdf(pdf));
    if (!keepDir().isEmpty()) {
        QFile::remove(keepDir() + QStringLiteral("/long.pdf"));
        QFile::copy(pdf, keepDir() + QStringLiteral("/long.pdf"));
    }
    const QStringList pages = pdfPages(pdf);
    const int n = int(pages.size());
    QCOMPARE(n, r.pageCount());
    QVERIFY(n > 100);
    // The number of the next line still to be found, carried over from page to page.
    int next = 1;
    for (int i = 0; i < n; ++i) {
        const QString& page = pages[i];
        QVERIFY2(page.contains(QStringLiteral("第%1页/共%2页").arg(i + 1).arg(n)), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("CK20240506-0017")));
        // The lines continue in order from page to page, under the column header.
        const int first = next;
        // A line missing from the pages stops next for good, because later pages do not contain it
        // either, and the comparison with 2001 after the loop then fails.
        while (next <= 2000 && page.contains(QStringLiteral("配件%1").arg(next, 5, 10, QLatin1Char('0'))))
            ++next;
        // A last page that holds only the closing part has no lines and may lack the column
        // header. Every other page must show it exactly once.
        if (next > first || i < n - 1)
            QCOMPARE(page.count(QStringLiteral("配件名称")), 1);
    }
    QCOMPARE(next, 2001);
    // The closing part may break across the last two pages, so both are searched. fill left 543.00
    // in 应收金额, so this sum can only come from the rows themselves.
    QVERIFY((pages[n - 2] + pages[n - 1]).contains(sum.toString(2)));
    // The signature belongs to the end of the document and must not repeat on the first page.
    QVERIFY(pages.last().contains(QStringLiteral("客户签字")));
    QVERIFY(!pages.first().contains(QStringLiteral("客户签字")));
}

// The class is declared in this .cpp, so its moc code has to be included after it.
QTEST_MAIN(TestDefaultTemplates)
#include "tst_defaulttemplates.moc"
