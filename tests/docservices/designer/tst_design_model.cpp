// The designer's model on the shipped templates: moves and resizes on the grid, added and deleted
// items, properties, page settings, undo, and the variables and fields offered per kind.
#include "docservices/designer/DesignKinds.h"
#include "docservices/designer/DesignModel.h"

#include "platform/report/DataSet.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateFiles.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace designer;
using report::BandType;
using report::Item;

namespace {

report::Template shipped(const QString& kind)
{
    QString error;
    auto t = report::Template::load(QStringLiteral(DREVOLA_REPORT_DIR "/") + report::templateFileName(kind), &error);
    if (!t)
        qFatal("%s: %s", qPrintable(kind), qPrintable(error));
    return *t;
}

int bandIndex(const report::Template& t, BandType type, const QString& dataset = {})
{
    for (int i = 0; i < t.bands.size(); ++i)
        if (t.bands[i].type == type && (dataset.isEmpty() || t.bands[i].dataset == dataset))
            return i;
    return -1;
}

// The first item of a band whose text is text (or, for lines and boxes, the first of that type).
ItemRef find(const report::Template& t, int band, Item::Type type, const QString& text = {})
{
    const auto& items = t.bands[band].items;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].type == type && (text.isEmpty() || items[i].text == text))
            return {band, i};
    return {};
}

QJsonValue json(const DesignModel& m) { return QJsonDocument::fromJson(m.reportTemplate().toJson()).object(); }

} // namespace

class TestDesignModel : public QObject {
    Q_OBJECT

private slots:
    void movesOnTheGridAndStopsAtTheBandEdges_data();
    void movesOnTheGridAndStopsAtTheBandEdges();
    void movesSeveralItemsTogether();
    void resizesWithKeysAndHandles();
    void bandHeight();
    void addsEveryKindOfItemThatTheEngineReads();
    void deleteUndoRedo();
    void aDragIsOneUndoStep();
    void propertiesRefuseWhatTheEngineWouldNot();
    void pageSettings();
    void everyKindOffersWhatItsTemplateReads();
    void sampleFillsEveryVariableAndLine();
};

void TestDesignModel::movesOnTheGridAndStopsAtTheBandEdges_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // The title of the sale: a text at (0, 8), 194 × 7.5 mm in a band 39 mm high and 194 mm wide.
    QTest::newRow("one step down") << 0.0 << 1.0 << 0.0 << 9.0;
    QTest::newRow("left edge") << -5.0 << 0.0 << 0.0 << 8.0;
    QTest::newRow("right edge (already full width)") << 3.0 << 0.0 << 0.0 << 8.0;
    QTest::newRow("top edge") << 0.0 << -20.0 << 0.0 << 0.0;
    QTest::newRow("bottom edge") << 0.0 << 100.0 << 0.0 << 31.5;
    QTest::newRow("tenths stay exact") << 0.0 << 0.1 << 0.0 << 8.1;
}

void TestDesignModel::movesOnTheGridAndStopsAtTheBandEdges()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, x);
    QFETCH(double, y);
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    const int header = bandIndex(m.reportTemplate(), BandType::PageHeader);
    const ItemRef title = find(m.reportTemplate(), header, Item::Text, QStringLiteral("销 售 单"));
    QVERIFY(title.valid());
    QCOMPARE(m.bandWidth(), 194.0);
    m.select(title);
    m.moveSelection(dx, dy);
    QCOMPARE(m.item(title)->x, x);
    QCOMPARE(m.item(title)->y, y);
    QCOMPARE(m.item(title)->w, 194.0);
    QCOMPARE(m.isModified(), x != 0.0 || y != 8.0);
    QVERIFY(m.check().isEmpty());
}

