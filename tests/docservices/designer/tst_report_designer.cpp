// "报表设计" and the designer window on real widgets: every kind opened, one item moved with the
// mouse, saved and read back with only that change; nothing but the designed kind's own file is
// written; the mouse, keys, property table, list, page settings and preview.
#include "support/TestSupport.h"

#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/designer/DesignCanvas.h"
#include "docservices/designer/ReportDesigner.h"
#include "docservices/designer/ReportForm.h"
#include "platform/AppHome.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateFiles.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QScreen>
#include <QtTest>

using namespace designer;
using report::BandType;
using report::Item;

namespace {

// Folder of the shipped templates, fixed at build time by the macro, which must be a string
// literal. Tests may only read below it: init() hashes its files and cleanup() compares them
// again.
const QString kShipped = QStringLiteral(DREVOLA_REPORT_DIR);

QString shippedPath(const QString& kind) { return kShipped + u'/' + report::templateFileName(kind); }

// A file that can't be opened gives the same empty array as an empty file, so a test that depends
// on the content checks for emptiness or compares with known bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing or unparsable file becomes an empty object. Compared with a real template, that makes
// diff() list every top-level key, so a file that was not written can't pass as unchanged.
QJsonValue readJson(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

// The files of a folder with a hash of each.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // The map is sorted by relative path, so two snapshots compare equal whatever order the
    // iterator returns the files in. An added, removed or altered file makes them unequal.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256));
    }
    return files;
}

// Paths at which two JSON trees differ ("bands[0].items[3].x").
void diff(const QJsonValue& a, const QJsonValue& b, const QString& at, QStringList* out)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject oa = a.toObject(), ob = b.toObject();
        // Keys of both sides are walked, because a key present on one side only is a difference
        // too: value() gives Undefined for the missing one, which is unequal to any stored value.
        QStringList keys = oa.keys() + ob.keys();
        keys.removeDuplicates();
        for (const QString& k : keys)
            diff(oa.value(k), ob.value(k), at.isEmpty() ? k : at + u'.' + k, out);
    } else if (a.isArray() && b.isArray()) {
        const QJsonArray xa = a.toArray(), xb = b.toArray();
        // Elements are matched by index, with Undefined past the shorter end. Lengths 3 and 4
        // report index 3 at least; an element inserted at the front shifts the rest and reports
        // each index whose content changed.
        for (qsizetype i = 0; i < qMax(xa.size(), xb.size()); ++i)
            diff(i < xa.size() ? xa[i] : QJsonValue(QJsonValue::Undefined), i < xb.size() ? xb[i] : QJsonValue(QJsonValue::Undefined),
                 QStringLiteral("%1[%2]").arg(at).arg(i), out);
    } else if (a.isDouble() && b.isDouble()) {
        // Numbers are compared with a tolerance, so that a last-digit rounding from adding
        // millimetres or writing them as text is not counted as a change.
        if (std::abs(a.toDouble() - b.toDouble()) > 1e-9)
            *out << at;
    } else if (a != b) {
        *out << at;
    }
}

// Starts with an empty path, so top-level keys carry no leading dot: "bands[0].items[3].x".
QStringList diff(const QJsonValue& a, const QJsonValue& b)
{
    QStringList out;
    diff(a, b, {}, &out);
    return out;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    // Needs the pdftotext tool on the search path; the last "-" sends the text to standard output.
    // If the tool can't start, the result is empty and the caller's text checks fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A point of the item that the canvas hits as that item (not one drawn over it).
std::optional<QPoint> grip(const DesignCanvas* canvas, ItemRef ref)
{
    // Tries the centre, then four points 3 pixels inside the corners. A point where a resize
    // handle answers is no use, since a press there would resize instead of move. An item covered
    // at all five points gives nullopt.
    const QRectF r = canvas->itemRect(ref);
    for (QPointF p : {r.center(), r.topLeft() + QPointF(3, 3), r.bottomRight() - QPointF(3, 3),
                      r.topRight() + QPointF(-3, 3), r.bottomLeft() + QPointF(3, -3)}) {
        if (canvas->hitTest(p).item == ref && canvas->hitTest(p).handle == Handle::None)
            return p.toPoint();
    }
    return std::nullopt;
}

// What was dragged and by how many millimetres, negative for left. When nothing could be dragged
// the ref stays invalid, and callers test that before using the indexes.
struct Moved {
    ItemRef ref;
    double dx = 0;
};

// Drags the first text item that has 3 mm of room beside it 3 mm sideways with the mouse.
Moved dragOneItem(ReportDesigner* d)
{
    DesignModel* m = d->model();
    DesignCanvas* c = d->canvas();
    // This refers to the model's live template, which the drag itself changes. The loops stay
    // sound because the function returns right after the first drag.
    const auto& bands = m->reportTemplate().bands;
    for (int b = 0; b < bands.size(); ++b) {
        for (int i = 0; i < bands[b].items.size(); ++i) {
            const Item& it = bands[b].items[i];
            if (it.type != Item::Text || it.w < 4 || it.h < 3)
                continue;
            // Prefers right, then left, then gives up on the item. In a band 190 mm wide, an item
            // with x 100 and w 88 would end at 191, so it goes left by 3; one with x 1 and w 188
            // has no room and is skipped.
            const double dx = it.x + it.w + 3 <= m->bandWidth() ? 3 : it.x >= 3 ? -3 : 0;
            const auto at = grip(c, {b, i});
            if (dx == 0 || !at)
                continue;
            // Millimetres become whole pixels here, so up to half a pixel is lost. The model's
            // grid has to absorb that, because callers expect the item to have moved by exactly 3
            // mm.
            const QPoint to = *at + QPoint(int(std::lround(dx * c->pixelsPerMm())), 0);
            QTest::mousePress(c, Qt::LeftButton, {}, *at);
            // A short move in the drag direction comes before the long one, so the canvas gets
            // more than one move event between press and release, as from a real mouse.
            QTest::mouseMove(c, *at + QPoint(dx > 0 ? 2 : -2, 0));
            QTest::mouseMove(c, to);
            QTest::mouseRelease(c, Qt::LeftButton, {}, to);
            return {{b, i}, dx};
        }
    }
    return {};
}

// Actions are looked up by object name, so renaming one in the designer has to be followed in
// these tests.
QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(QLatin1String(name)); }

