// The engine: text expressions, template checking, pagination, outputs, preview and lookup.
#include "ReportTestUtil.h"
#include "support/TestSupport.h"

#include "core/DataModule.h"
#include "platform/Db.h"
#include "platform/report/Expression.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/TemplateFiles.h"

#include <QAction>
#include <memory>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QtTest>

using namespace report;
using namespace reporttest;

namespace {

// A small page (100 × 100 mm, margins 5) whose band heights make the arithmetic easy: the
// page header ends at 15, the page footer starts at 85.
QByteArray smallTemplate(const QString& detailExtra = {}, double summaryHeight = 40, bool footer = true)
{
    // Each arg() call fills the lowest-numbered marker left, so %3 gets the detail footer although
    // it stands before %2 in the text. Text passed as detailExtra follows a value, so it has to
    // begin with a comma, and a percent sign with a digit in it would be taken for a marker. The
    // column header ends at 23, which leaves 62 mm for rows, footers and the summary.
    return QStringLiteral(R"({
  "name": "测试",
  "page": {"size": "custom", "width": 100, "height": 100, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "bands": [
    {"type": "pageHeader", "height": 10, "items": [{"type": "text", "x": 0, "y": 0, "w": 90, "h": 10, "text": "${单号}"}]},
    {"type": "columnHeader", "height": 8, "items": [{"type": "text", "x": 0, "y": 0, "w": 90, "h": 8, "text": "配件名称"}]},
    {"type": "detail", "height": 10 %1, "items": [{"type": "text", "x": 0, "y": 0, "w": 60, "h": 10, "text": "[P_Name]"},
                                                  {"type": "text", "x": 60, "y": 0, "w": 30, "h": 10, "text": "[zje|0.00]"}]},
    %3
    {"type": "summary", "height": %2, "items": [{"type": "text", "x": 0, "y": 0, "w": 90, "h": 8, "text": "合计：[sum(zje)|0.00]"}]},
    {"type": "pageFooter", "height": 10, "items": [{"type": "text", "x": 0, "y": 0, "w": 90, "h": 10,
        "text": "本页小计：[pagesum(zje)|0.00] 第[page()]页/共[pages()]页"}]}
  ]
})")
        .arg(detailExtra)
        .arg(summaryHeight)
        .arg(footer ? QStringLiteral(R"({"type": "detailFooter", "height": 10, "items": []},)") : QString())
        .toUtf8();
}

// Codes and names are zero-padded to four digits, as in P0007 and 配件0007号, so that searching a
// page for one line cannot match part of another. The quantity is 1, so the line amount equals the
// price passed in.
DataSet numberedLines(int n, double amount = 1.0)
{
    DataSet ds;
    for (int i = 1; i <= n; ++i)
        ds.appendRow(partLine(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
                              QStringLiteral("配件%1号").arg(i, 4, 10, QLatin1Char('0')), QString(), 1, amount));
    return ds;
}

// Pages laid out, with the template their placements point into.
struct Laid {
    // Placements hold pointers to bands inside this template, so it has to live as long as the
    // pages do.
    std::shared_ptr<const Template> tpl;
    QList<PageLayout> pages;
    qsizetype size() const { return pages.size(); }
    const PageLayout& first() const { return pages.first(); }
    const PageLayout& operator[](qsizetype i) const { return pages[i]; }
    auto begin() const { return pages.begin(); }
    auto end() const { return pages.end(); }
};

// A template that does not parse logs its error and gives an empty result, so callers compare the
// page count before they index a page.
Laid layout(const QByteArray& json, const DataSet& lines)
{
    QString error;
    auto parsed = Template::parse(json, &error);
    if (!parsed) {
        qWarning() << error;
        return {};
    }
    // The template moves to its final place before layout; laying out first and moving afterwards
    // could leave the band pointers aimed at the old object.
    auto t = std::make_shared<const Template>(std::move(*parsed));
    // Data sets are looked up under lower-case names. The lines are passed by address, which works
    // for the temporaries the tests pass in because those live until the calling expression ends.
    return {t, layoutPages(*t, t->page, {{kDataSet1.toLower(), &lines}})};
}

QList<BandType> bandsOf(const PageLayout& page)
{
    QList<BandType> out;
    for (const Placement& p : page.placements)
        out << p.band->type;
    return out;
}

// Row -2 marks a blank filler row, while real rows carry their zero-based index in the data set.
// The flag chooses which of the two kinds is counted.
int detailRows(const PageLayout& page, bool fillers)
{
    int n = 0;
    for (const Placement& p : page.placements)
        if (p.band->type == BandType::Detail && (fillers ? p.row == -2 : p.row >= 0))
            ++n;
    return n;
}

// Runs a check on the modal window that the action opens, then closes it; returns whether one opened.
bool withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& check)
{
    bool seen = false;
    // The watch has to exist before open() runs, since open() returns only after the modal window
    // closes. A QVERIFY that fails inside check returns from check alone, so the window is still
    // closed and the test cannot hang on it.
    testing::ModalWatch watch([&](QWidget* w) {
        seen = true;
        check(w);
        w->close();
    });
    open();
    return seen;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void expressions_data();
    void expressions();
    void badExpressionsAreRefused_data();
    void badExpressionsAreRefused();
    void invalidTemplatesAreRefused_data();
    void invalidTemplatesAreRefused();
    void templateSurvivesSaving();
    void headerRepeatsAndSummaryMoves();
    void rowsPerPageAndFillers();
    void continuousPaperGrows();
    void pageSumsAndCountsPrint();
    void valuesPrintLiterally();
    void loadingStartsANewReport();
    void imagesDrawInTheirBox();
    void missingTemplateGivesMessageAndNoPreview();
    void invalidOperatorCopyIsReported();
    void operatorCopyOverridesShipped();
    void dataSetFromQuery();
    void figuresBeyondFixed4Print();
    void previewNavigatesZoomsAndExports();
    void xlsxHoldsVariablesAndLines();
    void printerHonoursPageRange();

private:
    // Shared by the tests that write files, so each uses its own file names.
    QTemporaryDir m_out;
};