void TestDesignModel::movesSeveralItemsTogether()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    const int header = bandIndex(m.reportTemplate(), BandType::PageHeader);
    // The double rule under the title: (83.7, 15.6)–(110.3, 15.6) and 0.7 mm below it.
    const ItemRef first = find(m.reportTemplate(), header, Item::Line);
    const ItemRef second{header, first.item + 1};
    QCOMPARE(m.item(second)->y, 16.3);
    m.select(first);
    m.toggle(second);
    QCOMPARE(m.selection().size(), 2);
    // Both stop where the first would leave the band, and stay 0.7 mm apart.
    const QPointF moved = m.moveSelection(0, -20);
    QCOMPARE(moved, QPointF(0, -15.6));
    QCOMPARE(m.item(first)->y, 0.0);
    QCOMPARE(m.item(first)->y2, 0.0);
    QCOMPARE(m.item(second)->y, 0.7);
    m.moveSelection(1, 0);
    QCOMPARE(m.item(first)->x, 84.7);
    QCOMPARE(m.item(first)->x2, 111.3);
    // Two edits, two steps back to the file's state.
    QVERIFY(m.undo());
    QVERIFY(m.undo());
    QVERIFY(!m.canUndo());
    QVERIFY(!m.isModified());
}

void TestDesignModel::resizesWithKeysAndHandles()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    const int header = bandIndex(m.reportTemplate(), BandType::PageHeader);
    const ItemRef title = find(m.reportTemplate(), header, Item::Text, QStringLiteral("销 售 单"));
    m.select(title);
    // The keys: smaller by steps, never below one step; wider stops at the band's right edge.
    QVERIFY(m.resizeSelection(-10, -1));
    QCOMPARE(m.item(title)->w, 184.0);
    QCOMPARE(m.item(title)->h, 6.5);
    m.resizeSelection(-1000, -1000);
    QCOMPARE(m.item(title)->w, 1.0);
    QCOMPARE(m.item(title)->h, 1.0);
    m.resizeSelection(500, 0);
    QCOMPARE(m.item(title)->w, 194.0);

    // A handle moves its edges from the frame the drag began with.
    const QRectF start = DesignModel::itemRect(*m.item(title));
    m.beginGesture();
    m.dragHandle(title, Handle::TopLeft, start, {}, 5, 3);
    m.dragHandle(title, Handle::TopLeft, start, {}, 10, 2);
    m.endGesture();
    // The top stops one step above the bottom; the left edge moved by the last offset only.
    QCOMPARE(DesignModel::itemRect(*m.item(title)), QRectF(10, 8, 184, 1));
    QVERIFY(m.undo());
    QCOMPARE(DesignModel::itemRect(*m.item(title)), start);
    QVERIFY(m.redo());
    m.dragHandle(title, Handle::Right, DesignModel::itemRect(*m.item(title)), {}, -500, 0);
    QCOMPARE(m.item(title)->w, 1.0);

    // A line's ends move on their own.
    const ItemRef rule = find(m.reportTemplate(), header, Item::Line);
    const report::Item line = *m.item(rule);
    m.dragHandle(rule, Handle::LineEnd, {}, QLineF(line.x, line.y, line.x2, line.y2), 10, 2);
    QCOMPARE(m.item(rule)->x, 83.7);
    QCOMPARE(m.item(rule)->x2, 120.3);
    QCOMPARE(m.item(rule)->y2, 17.6);
    QVERIFY(m.undo());
    QCOMPARE(m.item(rule)->x2, 110.3);
    QCOMPARE(m.item(rule)->y2, 15.6);
    QVERIFY(m.check().isEmpty());
}

void TestDesignModel::bandHeight()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    const int detail = bandIndex(m.reportTemplate(), BandType::Detail);
    QVERIFY(m.setBandHeight(detail, 8));
    QCOMPARE(m.band(detail)->height, 8.0);
    // A detail band keeps a height; one far too high for the paper is refused by the check.
    m.setBandHeight(detail, 0);
    QVERIFY(m.band(detail)->height > 0);
    m.setBandHeight(detail, 500);
    QVERIFY(!m.check().isEmpty());
    QVERIFY(m.undo());
    QCOMPARE(m.band(detail)->height, 1.0);
    QVERIFY2(m.check().isEmpty(), qPrintable(m.check()));
    QVERIFY(m.undo());
    QVERIFY(m.undo());
    QVERIFY(!m.isModified());
}