// Runs work on the designer that the next call opens, then closes it.
void onDesigner(std::function<void(ReportDesigner*)> work)
{
    // Must be called before the code that opens the designer, since that call blocks until the
    // window closes. The work then runs inside the blocked call, so it may capture the caller's
    // locals by reference. A failed QVERIFY in it leaves only the lambda; the test function goes
    // on with the failure recorded.
    testing::onNextModal([work](QWidget* w) {
        auto* d = qobject_cast<ReportDesigner*>(w);
        if (!d) {
            QTest::qFail("the designer did not open", __FILE__, __LINE__);
            return;
        }
        work(d);
        // Closes the designer unless the work already did, or the blocked caller would never
        // return. reject() asks about unsaved changes, so work that leaves any needs an answer
        // queued.
        if (d->isVisible())
            d->reject();
    });
}

// Returns the first match in template order, or -1. An empty dataset matches any band of the type;
// a template with two detail bands, such as the repair order's, needs the dataset to pick the
// second.
int bandIndex(const report::Template& t, BandType type, const QString& dataset = {})
{
    for (int i = 0; i < t.bands.size(); ++i)
        if (t.bands[i].type == type && (dataset.isEmpty() || t.bands[i].dataset == dataset))
            return i;
    return -1;
}

} // namespace

// Each test function, and each data row, runs between its own init() and cleanup() with a new
// TestHome and message recorder, so tests don't depend on each other's saved templates or queued
// answers.
class TestReportDesigner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachKindMovesOneItemAndSavesOnlyThatChange_data();
    void eachKindMovesOneItemAndSavesOnlyThatChange();
    void designingAfterPrintingChangesOnlyTheDesignedFile();
    void aMissingFileIsWrittenOnlyOnSave();
    void aBrokenFileOrNoTemplate();
    void aFailedSaveSaysSoAndKeepsTheDesign();
    void mouseKeysAndProperties();
    void listInsertsIntoTheRightBand();
    void previewShowsTheDesignWithSampleLines();
    void pageSettings();
    void registeredAsReportDesign();

private:
    std::unique_ptr<testing::TestHome> m_home;
    std::unique_ptr<testing::MessageRecorder> m_messages;
    // Hashes taken in init() and compared in cleanup(), which makes the read-only rule for shipped
    // templates part of every test.
    QMap<QString, QByteArray> m_shippedBefore;
};

void TestReportDesigner::init()
{
    // The home comes first because the user template paths used by the tests lie under it.
    m_home = std::make_unique<testing::TestHome>();
    m_messages = std::make_unique<testing::MessageRecorder>();
    // This setting is global to the process and one test points it at an empty folder, so it is
    // set afresh each time.
    report::setShippedTemplateFolder(kShipped);
    m_shippedBefore = snapshot(kShipped);
    // With a wrong folder both snapshots would be empty and equal, and the comparison in cleanup()
    // would prove nothing.
    QVERIFY(!m_shippedBefore.isEmpty());
}

void TestReportDesigner::cleanup()
{
    // The shipped templates are never written.
    QCOMPARE(snapshot(kShipped), m_shippedBefore);
    // Released in the reverse order of init(), so the home outlives the recorder.
    m_messages.reset();
    m_home.reset();
}

void TestReportDesigner::eachKindMovesOneItemAndSavesOnlyThatChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    // Kind, button object name and caption. Button12 is left out because it is the form's exit
    // button, not a kind.
    const char* const rows[][3] = {{"rkd", "Button1", "入库单"},   {"thd", "Button2", "采购退货单"}, {"xsd", "Button3", "销售单"},
                                   {"xsthd", "Button4", "销售退货单"}, {"gjd", "Button5", "估价单"},   {"wxd", "Button6", "快修单"},
                                   {"dbd", "Button7", "调拔单"},   {"bsd", "Button8", "报损单"},     {"byd", "Button9", "报溢单"},
                                   {"fkd", "Button10", "付款单"},  {"skd", "Button11", "收款单"},    {"pgd", "Button13", "派工单"},
                                   {"lld", "Button14", "领料单"},  {"wxjsd", "Button15", "维修结算"}};
    // The captions are not ASCII, so they are read as UTF-8 while the other two columns are plain
    // Latin-1.
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << QString::fromUtf8(r[2]);
}