// Qt Test runs this before the other tests and skips them if it fails. The folder set here is
// where loadKind finds the templates for kinds without an operator copy.
void TestReportEngine::initTestCase()
{
    setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    QVERIFY(m_out.isValid());
}

// The rows are evaluated against the fixed context built in expressions(): the second of three
// lines, on page 2 of 5.
void TestReportEngine::expressions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("variable") << "单号：${单号}" << "单号：CK001";
    // The doubled bracket prints one "[", the unset variable prints nothing, and a closing bracket
    // outside an expression is plain text.
    QTest::newRow("unset variable is empty") << "[[${未设置}]" << "[]";
    QTest::newRow("amount format") << "${金额|0.00}" << "1234.50";
    QTest::newRow("grouping") << "${大额|#,##0.00}" << "-1,234,567.80";
    QTest::newRow("words") << "${金额|words}" << "壹仟贰佰叁拾肆元伍角";
    QTest::newRow("date format") << "${日期|yyyy-MM-dd}" << "2024-05-06";
    // A value that is not a number passes through a number format unchanged.
    QTest::newRow("text under a number format") << "${单号|0.00}" << "CK001";
    // The value holds variable, field and escape syntax. Coming out unchanged shows that
    // substituted text is not scanned again.
    QTest::newRow("value is never read as syntax") << "${客户}" << "O'Brien ${单号} [P_Name] $${x}";
    QTest::newRow("field ignores case") << "[p_name]" << "机油滤清器";
    QTest::newRow("field format") << "[SL|0.000]" << "3.000";
    QTest::newRow("field without format") << "[dj]" << "0.1";
    // The current row is the second one, but the labour set has a single row; a field of another
    // set is read from its first row instead.
    QTest::newRow("other dataset reads its first row") << "[RMDBDataSet2.R_Name]" << "四轮定位";
    QTest::newRow("unknown field is empty") << "<[nosuch]>" << "<>";
    // Three amounts of 0.1 are added: 0.1 + 0.1 + 0.1 prints as 0.30.
    QTest::newRow("exact sum") << "[sum(zje)|0.00]" << "0.30";
    QTest::newRow("sum of another dataset") << "[sum(RMDBDataSet2.ze)]" << "120";
    QTest::newRow("sum in words") << "[sum(RMDBDataSet2.ze)|words]" << "壹佰贰拾元整";
    QTest::newRow("count") << "[count()] / [count(RMDBDataSet2)]" << "3 / 1";
    // Lines print counting from 1, so row index 1 gives 2.
    QTest::newRow("line number") << "[line()]" << "2";
    QTest::newRow("page of pages") << "第[page()]页/共[pages()]页" << "第2页/共5页";
    // "[[" becomes "[" and "$${" becomes "${", while a single "$", a stray "]" and "{}" are kept
    // as typed.
    QTest::newRow("escapes") << "[[x] $${a} $ ] {}" << "[x] ${a} $ ] {}";
}

void TestReportEngine::expressions()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    Variables vars;
    vars.set(QStringLiteral("单号"), QStringLiteral("CK001"));
    vars.set(QStringLiteral("金额"), QStringLiteral("1234.5"));
    vars.set(QStringLiteral("大额"), QStringLiteral("-1234567.8"));
    vars.set(QStringLiteral("日期"), QStringLiteral("2024-05-06 10:21:33"));
    vars.set(QStringLiteral("客户"), QStringLiteral("O'Brien ${单号} [P_Name] $${x}"));
    const DataSet lines = parts({partLine(QStringLiteral("A"), QStringLiteral("刹车片"), {}, 1, 0.1),
                                 partLine(QStringLiteral("B"), QStringLiteral("机油滤清器"), {}, 3, 0.1),
                                 partLine(QStringLiteral("C"), QStringLiteral("火花塞"), {}, 1, 0.1)});
    // The second line has quantity 3, so its amount would be 0.3; it is set to 0.1 while the
    // quantity stays 3 for the SL case.
    DataSet lines2 = lines;
    lines2.setValue(1, QStringLiteral("zje"), 0.1); // three exact tenths
    DataSet labour;
    labour.appendRow(QVariantMap{{QStringLiteral("R_Name"), QStringLiteral("四轮定位")}, {QStringLiteral("ze"), 120.0}});

    TextExpr expr;
    QString error;
    QVERIFY2(compileText(source, &expr, &error), qPrintable(error));
    // The context refers to the variables and data sets by address, so they are declared first and
    // outlive the evaluation. Its data set name is the one used by fields and functions that name
    // none, such as [p_name] and [count()].
    EvalContext ctx;
    ctx.variables = &vars;
    ctx.datasets = {{kDataSet1.toLower(), &lines2}, {kDataSet2.toLower(), &labour}};
    ctx.dataset = kDataSet1.toLower();
    ctx.inDetail = true;
    // Row is a zero-based index, whereas page and pages are printed as they stand.
    ctx.row = 1;
    ctx.page = 2;
    ctx.pages = 5;
    QCOMPARE(evaluate(expr, ctx), expected);
}