void TestDesignModel::addsEveryKindOfItemThatTheEngineReads()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("wxd")));
    const report::Template& t = m.reportTemplate();
    const int summary = bandIndex(t, BandType::Summary);
    const int labour = bandIndex(t, BandType::Detail, report::kDataSet2);
    const int before = int(t.bands[summary].items.size());

    const ItemRef text = m.addText(summary, QStringLiteral("车主签字："), {150, 2});
    const ItemRef var = m.addVariable(summary, QStringLiteral("下次保养"));
    const ItemRef sameSet = m.addField(labour, report::kDataSet2, QStringLiteral("Personnel_Name"));
    const ItemRef otherSet = m.addField(summary, report::kDataSet2, QStringLiteral("R_Name"));
    const ItemRef line = m.addLine(summary, {10, 4});
    const ItemRef box = m.addBox(summary, {500, 500});
    const ItemRef image = m.addImage(summary, QStringLiteral("logo.png"));
    for (ItemRef r : {text, var, sameSet, otherSet, line, box, image})
        QVERIFY(r.valid());
    QCOMPARE(m.selection(), QList<ItemRef>{image});
    QCOMPARE(m.item(var)->text, QStringLiteral("${下次保养}"));
    QCOMPARE(m.item(sameSet)->text, QStringLiteral("[Personnel_Name]"));
    QCOMPARE(m.item(otherSet)->text, QStringLiteral("[RMDBDataSet2.R_Name]"));
    QCOMPARE(m.item(line)->y, m.item(line)->y2);
    QCOMPARE(m.item(line)->x2 - m.item(line)->x, 30.0);
    // A point past the band puts the new item inside it.
    const QRectF boxFrame = DesignModel::itemRect(*m.item(box));
    QVERIFY(boxFrame.right() <= m.bandWidth() && boxFrame.bottom() <= t.bands[summary].height);

    // What is saved reads back as the same items, with the texts compiled by the engine.
    QVERIFY(m.check().isEmpty());
    QString error;
    const auto back = report::Template::parse(t.toJson(), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->bands[summary].items.size(), before + 6);
    QCOMPARE(back->bands[summary].items[before + 1].expr.segments.first().kind, report::Segment::Variable);
    QCOMPARE(back->bands[summary].items.last().file, QStringLiteral("logo.png"));

    // Nothing is added to a band that does not exist, nor an image without a file.
    QVERIFY(!m.addText(99, QStringLiteral("x")).valid());
    QVERIFY(!m.addImage(summary, {}).valid());
    QVERIFY(!m.addText(summary, QStringLiteral("[sum(")).valid());
}

void TestDesignModel::deleteUndoRedo()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("rkd")));
    const QJsonValue original = json(m);
    const int header = bandIndex(m.reportTemplate(), BandType::PageHeader);
    const int detail = bandIndex(m.reportTemplate(), BandType::Detail);
    const qsizetype headerItems = m.reportTemplate().bands[header].items.size();
    const qsizetype detailItems = m.reportTemplate().bands[detail].items.size();
    // Items of two bands, the later one selected first.
    m.select({detail, 1});
    m.toggle({header, 0});
    m.toggle({header, 2});
    QVERIFY(m.deleteSelection());
    QVERIFY(m.selection().isEmpty());
    QCOMPARE(m.reportTemplate().bands[header].items.size(), headerItems - 2);
    QCOMPARE(m.reportTemplate().bands[detail].items.size(), detailItems - 1);
    QVERIFY(!m.deleteSelection());
    const QJsonValue deleted = json(m);

    QVERIFY(m.undo());
    QCOMPARE(json(m), original);
    QVERIFY(!m.isModified());
    QVERIFY(m.redo());
    QCOMPARE(json(m), deleted);
    QVERIFY(!m.redo());
    // A new edit after an undo drops what could be redone.
    QVERIFY(m.undo());
    m.addBox(header);
    QVERIFY(!m.canRedo());
    // An undo that removes the selected item leaves it unselected.
    QVERIFY(!m.selection().isEmpty());
    QVERIFY(m.undo());
    QVERIFY(m.selection().isEmpty());
    QCOMPARE(json(m), original);
}

void TestDesignModel::aDragIsOneUndoStep()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    const QJsonValue original = json(m);
    QSignalSpy changed(&m, &DesignModel::changed);
    m.select({0, 0});
    m.beginGesture();
    for (int i = 0; i < 5; ++i)
        m.moveSelection(0, 1);
    m.endGesture();
    QVERIFY(changed.count() >= 5);
    QCOMPARE(m.item({0, 0})->y, 5.0);
    QVERIFY(m.undo());
    QCOMPARE(json(m), original);
    QVERIFY(!m.canUndo());
    // A gesture that ends where it began records nothing.
    m.beginGesture();
    m.moveSelection(0, 2);
    m.moveSelection(0, -2);
    m.endGesture();
    QVERIFY(!m.canUndo());
}