void TestReportDesigner::eachKindMovesOneItemAndSavesOnlyThatChange()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    TF_Report form;
    auto* b = form.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    const QString userFile = report::userTemplatePath(kind);
    // Fixes where the operator's copies live: directly in the "report" folder of the home, which
    // the directory listings below rely on.
    QCOMPARE(QFileInfo(userFile).absolutePath(), apphome::path(QStringLiteral("report")));

    // Filled in by the lambda but checked after the designer has closed, so these must be declared
    // outside it.
    Moved moved;
    QString from;
    onDesigner([&](ReportDesigner* d) {
        from = d->openedFrom();
        QCOMPARE(d->path(), userFile);
        moved = dragOneItem(d);
        // Leaves without saving; the check after the click then reports that there was no item to
        // move.
        if (!moved.ref.valid())
            return;
        // Nothing is written before the save.
        QVERIFY(!QFileInfo::exists(userFile));
        action(d, "actSave")->trigger();
    });
    // The click returns only when the designer has closed, so everything below sees the finished
    // session and the saved file.
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY2(moved.ref.valid(), "no item to move");
    // Canonical paths are compared because the two strings may name the same file in different
    // forms.
    QCOMPARE(QFileInfo(from).canonicalFilePath(), QFileInfo(shippedPath(kind)).canonicalFilePath());
    QVERIFY(m_messages->shown().isEmpty());

    // The saved file differs from the shipped one by the moved item's place alone.
    const QString at = QStringLiteral("bands[%1].items[%2].").arg(moved.ref.band).arg(moved.ref.item);
    const QJsonValue saved = readJson(userFile);
    // The full list of allowed differences. For item 3 of band 0 it is "bands[0].items[3].x"
    // alone, so a changed default, a dropped key or a reordered item elsewhere in the file fails
    // the comparison.
    QStringList expected = {at + u'x'};
    if (saved[QStringLiteral("bands")][moved.ref.band][QStringLiteral("items")][moved.ref.item][QStringLiteral("type")] == QStringLiteral("line"))
        expected << at + QStringLiteral("x2");
    QCOMPARE(diff(readJson(shippedPath(kind)), saved), expected);
    const double before = readJson(shippedPath(kind))[QStringLiteral("bands")][moved.ref.band][QStringLiteral("items")][moved.ref.item][QStringLiteral("x")].toDouble();
    // The diff shows only that x changed; this checks by how much. An x of 10 must be saved as 13,
    // or as 7 after a drag to the left.
    QCOMPARE(saved[QStringLiteral("bands")][moved.ref.band][QStringLiteral("items")][moved.ref.item][QStringLiteral("x")].toDouble(),
             before + moved.dx);
    // The exact listing also catches a temporary or backup file left behind, or another kind's
    // file written along with this one.
    QCOMPARE(QDir(apphome::path(QStringLiteral("report"))).entryList(QDir::Files), QStringList{report::templateFileName(kind)});

    // Opened again, it is the saved file; closing unchanged asks nothing and writes nothing.
    const QByteArray bytes = readFile(userFile);
    onDesigner([&](ReportDesigner* d) {
        from = d->openedFrom();
        // The model written back to JSON must equal the file it was read from, so loading neither
        // drops nor adds anything that a later save would turn into an unwanted change.
        QCOMPARE(QJsonDocument::fromJson(d->model()->reportTemplate().toJson()).object(), saved.toObject());
        QVERIFY(!d->model()->isModified());
    });
    form.designKind(kind);
    QCOMPARE(from, userFile);
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(readFile(userFile), bytes);
    // A kind the designer does not know is an error, not a designer opened on nothing.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, form.designKind(QStringLiteral("nosuch")));
}