// Malformed text has to be refused at compile time, before any data is involved.
void TestReportEngine::badExpressionsAreRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("open bracket") << "[sum(zje)";
    QTest::newRow("open variable") << "${单号";
    QTest::newRow("unknown function") << "[total(zje)]";
    QTest::newRow("unknown format") << "${金额|0.0.0}";
    QTest::newRow("argument where none is taken") << "[page(1)]";
    QTest::newRow("empty field") << "[]";
    QTest::newRow("empty variable") << "${}";
    QTest::newRow("sum without field") << "[sum()]";
}

// Failure has to bring an explanation as well, since the template check passes the reason on with
// its place in the layout.
void TestReportEngine::badExpressionsAreRefused()
{
    QFETCH(QString, source);
    TextExpr expr;
    QString error;
    QVERIFY(!compileText(source, &expr, &error));
    QVERIFY(!error.isEmpty());
}

// Each row pairs a template with a fragment of the message expected for it. The fragments name the
// offending key, band or item, so a template refused for some other reason fails the test.
void TestReportEngine::invalidTemplatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{ \"bands\": [ ") << "不是有效的 JSON";
    QTest::newRow("no bands") << QByteArray(R"({"name": "x"})") << "bands";
    QTest::newRow("unknown band") << QByteArray(R"({"bands": [{"type": "header", "height": 5}]})") << "未知的区域类型";
    QTest::newRow("detail without height") << QByteArray(R"({"bands": [{"type": "detail", "height": 0}]})") << "高度";
    // Bands are counted from 1 in messages, and the second page header is the one reported.
    QTest::newRow("two page headers")
        << QByteArray(R"({"bands": [{"type": "pageHeader", "height": 5}, {"type": "pageHeader", "height": 5}]})") << "第2个区域";
    // The column header belongs to RMDBDataSet2, and no detail band exists for that set.
    QTest::newRow("column header without detail")
        << QByteArray(R"({"bands": [{"type": "columnHeader", "dataset": "RMDBDataSet2", "height": 5}]})") << "没有明细区域";
    // The raw string needs the J delimiter because the unfinished expression ends in a bracket
    // followed by a quote, which would close a plain R"( )" literal early. The message leads to
    // the fault by band number, band type and item number.
    QTest::newRow("bad expression, with its place")
        << QByteArray(R"J({"bands": [{"type": "title", "height": 5, "items": [{"type": "text", "x": 0, "y": 0, "w": 5, "h": 5, "text": "[sum(zje)"}]}]})J")
        << "第1个区域（title）第1个项目";
    QTest::newRow("unknown item")
        << QByteArray(R"({"bands": [{"type": "title", "height": 5, "items": [{"type": "circle", "x": 0, "y": 0}]}]})") << "未知的项目类型";
    QTest::newRow("missing coordinate")
        << QByteArray(R"({"bands": [{"type": "title", "height": 5, "items": [{"type": "text", "x": 0, "w": 5, "h": 5}]}]})") << "缺少“y”";
    QTest::newRow("unknown paper") << QByteArray(R"({"page": {"size": "A9"}, "bands": []})") << "未知的纸张";
    // A5 is 148 mm wide, and the two margins together take 160.
    QTest::newRow("margins beyond the paper")
        << QByteArray(R"({"page": {"size": "A5", "margins": {"left": 80, "right": 80}}, "bands": []})") << "页边距";
    // A6 is 148 mm high, and the page header and one detail row already need 150 before margins
    // are taken off.
    QTest::newRow("bands taller than the page")
        << QByteArray(R"({"page": {"size": "A6"}, "bands": [{"type": "pageHeader", "height": 100}, {"type": "detail", "height": 50}]})")
        << "可打印高度";
    // The height is a valid double, but filling such a page with 5 mm blank rows would take about
    // 2e299 of them. The value has to be refused while parsing, before layout starts.
    QTest::newRow("page of 1e300 mm")
        << QByteArray(R"({"page": {"size": "custom", "width": 100, "height": 1e300}, "bands": [{"type": "detail", "height": 5, "fillEmptyRows": true}]})")
        << "“height”的值";
    QTest::newRow("page of 1e7 mm")
        << QByteArray(R"({"page": {"size": "custom", "width": 1e7, "height": 100}, "bands": []})") << "“width”的值";
    QTest::newRow("margin of 1e9 mm")
        << QByteArray(R"({"page": {"size": "A4", "margins": {"top": 1e9}}, "bands": []})") << "“top”的值";
    // 1e12 is far above 2147483647, the largest 32-bit int, so converting it unchecked would not
    // give a usable row count.
    QTest::newRow("rows per page beyond an int")
        << QByteArray(R"({"bands": [{"type": "detail", "height": 5, "rowsPerPage": 1e12}]})") << "“rowsPerPage”的值";
}