void TestDesignModel::propertiesRefuseWhatTheEngineWouldNot()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    const ItemRef title = find(m.reportTemplate(), 0, Item::Text, QStringLiteral("销 售 单"));
    const QJsonValue original = json(m);
    struct Case {
        const char* key;
        QString value;
    };
    for (const Case& c : {Case{"text", QStringLiteral("[sum(zje")}, Case{"font.size", QStringLiteral("0")},
                          Case{"w", QStringLiteral("-3")}, Case{"x", QStringLiteral("abc")},
                          Case{"border", QStringLiteral("lx")}, Case{"align", QStringLiteral("居中")},
                          Case{"x2", QStringLiteral("5")}, Case{"nosuch", QStringLiteral("1")}}) {
        QVERIFY2(!m.setItemProperty(title, QLatin1String(c.key), c.value).isEmpty(), c.key);
        QCOMPARE(json(m), original);
    }
    QVERIFY(!m.canUndo());

    for (const Case& c : {Case{"text", QStringLiteral("销售单 ${单号}")}, Case{"font.size", QStringLiteral("16")},
                          Case{"font.italic", QStringLiteral("是")}, Case{"align", QStringLiteral("右")},
                          Case{"valign", QStringLiteral("下")}, Case{"border", QStringLiteral("tb")},
                          Case{"wrap", QStringLiteral("是")}, Case{"y", QStringLiteral("9.25")}})
        QVERIFY2(m.setItemProperty(title, QLatin1String(c.key), c.value).isEmpty(), c.key);
    QString error;
    const auto back = report::Template::parse(m.reportTemplate().toJson(), &error);
    QVERIFY2(back, qPrintable(error));
    const report::Item& it = back->bands[0].items[title.item];
    QCOMPARE(it.text, QStringLiteral("销售单 ${单号}"));
    QCOMPARE(it.font.size, 16.0);
    QCOMPARE(it.font.italic, 1);
    QCOMPARE(it.font.bold, 1); // untouched
    QCOMPARE(it.align, Qt::AlignRight | Qt::AlignBottom);
    QCOMPARE(it.borders, int(Item::Top | Item::Bottom));
    QVERIFY(it.wrap);
    QCOMPARE(it.y, 9.25);
    // The table shows what was set.
    const QList<Property> props = DesignModel::itemProperties(*m.item(title));
    auto shown = [&](const char* key) {
        for (const Property& p : props)
            if (p.key == QLatin1String(key))
                return p.value;
        return QStringLiteral("?");
    };
    QCOMPARE(shown("align"), QStringLiteral("右"));
    QCOMPARE(shown("font.bold"), QStringLiteral("是"));
    QCOMPARE(shown("font.underline"), QStringLiteral("默认"));
    QCOMPARE(shown("border"), QStringLiteral("tb"));
    // Each edit is a step back to the file's state.
    for (int i = 0; i < 8; ++i)
        QVERIFY(m.undo());
    QVERIFY(!m.canUndo());
    QCOMPARE(json(m), original);

    const int detail = bandIndex(m.reportTemplate(), BandType::Detail);
    QVERIFY(m.setBandProperty(detail, QStringLiteral("rowsPerPage"), QStringLiteral("12")).isEmpty());
    QCOMPARE(m.band(detail)->rowsPerPage, 12);
    QVERIFY(!m.setBandProperty(detail, QStringLiteral("height"), QStringLiteral("0")).isEmpty());
    QVERIFY(!m.setBandProperty(0, QStringLiteral("rowsPerPage"), QStringLiteral("3")).isEmpty());
}