// Runs design, print and design in one process, because state left by loading one kind for print
// could send the next save to the wrong file. The repair order's bytes are kept from before the
// print and compared after the sale has been designed.
void TestReportDesigner::designingAfterPrintingChangesOnlyTheDesignedFile()
{
    const QString reportFolder = apphome::path(QStringLiteral("report"));
    TF_Report form;
    // The repair order was designed before: the operator's copy exists.
    onDesigner([](ReportDesigner* d) {
        dragOneItem(d);
        action(d, "actSave")->trigger();
    });
    form.designKind(QStringLiteral("wxd"));
    // Raw bytes are kept rather than parsed JSON, so rewriting the file with equal content but
    // another layout counts as touching it.
    const QByteArray repairCopy = readFile(report::userTemplatePath(QStringLiteral("wxd")));
    QVERIFY(!repairCopy.isEmpty());

    // Print the repair order (it loads the operator's copy) …
    report::Report print;
    QVERIFY(print.loadKind(QStringLiteral("wxd")));
    // The template's folder tells which of the two places it was loaded from; here it must be the
    // operator's copy.
    QCOMPARE(QFileInfo(print.reportTemplate()->folder).canonicalFilePath(), QFileInfo(reportFolder).canonicalFilePath());
    // The report is filled and exported, not merely loaded, so that the next designer opens after
    // a complete print run.
    fillSample(print, *designKind(QStringLiteral("wxd")));
    QTemporaryDir out;
    QVERIFY(print.exportPdf(out.filePath(QStringLiteral("wxd.pdf"))));

    // … then design the sale: its own file is written, the repair order's is not touched.
    Moved moved;
    QString from;
    onDesigner([&](ReportDesigner* d) {
        from = d->openedFrom();
        moved = dragOneItem(d);
        action(d, "actSave")->trigger();
    });
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    QVERIFY(moved.ref.valid());
    QCOMPARE(QFileInfo(from).canonicalFilePath(), QFileInfo(shippedPath(QStringLiteral("xsd"))).canonicalFilePath());
    QCOMPARE(readFile(report::userTemplatePath(QStringLiteral("wxd"))), repairCopy);
    QStringList files = QDir(reportFolder).entryList(QDir::Files);
    // QDir lists by name by default, so the expected order is fixed.
    QCOMPARE(files, (QStringList{QStringLiteral("wxd.json"), QStringLiteral("xsd.json")}));
    // One difference is the moved item's x; anything more would mean that the print had leaked
    // into the saved design.
    QCOMPARE(diff(readJson(shippedPath(QStringLiteral("xsd"))), readJson(report::userTemplatePath(QStringLiteral("xsd")))).size(), 1);

    // The next print of the sale uses the designed file.
    report::Report sale;
    // Loads through the same call that printing uses, which shows that the saved copy takes
    // precedence over the shipped template.
    QVERIFY(sale.loadKind(QStringLiteral("xsd")));
    QCOMPARE(sale.reportTemplate()->bands[moved.ref.band].items[moved.ref.item].x,
             readJson(shippedPath(QStringLiteral("xsd")))[QStringLiteral("bands")][moved.ref.band][QStringLiteral("items")][moved.ref.item][QStringLiteral("x")].toDouble()
                 + moved.dx);
}

// Three sessions on one kind share the same home, and their order matters: the file has to be
// absent until the final "Yes", so each earlier session can prove that it wrote nothing.
void TestReportDesigner::aMissingFileIsWrittenOnlyOnSave()
{
    const QString userFile = report::userTemplatePath(QStringLiteral("bsd"));
    TF_Report form;
    // Unchanged: closes without a question.
    onDesigner([](ReportDesigner*) {});
    form.designKind(QStringLiteral("bsd"));
    QVERIFY(m_messages->shown().isEmpty());

    // Changed, closed, "No": nothing is written.
    onDesigner([](ReportDesigner* d) {
        QVERIFY(dragOneItem(d).ref.valid());
        QVERIFY(d->model()->isModified());
        // Closed here rather than by the helper, so that the result can be checked while the
        // designer object still exists.
        d->reject();
        QVERIFY(!d->isVisible());
    });
    // Queued before the designer opens, because the question comes up inside the blocking call on
    // the next line.
    m_messages->answerNext(QMessageBox::No);
    form.designKind(QStringLiteral("bsd"));
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().caption, QStringLiteral("系统提示"));
    QCOMPARE(m_messages->last(), QStringLiteral("“报损单”的模板已修改，是否保存？"));
    QVERIFY(!QFileInfo::exists(userFile));
    // The folder may be missing or empty; in both cases no file was left under another name.
    QVERIFY(!QFileInfo::exists(apphome::path(QStringLiteral("report"))) || QDir(apphome::path(QStringLiteral("report"))).isEmpty());

    // "Cancel" keeps the designer open; "Yes" saves and closes.
    m_messages->clear();
    onDesigner([&](ReportDesigner* d) {
        dragOneItem(d);
        // One answer is queued for each question, just before the reject() that asks it. After
        // "Cancel" the design is still modified, so the second reject() asks again.
        m_messages->answerNext(QMessageBox::Cancel);
        d->reject();
        QVERIFY(d->isVisible());
        QVERIFY(!QFileInfo::exists(userFile));
        m_messages->answerNext(QMessageBox::Yes);
        d->reject();
        QVERIFY(!d->isVisible());
    });
    form.designKind(QStringLiteral("bsd"));
    // One question per reject(). A third would mean that the designer still counted itself as
    // modified after saving.
    QCOMPARE(m_messages->shown().size(), 2);
    QCOMPARE(diff(readJson(shippedPath(QStringLiteral("bsd"))), readJson(userFile)).size(), 1);
}