void TestReportEngine::invalidTemplatesAreRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!Template::parse(json, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Loads the shipped template of every listed kind, saves it, loads the copy and compares both the
// JSON and the resulting pages. A property lost by both reading and writing could leave the JSON
// equal, so the layout is compared as a second view of the same template.
void TestReportEngine::templateSurvivesSaving()
{
    for (const TemplateKind& k : templateKinds()) {
        QString error;
        auto t = Template::load(QStringLiteral(DREVOLA_REPORT_DIR "/") + templateFileName(k.kind), &error);
        QVERIFY2(t, qPrintable(error));
        const QString saved = m_out.filePath(k.kind + QStringLiteral("-saved.json"));
        QVERIFY(t->save(saved, &error));
        auto again = Template::load(saved, &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->toJson(), t->toJson());
        // Forty lines give the layout rows to distribute; data sets other than the first are left
        // out.
        const DataSet lines = numberedLines(40);
        const auto a = layoutPages(*t, t->page, {{kDataSet1.toLower(), &lines}});
        const auto b = layoutPages(*again, again->page, {{kDataSet1.toLower(), &lines}});
        // The page counts have to agree before the loop indexes both lists with the same number.
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            QCOMPARE(bandsOf(a[i]), bandsOf(b[i]));
    }
}

// Fourteen rows split 6 + 6 + 2. On the third page the rows end at 43 and the detail footer at 53;
// a 40 mm summary would reach 93, past the limit of 85, and gets a page of its own. A 30 mm
// summary ends at 83 and stays, which saves the fourth page.
void TestReportEngine::headerRepeatsAndSummaryMoves()
{
    // Six rows fit a page (23 + 6 × 10 = 83 ≤ 85).
    const auto pages = layout(smallTemplate(), numberedLines(14));
    QCOMPARE(pages.size(), 4);
    using B = BandType;
    const QList<B> full = {B::PageHeader, B::ColumnHeader, B::Detail, B::Detail, B::Detail,
                           B::Detail,     B::Detail,       B::Detail, B::PageFooter};
    QCOMPARE(bandsOf(pages[0]), full);
    QCOMPARE(bandsOf(pages[1]), full);
    // Rows 13 and 14 and the detail footer (ends at 53); the summary (40) does not fit and moves.
    QCOMPARE(bandsOf(pages[2]), (QList<B>{B::PageHeader, B::ColumnHeader, B::Detail, B::Detail, B::DetailFooter, B::PageFooter}));
    // The page with the summary alone repeats the page header but not the column header, as no
    // rows follow it.
    QCOMPARE(bandsOf(pages[3]), (QList<B>{B::PageHeader, B::Summary, B::PageFooter}));
    // The page footer is fixed to the bottom, at 100 - 5 - 10 = 85, even on pages that are mostly
    // empty.
    for (const PageLayout& p : pages)
        QCOMPARE(p.placements.last().y, 85.0);
    // Every page records which rows it holds, by zero-based index. Page sums depend on this list,
    // so page two has to hold exactly the seventh to twelfth lines.
    QCOMPARE(pages[1].rows.value(kDataSet1.toLower()), (QList<int>{6, 7, 8, 9, 10, 11}));

    // With a summary that fits it stays on the last page.
    QCOMPARE(layout(smallTemplate({}, 30), numberedLines(14)).size(), 3);
    // No lines: the column header and the summary on one page.
    QCOMPARE(bandsOf(layout(smallTemplate({}, 30), numberedLines(0)).first()),
             (QList<B>{B::PageHeader, B::ColumnHeader, B::DetailFooter, B::Summary, B::PageFooter}));
}

// The row count caps a page even where more rows would fit: four rows end at 43, with space for
// two more before 85.
void TestReportEngine::rowsPerPageAndFillers()
{
    auto pages = layout(smallTemplate(QStringLiteral(", \"rowsPerPage\": 4")), numberedLines(14));
    QCOMPARE(pages.size(), 5); // 4 + 4 + 4 + 2 rows, the summary on a page of its own
    QCOMPARE(detailRows(pages[0], false), 4);
    QCOMPARE(detailRows(pages[3], false), 2);

    // Pre-printed form: five rows a page, the last page padded with blank rows.
    pages = layout(smallTemplate(QStringLiteral(", \"rowsPerPage\": 5, \"fillEmptyRows\": true"), 5, false), numberedLines(7));
    // The detail footer is left out here to make the form fit: 23 + 50 + 5 = 78. With its 10 mm
    // the last page would reach 88 and push the summary to a third page.
    QCOMPARE(pages.size(), 2);
    // Seven lines leave two for the last page, and three blank rows bring it up to five.
    QCOMPARE(detailRows(pages[1], false), 2);
    QCOMPARE(detailRows(pages[1], true), 3);

    // Without a row count the blank rows fill the page but leave room for the summary.
    pages = layout(smallTemplate(QStringLiteral(", \"fillEmptyRows\": true"), 20), numberedLines(2));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(detailRows(pages[0], false), 2);
    // 23 + 3 × 10 + 10 (footer) + 20 (summary) = 83 ≤ 85; a fourth row would push the summary off.
    QCOMPARE(detailRows(pages[0], true), 1);
    QVERIFY(bandsOf(pages[0]).contains(BandType::Summary));
}

// On continuous paper the height follows the content, so the thirty rows that would need five cut
// pages stay on one.
void TestReportEngine::continuousPaperGrows()
{
    QByteArray json = smallTemplate();
    // The search text runs up to "margins" to match the page object. If the spacing in
    // smallTemplate changes, the replacement silently does nothing and the page count below fails.
    json.replace("\"height\": 100, \"margins\"", "\"height\": 100, \"continuous\": true, \"margins\"");
    const auto pages = layout(json, numberedLines(30));
    QCOMPARE(pages.size(), 1);
    // 5 + 10 + 8 + 300 + 10 + 40 + 10 + 5
    QCOMPARE(pages[0].size.height(), 388.0);
    QCOMPARE(detailRows(pages[0], false), 30);
}

void TestReportEngine::pageSumsAndCountsPrint()
{
    Report r;
    QString error;
    auto t = Template::parse(smallTemplate(), &error);
    QVERIFY2(t, qPrintable(error));
    r.setTemplate(*t);
    r.setVariable(QStringLiteral("单号"), QStringLiteral("XS-7"));
    r.setDataSet(kDataSet1, numberedLines(14, 1.25));
    const QString pdf = m_out.filePath(QStringLiteral("pagesums.pdf"));
    QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 4);
    QVERIFY2(pages[0].contains(QStringLiteral("本页小计：7.50")), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QStringLiteral("第1页/共4页")));
    QVERIFY(pages[2].contains(QStringLiteral("本页小计：2.50")));
    QVERIFY(pages[3].contains(QStringLiteral("本页小计：0.00")));
    QVERIFY(pages[3].contains(QStringLiteral("合计：17.50")));
    QVERIFY(pages[3].contains(QStringLiteral("第4页/共4页")));
    // The number comes from the page header, which repeats on all four pages.
    for (const QString& p : pages)
        QVERIFY(p.contains(QStringLiteral("XS-7")));
}