void TestDesignModel::pageSettings()
{
    DesignModel m;
    m.setTemplate(shipped(QStringLiteral("xsd")));
    report::PageSpec page = m.reportTemplate().page;
    const report::FontSpec font = m.reportTemplate().font;
    // Margins wider than the paper, and bands higher than the paper, are refused.
    page.margins = QMarginsF(100, 7, 100, 6);
    QVERIFY(!m.setPage(page, font).isEmpty());
    page = m.reportTemplate().page;
    page.size = QStringLiteral("custom");
    page.width = 210;
    page.height = 60;
    page.landscape = false;
    QVERIFY(!m.setPage(page, font).isEmpty());
    QVERIFY(!m.canUndo());
    // A4 landscape is fine, and the bands get the new width.
    page.size = QStringLiteral("A4");
    page.width = 210;
    page.height = 297;
    page.landscape = true;
    QVERIFY(m.setPage(page, font).isEmpty());
    QCOMPARE(m.bandWidth(), 297.0 - 16);
    QVERIFY(m.check().isEmpty());
    QVERIFY(m.undo());
    QCOMPARE(m.reportTemplate().page.size, QStringLiteral("A5"));
}

void TestDesignModel::everyKindOffersWhatItsTemplateReads()
{
    const QList<KindInfo>& kinds = designKinds();
    QCOMPARE(kinds.size(), 14);
    QStringList buttons;
    for (const KindInfo& k : kinds) {
        buttons << k.button;
        const report::Template t = shipped(k.kind);
        const KindInfo merged = withTemplateNames(k, t);
        QVERIFY2(merged.variables == k.variables, qPrintable(k.kind + u' ' + merged.variables.join(u',')));
        QCOMPARE(merged.datasets.size(), k.datasets.size());
        for (int i = 0; i < k.datasets.size(); ++i)
            QVERIFY2(merged.datasets[i].fields == k.datasets[i].fields,
                     qPrintable(k.kind + u' ' + merged.datasets[i].fields.join(u',')));
        const bool voucher = k.kind == QLatin1String("skd") || k.kind == QLatin1String("fkd");
        QCOMPARE(k.variables.contains(QStringLiteral("单位名称")), !voucher);
    }
    QCOMPARE(buttons.join(u' '), QStringLiteral("Button1 Button2 Button3 Button4 Button5 Button6 Button7 Button8 Button9 "
                                                "Button10 Button11 Button13 Button14 Button15"));
    QCOMPARE(designKind(QStringLiteral("wxd"))->caption, QStringLiteral("快修单"));
    // The sale's balance notes and the repair order's next service are offered.
    QVERIFY(designKind(QStringLiteral("xsd"))->variables.contains(QStringLiteral("客户欠款")));
    QVERIFY(designKind(QStringLiteral("xsd"))->variables.contains(QStringLiteral("预付款扣除")));
    QVERIFY(designKind(QStringLiteral("wxd"))->variables.contains(QStringLiteral("下次保养")));
    QCOMPARE(designKind(QStringLiteral("pgd"))->datasets.first().name, report::kDataSet2);

    // A name a template reads that the kind does not list is offered after the kind's own.
    report::Template t = shipped(QStringLiteral("dbd"));
    DesignModel m;
    m.setTemplate(t);
    m.addVariable(0, QStringLiteral("自定义"));
    m.addField(0, report::kDataSet2, QStringLiteral("extra"));
    const KindInfo merged = withTemplateNames(*designKind(QStringLiteral("dbd")), m.reportTemplate());
    QCOMPARE(merged.variables.last(), QStringLiteral("自定义"));
    QCOMPARE(merged.datasets.last().name, report::kDataSet2);
    QCOMPARE(merged.datasets.last().fields, QStringList{QStringLiteral("extra")});
}

void TestDesignModel::sampleFillsEveryVariableAndLine()
{
    const KindInfo& xsd = *designKind(QStringLiteral("xsd"));
    report::Report r;
    r.setTemplate(shipped(QStringLiteral("xsd")));
    fillSample(r, xsd);
    for (const QString& v : xsd.variables)
        QVERIFY2(!r.variables().value(v).isEmpty(), qPrintable(v));
    // The header amounts agree with the sample lines.
    QCOMPARE(r.variables().value(QStringLiteral("应收金额")), QStringLiteral("497.60"));
    const report::DataSet* lines = r.dataSet(report::kDataSet1);
    QVERIFY(lines);
    QCOMPARE(lines->rowCount(), 3);
    // The amount of a line is price × quantity × rate.
    QCOMPARE(lines->value(2, QStringLiteral("zje")).toDouble(), 28.5 * 4 * 0.9);
    QVERIFY(r.prepare());
    QCOMPARE(r.pageCount(), 1);
}

QTEST_MAIN(TestDesignModel)
#include "tst_design_model.moc"