void TestReportDesigner::aBrokenFileOrNoTemplate()
{
    const QString userFile = report::userTemplatePath(QStringLiteral("xsd"));
    QVERIFY(QDir().mkpath(QFileInfo(userFile).absolutePath()));
    {
        // The text stops after a key, so it can't be parsed. The enclosing block closes the file,
        // which flushes it before the designer reads it.
        QFile f(userFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"name\": \"销售单\", \"bands\": ");
    }
    TF_Report form;
    // A broken copy: said so, the shipped template is shown, and saving replaces the copy.
    QString from;
    onDesigner([&](ReportDesigner* d) {
        // Lets events queued while the window opened run first, so that a notice shown that way is
        // recorded before the test goes on.
        QCoreApplication::processEvents();
        from = d->openedFrom();
        // Nothing was edited, yet save() must still write: the broken copy is replaced by the
        // shipped content, which the empty diff below confirms.
        QVERIFY(d->save());
    });
    form.designKind(QStringLiteral("xsd"));
    QCOMPARE(QFileInfo(from).canonicalFilePath(), QFileInfo(shippedPath(QStringLiteral("xsd"))).canonicalFilePath());
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY2(m_messages->last().contains(QStringLiteral("有误")) && m_messages->last().contains(QStringLiteral("保存后替换")),
             qPrintable(m_messages->last()));
    QCOMPARE(diff(readJson(shippedPath(QStringLiteral("xsd"))), readJson(userFile)), QStringList{});

    // Neither a copy nor a shipped template: a blank template of the kind, said so, written on save.
    QTemporaryDir empty;
    // Redirects the whole process, and the temporary folder disappears with this function, so the
    // setting is put back as soon as the designer has closed.
    report::setShippedTemplateFolder(empty.path());
    m_messages->clear();
    onDesigner([&](ReportDesigner* d) {
        QCoreApplication::processEvents();
        from = d->openedFrom();
        const report::Template& t = d->model()->reportTemplate();
        // The blank template is built from the kind, so it must already have a detail band for
        // each of the two datasets.
        QVERIFY(bandIndex(t, BandType::Detail, report::kDataSet1) >= 0);
        QVERIFY(bandIndex(t, BandType::Detail, report::kDataSet2) >= 0);
        // Gives the blank page an item. A valid result also shows that there is a summary band,
        // since bandIndex() would otherwise have passed -1.
        QVERIFY(d->model()->addVariable(bandIndex(t, BandType::Summary), QStringLiteral("下次保养")).valid());
        action(d, "actSave")->trigger();
    });
    form.designKind(QStringLiteral("wxd"));
    report::setShippedTemplateFolder(kShipped);
    // An empty source path is how the designer reports that it opened neither a copy nor a shipped
    // file.
    QVERIFY(from.isEmpty());
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY2(m_messages->last().contains(QStringLiteral("空白模板")), qPrintable(m_messages->last()));
    report::Report r;
    QVERIFY2(r.loadKind(QStringLiteral("wxd")), qPrintable(r.loadError()));
    QCOMPARE(r.reportTemplate()->name, QStringLiteral("快修单"));
}

void TestReportDesigner::aFailedSaveSaysSoAndKeepsTheDesign()
{
    // A file where the report folder should be: the folder cannot be made.
    const QString folder = apphome::path(QStringLiteral("report"));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    TF_Report form;
    onDesigner([&](ReportDesigner* d) {
        QVERIFY(dragOneItem(d).ref.valid());
        QVERIFY(!d->save());
        QCOMPARE(m_messages->shown().last().caption, QStringLiteral("保存失败"));
        // The modified mark must survive the failure; without it the next close would drop the
        // edits without asking.
        QVERIFY(d->model()->isModified());
        // Closing with "Yes" and a save that fails keeps the designer open.
        m_messages->answerNext(QMessageBox::Yes);
        d->reject();
        QVERIFY(d->isVisible());
        // The design can't be saved here, so "No" is the one answer in this test that lets the
        // window close.
        m_messages->answerNext(QMessageBox::No);
        d->reject();
        QVERIFY(!d->isVisible());
    });
    form.designKind(QStringLiteral("skd"));
    QCOMPARE(m_messages->shown().size(), 4); // failure, question, failure, question
    // The failed saves must not have removed or replaced what stood in the folder's place.
    QVERIFY(QFileInfo(folder).isFile());
}