// Puts expression syntax, quotes and a percent sign into variables and line fields, then looks for
// them unchanged in the PDF of a shipped layout.
void TestReportEngine::valuesPrintLiterally()
{
    testing::TestHome home;
    Report r;
    QVERIFY(r.loadKind(QStringLiteral("xsd")));
    setCompanyVariables(r.variables(), company());
    // The name refers to a variable that does exist, so a second round of substitution would
    // visibly turn it into CK-42.
    const QString name = QStringLiteral("O'Neil's 汽修 ${单号} [P_Name] $${x}");
    r.setVariable(QStringLiteral("客户"), name);
    r.setVariable(QStringLiteral("单号"), QStringLiteral("CK-42"));
    r.setVariable(QStringLiteral("备注"), QStringLiteral("[sum(zje)] 100%"));
    r.setDataSet(kDataSet1, parts({partLine(QStringLiteral("X'1"), QStringLiteral("${单号} 卡箍"), {}, 1, 5)}));
    const QString pdf = m_out.filePath(QStringLiteral("literal.pdf"));
    QVERIFY(r.exportPdf(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(name), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[sum(zje)] 100%")));
    QVERIFY(text.contains(QStringLiteral("${单号} 卡箍")));
    QVERIFY(text.contains(QStringLiteral("X'1")));
    // The customer name and the part name both contain ${单号}. Expanding either of them would raise
    // this count above one.
    QCOMPARE(text.count(QStringLiteral("CK-42")), 1); // only where the template asks for it
}

// Loading a kind drops the variables and data sets of the report before it, so callers have to
// load first and fill in values afterwards. Otherwise one customer's debt line could print on the
// next document.
void TestReportEngine::loadingStartsANewReport()
{
    testing::TestHome home;
    Report r;
    QVERIFY(r.loadKind(QStringLiteral("xsd")));
    r.setVariable(QStringLiteral("客户欠款"), QStringLiteral("客户欠款：10.00"));
    r.setDataSet(kDataSet1, numberedLines(3));
    QVERIFY(r.loadKind(QStringLiteral("xsthd")));
    QVERIFY(!r.variables().contains(QStringLiteral("客户欠款")));
    QVERIFY(!r.dataSet(kDataSet1));
}

void TestReportEngine::imagesDrawInTheirBox()
{
    QString error;
    // Inside the 5 mm margins the first box covers 5 to 25 mm across and the second 25 to 45. One
    // takes an image supplied by name, the other names a file that does not exist.
    auto t = Template::parse(R"({"page": {"size": "custom", "width": 50, "height": 50, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
        "bands": [{"type": "title", "height": 20, "items": [
            {"type": "image", "x": 0, "y": 0, "w": 20, "h": 20, "image": "单位标志"},
            {"type": "image", "x": 20, "y": 0, "w": 20, "h": 20, "file": "missing.png"}]}]})",
                             &error);
    QVERIFY2(t, qPrintable(error));
    Report r;
    r.setTemplate(*t);
    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    r.setImage(QStringLiteral("单位标志"), logo);
    // A missing image file does not make preparation fail.
    QVERIFY(r.prepare());
    const QImage page = r.pageImage(0, 25.4); // one pixel a millimetre
    QCOMPARE(page.size(), QSize(50, 50));
    // The sampled point is the centre of the first box, away from edges that scaling might blend.
    QCOMPARE(page.pixelColor(15, 15), QColor(Qt::red));  // inside the box (5 + 10, 5 + 10)
    QCOMPARE(page.pixelColor(2, 2), QColor(Qt::white));  // the margin
    QCOMPARE(page.pixelColor(35, 15), QColor(Qt::white)); // the missing file draws nothing
}

void TestReportEngine::missingTemplateGivesMessageAndNoPreview()
{
    testing::TestHome home;
    testing::MessageRecorder messages;
    Report r;
    // A valid kind is loaded first so that the failed load has a layout to discard. Keeping it
    // would print the new document in the old form.
    QVERIFY(r.loadKind(QStringLiteral("xsd")));
    QVERIFY(!r.loadKind(QStringLiteral("nosuch")));
    QVERIFY(!r.hasTemplate()); // the previous kind's layout is gone
    const bool opened = withModal([&] { r.preview(); }, [](QWidget*) {});
    QVERIFY(!opened);
    // The failed load and the preview together give one message, not one each.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().caption, msg::kInfoCaption);
    QVERIFY2(messages.last().contains(QStringLiteral("nosuch.json")), qPrintable(messages.last()));
    QString error;
    // Export without a template fails and leaves no file behind, so a stale or empty PDF cannot be
    // mistaken for output.
    QVERIFY(!r.exportPdf(m_out.filePath(QStringLiteral("none.pdf")), &error));
    QVERIFY(!QFile::exists(m_out.filePath(QStringLiteral("none.pdf"))));
    // A path outside the report folder is no kind.
    QVERIFY(!r.loadKind(QStringLiteral("../data/test")));
}

// An operator copy that does not parse makes the load fail. The shipped template is not used in
// its place, so the operator learns that the changed layout is not in effect.
void TestReportEngine::invalidOperatorCopyIsReported()
{
    testing::TestHome home;
    testing::MessageRecorder messages;
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(userTemplateFolder());
    QFile f(userTemplatePath(QStringLiteral("xsd")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The variable in the text item lacks its closing brace, which leaves the JSON valid and the
    // expression malformed.
    f.write("{\"bands\": [{\"type\": \"detail\", \"height\": 6, \"items\": [{\"type\": \"text\", \"x\": 0, \"y\": 0, "
            "\"w\": 5, \"h\": 5, \"text\": \"${单号\"}]}]}");
    // Closing flushes the text to disk before the report reads it.
    f.close();
    Report r;
    QVERIFY(!r.loadKind(QStringLiteral("xsd")));
    r.preview();
    QCOMPARE(messages.shown().size(), 1);
    // The message has to name the document by its title, say that the template is faulty and give
    // the full path of the copy to correct.
    QVERIFY2(messages.last().contains(QStringLiteral("销售单")) && messages.last().contains(QStringLiteral("有误"))
                 && messages.last().contains(userTemplatePath(QStringLiteral("xsd"))),
             qPrintable(messages.last()));
}

void TestReportEngine::operatorCopyOverridesShipped()
{
    testing::TestHome home;
    QString error;
    auto t = Template::load(QStringLiteral(DREVOLA_REPORT_DIR "/xsd.json"), &error);
    QVERIFY(t);
    // The changed name marks the copy, so the check after loading can tell which of the two files
    // was read.
    t->name = QStringLiteral("改过的销售单");
    QDir().mkpath(userTemplateFolder());
    QVERIFY(t->save(userTemplatePath(QStringLiteral("xsd"))));
    Report r;
    QVERIFY(r.loadKind(QStringLiteral("xsd")));
    QCOMPARE(r.reportTemplate()->name, QStringLiteral("改过的销售单"));
    QVERIFY(r.loadKind(QStringLiteral("rkd"))); // other kinds still come from the shipped folder
    // Canonical paths resolve links and dot segments, so two spellings of the same folder compare
    // equal.
    QCOMPARE(QFileInfo(r.reportTemplate()->folder).canonicalFilePath(), QFileInfo(QStringLiteral(DREVOLA_REPORT_DIR)).canonicalFilePath());
}

// Builds a data set from a real join and then evaluates totals over it, covering the way from
// stored rows to printed figures.
void TestReportEngine::dataSetFromQuery()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values(:v0,:v1,:v2,:v3)"),
             {QStringLiteral("BP-1"), QStringLiteral("前刹车片"), QStringLiteral("套"), QStringLiteral("TY-01")});
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values(:v0,:v1,:v2,:v3)"),
             {QStringLiteral("OF-2"), QStringLiteral("机油滤清器"), QStringLiteral("个"), QStringLiteral("OF-33")});
    for (const auto& [pid, dj, sl] : {std::tuple{"BP-1", 180.0, 2.0}, std::tuple{"OF-2", 35.1, 3.0}})
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl) values(:v0,4,:v1,:v2,:v3,:v4,1)"),
                 {QStringLiteral("CK1"), QStringLiteral("配件销售"), QString::fromLatin1(pid), dj, sl});
    // Sorting by Auto_ID keeps the lines in the order they were inserted, which the row indexes
    // below rely on.
    QSqlQuery q = db::exec(db, QStringLiteral("select a.P_ID, b.P_Name, a.dj, a.sl, a.dj*a.sl*a.dzl as zje, b.P_Unit, b.P_Type "
                                              "from StockChange a join PartBasic b on a.P_ID=b.P_ID where a.id=:v0 order by a.Auto_ID"),
                           {QStringLiteral("CK1")});
    const DataSet ds = DataSet::fromQuery(q);
    QCOMPARE(ds.rowCount(), 2);
    // Field names keep the spelling of the query, while lookups ignore case, as p_name and ZJE
    // show.
    QCOMPARE(ds.fieldNames().first(), QStringLiteral("P_ID"));
    QCOMPARE(ds.value(1, QStringLiteral("p_name")).toString(), QStringLiteral("机油滤清器"));
    QCOMPARE(ds.value(0, QStringLiteral("ZJE")).toDouble(), 360.0);

    Variables vars;
    TextExpr expr;
    QString error;
    QVERIFY(compileText(QStringLiteral("[sum(zje)|0.00] [sum(SL)]"), &expr, &error));
    // Totals outside a detail band need the data set but no current row, so row and page are left
    // at their defaults.
    EvalContext ctx;
    ctx.variables = &vars;
    ctx.datasets = {{kDataSet1.toLower(), &ds}};
    ctx.dataset = kDataSet1.toLower();
    // 180 × 2 = 360 and 35.1 × 3 = 105.30 make 465.30; the quantities are 2 + 3 = 5.
    QCOMPARE(evaluate(expr, ctx), QStringLiteral("465.30 5"));
}