// The steps build on one another. Measured from the starting item, the keys give x+1, y+1 and w+1,
// the step of 2 gives y-1, the handle gives w+3 and h+1, and undo returns w to +1. Inserting or
// reordering a step changes the expected values after it.
void TestReportDesigner::mouseKeysAndProperties()
{
    ReportDesigner d(report::userTemplatePath(QStringLiteral("xsd")), shippedPath(QStringLiteral("xsd")),
                     *designKind(QStringLiteral("xsd")));
    d.show();
    // The canvas positions used below are meaningful only once the window is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // It opens within the free area of its screen, room left for a title bar.
    const QRect free = d.screen()->availableGeometry();
    // Counts 40 pixels for the title bar, which height() does not include.
    QVERIFY(d.width() <= free.width() && d.height() + 40 <= free.height());
    DesignModel* m = d.model();
    DesignCanvas* c = d.canvas();
    auto* props = d.findChild<QTableWidget*>(QStringLiteral("PropertyTable"));
    // Finds a row by the caption in column 0, or gives -1. The rows depend on what is selected, so
    // the index is looked up again each time instead of being kept.
    auto row = [props](const QString& caption) {
        for (int r = 0; r < props->rowCount(); ++r)
            if (props->item(r, 0) && props->item(r, 0)->text() == caption)
                return r;
        return -1;
    };
    auto shown = [&](const QString& caption) {
        const int r = row(caption);
        return r >= 0 && props->item(r, 1) ? props->item(r, 1)->text() : QStringLiteral("<none>");
    };
    const report::Template& t = m->reportTemplate();
    const int header = bandIndex(t, BandType::PageHeader);
    const int detail = bandIndex(t, BandType::Detail);
    // "单号：${单号}"-like items of the header: take the first text that is not full width.
    ItemRef small;
    for (int i = 0; i < t.bands[header].items.size() && !small.valid(); ++i)
        if (t.bands[header].items[i].type == Item::Text && t.bands[header].items[i].w < 120)
            small = {header, i};
    QVERIFY(small.valid());
    // A copy, not a reference, because the item itself changes while the later checks count from
    // its first position and size.
    const Item start = *m->item(small);

    // Click selects, Ctrl-click adds, a click on a band's name selects the band.
    QTest::mouseClick(c, Qt::LeftButton, {}, *grip(c, {header, 0}));
    const QList<ItemRef> first{ItemRef{header, 0}};
    QCOMPARE(m->selection(), first);
    // The count of 2 needs an item other than the header's item 0, so the shipped template's first
    // header item must not be a text narrower than 120 mm.
    QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, *grip(c, small));
    QCOMPARE(m->selection().size(), 2);
    // Measured now and used further down to find the band's lower edge; the steps between change
    // only an item in the header, not the height of a band.
    const QRectF body = c->bandRect(detail);
    QTest::mouseClick(c, Qt::LeftButton, {}, c->captionRect(detail).center().toPoint());
    QVERIFY(m->selection().isEmpty());
    QCOMPARE(m->selectedBand(), detail);
    // The table may follow the selection a little later, so this polls instead of checking once.
    QTRY_VERIFY(row(QStringLiteral("区域")) >= 0);

    // The keys move by a grid step; with Shift they resize.
    QTest::mouseClick(c, Qt::LeftButton, {}, *grip(c, small));
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Right);
    QTest::keyClick(c, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(m->item(small)->y, start.y + 1);
    QCOMPARE(m->item(small)->x, start.x + 1);
    QCOMPARE(m->item(small)->w, start.w + 1);
    QTRY_COMPARE(shown(QStringLiteral("上(mm)")), QString::number(start.y + 1));
    m->setGridStep(2);
    QTest::keyClick(c, Qt::Key_Up);
    // From y+1, one step of 2 upwards gives y-1, which shows that the keys use the current grid
    // step and not a fixed 1 mm.
    QCOMPARE(m->item(small)->y, start.y - 1);
    m->setGridStep(1);

    // The lower-right handle resizes on the grid.
    const QRectF frame = c->itemRect(small);
    const QPoint handle = frame.bottomRight().toPoint();
    const double ppm = c->pixelsPerMm();
    QCOMPARE(c->hitTest(handle).handle, Handle::BottomRight);
    QTest::mousePress(c, Qt::LeftButton, {}, handle);
    // The width grows by 2 from start.w + 1 to start.w + 3 and the height by 1. The grid evens out
    // the rounding to pixels.
    QTest::mouseMove(c, handle + QPoint(int(std::lround(2 * ppm)), int(std::lround(1 * ppm))));
    QTest::mouseRelease(c, Qt::LeftButton, {}, handle + QPoint(int(std::lround(2 * ppm)), int(std::lround(1 * ppm))));
    QCOMPARE(m->item(small)->w, start.w + 3);
    QCOMPARE(m->item(small)->h, start.h + 1);

    // The lower edge of the detail band changes its height.
    const double detailHeight = t.bands[detail].height;
    // The horizontal middle of the band, on its bottom line. The check that follows makes sure the
    // press takes the band's edge and not an item.
    const QPoint edge(int(body.center().x()), int(std::lround(body.bottom())));
    QVERIFY(c->hitTest(edge).bandEdge);
    QTest::mousePress(c, Qt::LeftButton, {}, edge);
    QTest::mouseMove(c, edge + QPoint(0, int(std::lround(2 * ppm))));
    QTest::mouseRelease(c, Qt::LeftButton, {}, edge + QPoint(0, int(std::lround(2 * ppm))));
    QCOMPARE(m->band(detail)->height, detailHeight + 2);

    // Undo takes back the band, then the resize; Delete removes; undo brings it back.
    action(&d, "actUndo")->trigger();
    // One undo takes back the whole drag although it consisted of several mouse events, so a drag
    // counts as a single step.
    QCOMPARE(m->band(detail)->height, detailHeight);
    action(&d, "actUndo")->trigger();
    // Back to the width that the Shift key gave, not to the original one: the key steps are
    // separate and stay.
    QCOMPARE(m->item(small)->w, start.w + 1);
    QTest::mouseClick(c, Qt::LeftButton, {}, *grip(c, small));
    // The template reference is live, so the list's size has to be saved before the delete.
    const qsizetype count = t.bands[header].items.size();
    QTest::keyClick(c, Qt::Key_Delete);
    QCOMPARE(t.bands[header].items.size(), count - 1);
    action(&d, "actUndo")->trigger();
    QCOMPARE(t.bands[header].items.size(), count);

    // The property table edits the current item; a refused value is said and shown back.
    m->select(small);
    QTRY_VERIFY(row(QStringLiteral("左(mm)")) >= 0);
    // Setting the cell's text raises the same change signal as typing into it, so the edit takes
    // the table's normal path into the model.
    props->item(row(QStringLiteral("左(mm)")), 1)->setText(QStringLiteral("12.5"));
    QCOMPARE(m->item(small)->x, 12.5);
    QTRY_VERIFY(row(QStringLiteral("左(mm)")) >= 0);
    props->item(row(QStringLiteral("左(mm)")), 1)->setText(QStringLiteral("abc"));
    QCOMPARE(m->item(small)->x, 12.5);
    QVERIFY2(m_messages->last().contains(QStringLiteral("不是数字")), qPrintable(m_messages->last()));
    QTRY_COMPARE(shown(QStringLiteral("左(mm)")), QStringLiteral("12.5"));
    auto* align = props->findChild<QComboBox*>(QStringLiteral("prop_align"));
    QVERIFY(align);
    align->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it. Index 2 is the right-aligned entry.
    emit align->activated(2);
    QCOMPARE(m->item(small)->align & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // Discard on close.
    m_messages->answerNext(QMessageBox::No);
    d.reject();
    // None of the edits above was saved, so the copy must still be absent.
    QVERIFY(!QFileInfo::exists(d.path()));
}

void TestReportDesigner::listInsertsIntoTheRightBand()
{
    ReportDesigner d(report::userTemplatePath(QStringLiteral("wxd")), shippedPath(QStringLiteral("wxd")),
                     *designKind(QStringLiteral("wxd")));
    DesignModel* m = d.model();
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("FieldTree"));
    // The group is matched by the start of its heading and the entry by its full name. A miss
    // gives nullptr.
    auto entry = [list](const QString& group, const QString& name) -> QTreeWidgetItem* {
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            if (list->topLevelItem(g)->text(0).startsWith(group))
                for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
                    if (list->topLevelItem(g)->child(i)->text(0) == name)
                        return list->topLevelItem(g)->child(i);
        return nullptr;
    };
    const report::Template& t = m->reportTemplate();
    const int header = bandIndex(t, BandType::PageHeader);
    const int labour = bandIndex(t, BandType::Detail, report::kDataSet2);
    // The variable inserted next goes to the selected band, so the header is chosen first. The
    // field after it must go to the labour band even though the header is still current.
    m->selectBand(header);
    // A variable goes to the chosen band, a field to its dataset's detail band.
    d.insertFromList(entry(QStringLiteral("变量"), QStringLiteral("下次保养")));
    QCOMPARE(m->current().band, header);
    QCOMPARE(m->item(m->current())->text, QStringLiteral("${下次保养}"));
    d.insertFromList(entry(QStringLiteral("维修项目"), QStringLiteral("Personnel_Name")));
    QCOMPARE(m->current().band, labour);
    QCOMPARE(m->item(m->current())->text, QStringLiteral("[Personnel_Name]"));
    // The next one goes beside the last.
    const QRectF last = DesignModel::itemRect(*m->item(m->current()));
    d.insertFromList(entry(QStringLiteral("系统"), QStringLiteral("页码")));
    QCOMPARE(m->item(m->current())->text, QStringLiteral("[page()]"));
    // The new item begins exactly where the last one ends, in millimetres and with no gap.
    QCOMPARE(m->item(m->current())->x, last.right());
    QVERIFY(m->check().isEmpty());

    // An image is copied beside the template only when it is saved.
    QTemporaryDir pics;
    // The two pictures differ only in colour, red then blue, so a single pixel is enough to tell
    // which one a file holds.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(pics.filePath(QStringLiteral("logo.png"))));
    d.addImageFile(pics.filePath(QStringLiteral("logo.png")));
    // The item keeps the bare file name, not the path the picture came from, so that it can be
    // found beside the template.
    QCOMPARE(m->item(m->current())->file, QStringLiteral("logo.png"));
    const QString copied = apphome::path(QStringLiteral("report/logo.png"));
    QVERIFY(!QFileInfo::exists(copied));
    QVERIFY(d.save());
    QVERIFY(QFileInfo::exists(copied));
    // Another picture of the same name gets a name of its own.
    img.fill(Qt::blue);
    QVERIFY(img.save(pics.filePath(QStringLiteral("logo.png"))));
    d.addImageFile(pics.filePath(QStringLiteral("logo.png")));
    // The name is already settled when the picture is added, before any save: logo.png is taken in
    // the report folder, so the next free name is logo_2.png.
    QCOMPARE(m->item(m->current())->file, QStringLiteral("logo_2.png"));
    QVERIFY(d.save());
    // The first picture must still be red; otherwise the second save would have changed an image
    // that an existing item shows.
    QCOMPARE(QImage(copied).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(QImage(apphome::path(QStringLiteral("report/logo_2.png"))).pixelColor(0, 0), QColor(Qt::blue));
}

void TestReportDesigner::previewShowsTheDesignWithSampleLines()
{
    ReportDesigner d(report::userTemplatePath(QStringLiteral("xsd")), shippedPath(QStringLiteral("xsd")),
                     *designKind(QStringLiteral("xsd")));
    DesignModel* m = d.model();
    const int summary = bandIndex(m->reportTemplate(), BandType::Summary);
    // Added but never saved, so finding this text in the PDF proves that the preview draws the
    // design in memory and not a file.
    QVERIFY(m->addText(summary, QStringLiteral("车主签字确认"), {120, 2}).valid());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("preview.pdf"));
    // Set by the handler, so that an action which opens no dialog fails the test instead of
    // passing without a check.
    bool shown = false;
    testing::onNextModal([&](QWidget* w) {
        auto* p = qobject_cast<report::PreviewDialog*>(w);
        shown = p != nullptr;
        if (p) {
            // The dialog's own export gives a file whose text can be searched, which its drawn
            // pages do not.
            p->exportPdfTo(pdf);
            p->accept();
        }
    });
    action(&d, "actPreview")->trigger();
    QVERIFY(shown);
    const QString text = pdfText(pdf);
    // The first string is the text added above; the others are expected from the sample data that
    // fills the preview.
    for (const QString& s : {QStringLiteral("车主签字确认"), QStringLiteral("前刹车片"), QStringLiteral("铱金火花塞"),
                             QStringLiteral("恒通汽配维修中心"), QStringLiteral("CK20240506-0017")})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in: ") + text));
    // Previewing writes no template.
    QVERIFY(!QFileInfo::exists(d.path()));

    // A design the engine would refuse is not previewed.
    m_messages->clear();
    // A detail band 400 mm high is what makes the design unacceptable. No modal handler is queued
    // this time, because only a message is expected and not a preview.
    m->setBandHeight(bandIndex(m->reportTemplate(), BandType::Detail), 400);
    action(&d, "actPreview")->trigger();
    QVERIFY2(m_messages->last().startsWith(QStringLiteral("模板有误，不能预览")), qPrintable(m_messages->last()));
    // Saving must refuse the same design, so that a template which can't be printed never reaches
    // the file.
    QVERIFY(!d.save());
    QVERIFY(!QFileInfo::exists(d.path()));
}