// A stored figure beyond what Fixed4 holds prints as the number it is; no total over it.
void TestReportEngine::figuresBeyondFixed4Print()
{
    DataSet ds;
    ds.appendRow(QVariantMap{{QStringLiteral("zje"), 1e16}});
    ds.appendRow(QVariantMap{{QStringLiteral("zje"), 2.5}});
    Variables vars;
    TextExpr expr;
    QString error;
    // The slashes keep empty results visible. The first two parts print the large figure with and
    // without a format; the sum, the page sum and the words come out empty, which leaves three
    // slashes at the end. An empty total is preferred to a wrong one.
    QVERIFY(compileText(QStringLiteral("[zje|#,##0.00]/[zje]/[sum(zje)|0.00]/[pagesum(zje)]/[zje|words]"), &expr, &error));
    // The page sum takes its rows from this list. Both rows are on the page, so the oversized
    // figure is part of that total too.
    const QHash<QString, QList<int>> pageRows{{kDataSet1.toLower(), {0, 1}}};
    QHash<QString, money::Figure> sums;
    EvalContext ctx;
    ctx.variables = &vars;
    ctx.datasets = {{kDataSet1.toLower(), &ds}};
    ctx.dataset = kDataSet1.toLower();
    ctx.inDetail = true;
    ctx.row = 0;
    ctx.pageRows = &pageRows;
    ctx.sums = &sums;
    QCOMPARE(evaluate(expr, ctx), QStringLiteral("10,000,000,000,000,000.00/10000000000000000///"));
    ctx.row = 1;
    // The ordinary figure beside it still formats as usual: 2.5 with two decimals gives 2.50.
    QCOMPARE(formatValue(ds.value(1, QStringLiteral("zje")), Format{Format::Number, 2, false, {}}), QStringLiteral("2.50"));
}