void TestReportDesigner::pageSettings()
{
    ReportDesigner d(report::userTemplatePath(QStringLiteral("xsd")), shippedPath(QStringLiteral("xsd")),
                     *designKind(QStringLiteral("xsd")));
    DesignModel* m = d.model();
    testing::onNextModal([&](QWidget* w) {
        w->findChild<QComboBox*>(QStringLiteral("PaperBox"))->setCurrentText(QStringLiteral("A4"));
        w->findChild<QComboBox*>(QStringLiteral("OrientationBox"))->setCurrentIndex(1);
        // Landscape A4 is 297 mm wide. With the right margin of 8, a left margin of 290 makes 298,
        // one more than the paper, so the first OK must be refused.
        w->findChild<QDoubleSpinBox*>(QStringLiteral("MarginLeft"))->setValue(290);
        w->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        // Margins wider than the paper: said, and the dialog stays.
        QVERIFY(w->isVisible());
        w->findChild<QDoubleSpinBox*>(QStringLiteral("MarginLeft"))->setValue(12);
        w->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    action(&d, "actPageSetup")->trigger();
    // Just the one message for the refused margins; the second OK goes through silently.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m->reportTemplate().page.size, QStringLiteral("A4"));
    QVERIFY(m->reportTemplate().page.landscape);
    // The band width follows the new page: 297 less 12 and 8 leaves 277 mm.
    QCOMPARE(m->bandWidth(), 297.0 - 12 - 8);
    QVERIFY(m->canUndo());
}

void TestReportDesigner::registeredAsReportDesign()
{
    testing::OpenSet set;
    // Position 19 of the setup rights ("报表设置") opens it.
    loginState().UserName = QStringLiteral("clerk");
    // Grants all 26 rights, so that at first nothing stands in the way. Positions are counted from
    // 1 but the string from 0, so position 19 is index 18, the one cleared further down.
    loginState().UserRights[0] = QString(26, u'1');
    report::setShippedTemplateFolder(kShipped);
    functions::Registry& r = functions::Registry::instance();
    // The registry is a single object for the whole process, so the form is registered only if it
    // is not there yet.
    if (!r.form(QStringLiteral("TF_Report")))
        docservices::registerReportDesigner(r);
    // Three different menus and buttons have to lead to the same form, so the same checks run for
    // each pair.
    for (const auto& [frame, sender] : {std::pair{"Menu", "N58"}, std::pair{"Other", "Button7"}, std::pair{"Setup", "AdvShapeButton15"}}) {
        QString title;
        QStringList captions;
        testing::onNextModal([&](QWidget* w) {
            title = w->windowTitle();
            // Captions are gathered by button number, not by place on the form, which is why the
            // exit caption stands twelfth in the expected text.
            for (int i = 1; i <= 15; ++i)
                if (auto* b = w->findChild<QPushButton*>(QStringLiteral("Button%1").arg(i)))
                    captions << b->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(functions::run(QLatin1String(frame), QLatin1String(sender)));
        QCOMPARE(title, QStringLiteral("报表设计"));
        QCOMPARE(captions.join(u' '), QStringLiteral("入库单 采购退货单 销售单 销售退货单 估价单 快修单 调拔单 报损单 报溢单 付款单 "
                                                     "收款单 退出 派工单 领料单 维修结算"));
    }
    // Without it: "您没有权限操作该功能！" and no designer.
    loginState().UserRights[0][18] = u'0';
    QString refused;
    testing::onNextModal([&](QWidget* w) {
        refused = w->objectName();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // run() returns true for a refusal as well, so its result can't tell the two cases apart; the
    // object name of the window that opened does.
    QVERIFY(functions::run(QStringLiteral("Menu"), QStringLiteral("N58")));
    QCOMPARE(refused, QStringLiteral("F_Popedom"));
}

// Creates the application object that widgets need before any test runs. The .moc include after it
// is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