void TestReportEngine::previewNavigatesZoomsAndExports()
{
    testing::MessageRecorder messages;
    Report r;
    QString error;
    // With a 30 mm summary, eight lines take two pages: six rows, then two rows, the detail footer
    // and the summary, ending at 83.
    auto t = Template::parse(smallTemplate({}, 30), &error);
    QVERIFY(t);
    r.setTemplate(*t);
    r.setVariable(QStringLiteral("单号"), QStringLiteral("XS-9"));
    r.setDataSet(kDataSet1, numberedLines(8)); // two pages
    const QString pdf = m_out.filePath(QStringLiteral("preview.pdf"));
    const QString xlsx = m_out.filePath(QStringLiteral("preview.xlsx"));
    // Results are gathered while the dialog is open and compared after it closes, because a failed
    // check inside the lambda leaves only the lambda.
    QStringList seen;
    bool zoomed = false;
    const bool opened = withModal([&] { r.preview(); }, [&](QWidget* w) {
        auto* dlg = qobject_cast<PreviewDialog*>(w);
        QVERIFY(dlg);
        // It opens within the free area of its screen, room left for a title bar.
        const QRect free = dlg->screen()->availableGeometry();
        // The window height excludes the frame, so 40 pixels are kept free for the title bar.
        QVERIFY(dlg->width() <= free.width() && dlg->height() + 40 <= free.height());
        auto* label = dlg->findChild<QLabel*>(QStringLiteral("pageLabel"));
        auto* view = dlg->findChild<QLabel*>(QStringLiteral("pageView"));
        auto action = [&](const char* name) { return dlg->findChild<QAction*>(QLatin1String(name)); };
        seen << label->text();
        // Navigation is disabled at both ends: no previous page on page 1 and no next page on page
        // 2.
        QVERIFY(!action("actPrev")->isEnabled());
        action("actNext")->trigger();
        seen << label->text();
        QVERIFY(!action("actNext")->isEnabled());
        action("actFirst")->trigger();
        seen << label->text();
        const int width100 = view->pixmap().width();
        dlg->setZoom(2.0);
        // The page is rendered to whole pixels at both zoom levels, so doubling may be off by a
        // pixel or two.
        zoomed = qAbs(view->pixmap().width() - 2 * width100) <= 2;
        QVERIFY(dlg->exportPdfTo(pdf));
        QVERIFY(dlg->exportXlsxTo(xlsx));
    });
    QVERIFY(opened);
    QCOMPARE(seen, (QStringList{QStringLiteral("第1页/共2页"), QStringLiteral("第2页/共2页"), QStringLiteral("第1页/共2页")}));
    QVERIFY(zoomed);
    // One completion message for each export, and no other message during the preview.
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("导出完成！"), QStringLiteral("导出完成！")}));
    QCOMPARE(pdfPages(pdf).size(), 2);
    QVERIFY(QFileInfo(xlsx).size() > 0);
}

// The workbook is built from the variables and data sets alone; no template is set on this report.
// It gets one sheet for the variables and one for each data set.
void TestReportEngine::xlsxHoldsVariablesAndLines()
{
    Report r;
    r.setVariable(QStringLiteral("客户"), QStringLiteral("李建国"));
    r.setVariable(QStringLiteral("单号"), QStringLiteral("CK-5"));
    r.setDataSet(kDataSet1, parts({partLine(QStringLiteral("BP-9"), QStringLiteral("前刹车片"), {}, 2, 180.5)}));
    DataSet labour;
    labour.appendRow(QVariantMap{{QStringLiteral("R_Name"), QStringLiteral("四轮定位")}, {QStringLiteral("ze"), 120.0}});
    r.setDataSet(kDataSet2, labour);
    const QString path = m_out.filePath(QStringLiteral("data.xlsx"));
    QString error;
    QVERIFY2(r.exportXlsx(path, &error), qPrintable(error));
    // Reads one part of the workbook by running the external unzip tool, which has to be on the
    // path. If it cannot run, the text is empty and the contains checks fail.
    auto entry = [&](const QString& name) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString book = entry(QStringLiteral("xl/workbook.xml"));
    QVERIFY2(book.contains(QStringLiteral("name=\"变量\"")) && book.contains(QStringLiteral("name=\"RMDBDataSet1\""))
                 && book.contains(QStringLiteral("name=\"RMDBDataSet2\"")),
             qPrintable(book));
    const QString strings = entry(QStringLiteral("xl/sharedStrings.xml"));
    for (const char* s : {"客户", "李建国", "CK-5", "前刹车片", "P_Name", "四轮定位"})
        QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
    // The second sheet is the first data set, following the variables. 2 × 180.5 = 361 has to be
    // stored as a numeric cell, not as shared text, so that a spreadsheet can calculate with it.
    QVERIFY(entry(QStringLiteral("xl/worksheets/sheet2.xml")).contains(QStringLiteral("<v>361</v>"))); // zje as a number
    // The export does not create missing folders; it returns false and gives a reason.
    QVERIFY(!r.exportXlsx(m_out.filePath(QStringLiteral("no/such/folder/x.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

// Fourteen lines make four pages, of which the printer is asked for the second and third.
void TestReportEngine::printerHonoursPageRange()
{
    Report r;
    QString error;
    auto t = Template::parse(smallTemplate(), &error);
    QVERIFY(t);
    r.setTemplate(*t);
    r.setVariable(QStringLiteral("单号"), QStringLiteral("XS-11"));
    r.setDataSet(kDataSet1, numberedLines(14));
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets the printer path run without a physical device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_out.filePath(QStringLiteral("printer.pdf"));
    printer.setOutputFileName(path);
    printer.setFromTo(2, 3);
    QVERIFY(r.print(&printer));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    // The printed range keeps the numbering of the whole report, so the first sheet out is still
    // page 2 of 4. It starts with the seventh line, after the six on page one.
    QVERIFY(pages[0].contains(QStringLiteral("第2页/共4页")));
    QVERIFY(pages[0].contains(QStringLiteral("配件0007号")));
    // Printing sets the paper of the printer from the template, here 100 × 100 mm. Converting to
    // whole millimetres hides rounding from device units.
    QCOMPARE(printer.pageLayout().fullRect(QPageLayout::Millimeter).size().toSize(), QSize(100, 100));
}

// The preview test opens widgets, so the main function has to create a full application object.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
