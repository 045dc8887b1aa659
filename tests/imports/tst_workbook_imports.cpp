// Every Excel import on the workbooks other tools write (data/make_fixtures.py): openpyxl (the
// worksheet named by an absolute path, texts inline, formulas without results), LibreOffice
// (.xlsx, .xls, .ods, formulas with their results), the same sheet in the 1904 date system,
// XlsxWriter (formulas stored as 0 in a workbook calculated on opening), xlwt (every .xls
// formula stored as an empty text), odfpy (.ods formulas without a result type or value) and
// files written by hand (every part named by an absolute path, shared strings with empty items,
// error values, NaN and infinities, formulas without results in .xlsx, .xls formulas without
// their text result or marked to be calculated on opening). One sheet feeds the parts,
// opening-stock, customer, repair-item and stocktake imports: each reads its columns as written
// and refuses a row, naming the row or the field, whose number cell is not empty and no number
// (a word, a date, a boolean, an error value, a number that is not finite or out of range),
// whose cell is a formula without a result, whose figures the register refuses, or whose code
// is already on record. A sheet longer than the last row read says how many rows it left.
#include "customers/CustomerImport.h"
#include "inventory/StocktakeImport.h"
#include "masterdata/ImportRunner.h"
#include "masterdata/PartImport.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/excel/ExcelReader.h"
#include "repair/intake/RepairItemImport.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>
#include <xlsxwriter.h>

namespace {

const QString kStore = QStringLiteral("总库");

QString dataFile(const QString& name) { return QFINDTESTDATA(QStringLiteral("data/") + name); }

const QStringList kFiles{QStringLiteral("openpyxl.xlsx"),        QStringLiteral("libreoffice.xlsx"),
                         QStringLiteral("libreoffice.xls"),      QStringLiteral("libreoffice.ods"),
                         QStringLiteral("openpyxl1904.xlsx"),    QStringLiteral("libreoffice1904.xlsx"),
                         QStringLiteral("libreoffice1904.xls"),  QStringLiteral("xlsxwriter.xlsx"),
                         QStringLiteral("written.xlsx"),         QStringLiteral("written.xls"),
                         QStringLiteral("xlwt.xls"),             QStringLiteral("odfpy.ods")};

// The files a case holds for: "" every file; "hand" the files written by hand (rows 27 to 29:
// NaN, INF, -INF); "ods" LibreOffice's .ods (a boolean kept as 1); "numbers" the files whose
// number formulas (row 25) carry their results, "texts" those whose text formulas (row 26)
// carry theirs: LibreOffice's. "!" before a set: the other files.
bool holdsFor(const char* set, const QString& file)
{
    const QLatin1String name(set);
    if (name.isEmpty())
        return true;
    if (name.startsWith(QLatin1Char('!')))
        return !holdsFor(set + 1, file);
    const bool libreOffice = file.startsWith(QLatin1String("libreoffice"));
    if (name == QLatin1String("hand"))
        return file.startsWith(QLatin1String("written"));
    if (name == QLatin1String("ods"))
        return file == QLatin1String("libreoffice.ods");
    if (name == QLatin1String("numbers") || name == QLatin1String("texts"))
        return libreOffice;
    qFatal("no file set %s", set);
}

const excel::Workbook& book(const QString& file)
{
    static std::map<QString, std::unique_ptr<excel::Workbook>> books;
    auto& b = books[file];
    if (!b)
        b = std::make_unique<excel::Workbook>(dataFile(file));
    return *b;
}

const QString kHuge = QLatin1Char('1') + QString(300, QLatin1Char('0')); // 1e300 as written
const QString kNoResultText = QStringLiteral("#NO_RESULT!");

// The refusal of a formula cell without a result.
QString noResult(int row, const QString& column)
{
    return QStringLiteral("第%1行“%2”列是没有计算结果的公式，请在电子表格程序中重新计算并保存后再导入").arg(row).arg(column);
}

QString fixed(const QVariant& v) { return money::Fixed4::fromVariant(v).toString(4); }

// One row of an import: its log line ("row name: ok" or "row name: reason") and what it leaves
// in the books ("" for nothing), for the files of a set (holdsFor).
struct Expect {
    const char* files;
    QString log;
    QString written;
};

// Rows 11 to 15 hold these texts in every number column; each import names its first number
// field ("%1" the row, "%2" the name, "%3" the text).
const QStringList kNonNumbers{QStringLiteral("1,5"), QStringLiteral("12abc"), QStringLiteral("¥12"), QStringLiteral("12%"),
                              QStringLiteral("2024-05-01")};

QList<Expect> nonNumbers(const QStringList& names, const QString& pattern)
{
    QList<Expect> out;
    for (int i = 0; i < kNonNumbers.size(); ++i)
        out << Expect{"", pattern.arg(11 + i).arg(names.at(i), kNonNumbers.at(i)), {}};
    return out;
}

} // namespace

class TestWorkbookImports : public QObject {
    Q_OBJECT
private slots:
    void cellTexts_data();
    void cellTexts();
    void imports_data();
    void imports();
    void figuresAndTextsRefused_data();
    void figuresAndTextsRefused();
    void rowsPastTheLastOneRead();
};

void TestWorkbookImports::cellTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* what;
        const char* files;
        int row;
        int col;
        QString text;
    };
    const QList<Case> cases{
        {"title", "", 1, 18, QStringLiteral("盘点数量")},
        {"decimal", "", 2, 3, QStringLiteral("120.5")},
        {"whole number", "", 2, 5, QStringLiteral("10")},
        {"eleven-digit phone number", "", 2, 9, QStringLiteral("13812345678")},
        // In the 1904 files too: their serials count from 1904.
        {"date", "", 2, 19, QStringLiteral("2024-05-01")},

        {"empty text in a number column", "", 3, 3, QString()},
        {"empty text in a text column", "", 3, 9, QString()},
        {"text after empty texts", "", 3, 15, QStringLiteral("补胎")},
        {"second empty text", "", 4, 10, QString()},
        {"text after it", "", 4, 15, QStringLiteral("洗车")},
        {"third empty text", "", 5, 11, QString()},
        {"text after that", "", 5, 15, QStringLiteral("打蜡")},
        {"count left empty", "", 5, 18, QString()},
        {"error value", "", 6, 3, QStringLiteral("#DIV/0!")},
        {"error value in the count", "", 6, 18, QStringLiteral("#DIV/0!")},
        {"texts of an error row", "", 6, 9, QStringLiteral("13900000005")},
        {"#N/A", "", 7, 12, QStringLiteral("#N/A")},
        {"1e20", "", 8, 16, QStringLiteral("100000000000000000000")},
        {"1e300", "", 9, 4, kHuge},
        {"phone number as text", "", 10, 9, QStringLiteral("010-12345678")},
        {"zero", "", 10, 12, QStringLiteral("0")},
        {"fraction", "", 10, 16, QStringLiteral("0.5")},
        {"comma decimal", "", 11, 3, QStringLiteral("1,5")},
        {"currency sign", "", 13, 17, QStringLiteral("¥12")},
        {"date in a number column", "", 15, 12, QStringLiteral("2024-05-01")},
        {"negative", "", 17, 18, QStringLiteral("-3")},
        {"fourteen digits", "", 23, 16, QStringLiteral("9999999999.9999")},
        // LibreOffice keeps a boolean of an .ods as the number 1 or 0 (=TRUE() with a boolean format).
        {"true", "!ods", 2, 20, QStringLiteral("True")},
        {"true", "ods", 2, 20, QStringLiteral("1")},
        {"false", "!ods", 10, 20, QStringLiteral("False")},
        {"false", "ods", 10, 20, QStringLiteral("0")},
        {"number formula", "numbers", 25, 3, QStringLiteral("9")},
        {"number formula", "!numbers", 25, 3, kNoResultText},
        {"text formula", "texts", 26, 2, QStringLiteral("机油格")},
        {"text formula", "!texts", 26, 2, kNoResultText},
        {"NaN", "hand", 27, 3, QStringLiteral("#NUM!")},
        {"INF", "hand", 28, 18, QStringLiteral("#NUM!")},
        {"-INF", "hand", 29, 12, QStringLiteral("#NUM!")},
        {"no row past the sheet", "!hand", 27, 1, QString()},
    };
    for (const QString& file : kFiles)
        for (const Case& c : cases)
            if (holdsFor(c.files, file))
                QTest::addRow("%s: %s", qPrintable(file), c.what) << file << c.row << c.col << c.text;
}

void TestWorkbookImports::cellTexts()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    const excel::Workbook& b = book(file);
    QVERIFY2(b.isOpen(), qPrintable(b.errorText()));
    QCOMPARE(b.cell(row, col), text);
}

void TestWorkbookImports::imports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("import");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("rows"); // what the import wrote, one line a part, customer or item

    struct Import {
        const char* name;
        QList<Expect> rows;
    };
    const QString hours = QStringLiteral("标准工时必须是0到999999999之间的整数，请重新输入！");
    const QList<Import> imports{
        {"parts",
         QList<Expect>{
             {"", "2 刹车片: ok", "P1|120.5000|80.0000|前轮|10.0000@8.2500"},
             {"", "3 机油滤芯: ok", "P2|0.0000|0.0000||"},
             {"", "4 火花塞: ok", "P3|0.0000|0.0000||"},
             {"", "5 雨刮片: ok", "P4|0.0000|0.0000||"},
             {"", "6 空气滤芯: 计划进价1是错误值：#DIV/0!", {}},
             {"", "7 刹车盘: 计划进价1是错误值：#N/A", {}},
             {"", "8 轮胎: 计划进价1超出范围：100000000000000000000", {}},
             {"", "9 电瓶: 计划进价1超出范围：" + kHuge, {}},
             {"", "10 后面的配件: ok", "P9|15.0000|9.0000|后面|1.0000@1.0000"}}
             + nonNumbers({"机油", "齿轮油", "刹车油", "防冻液", "玻璃水"}, QStringLiteral("%1 %2: 计划进价1不是数字：%3"))
             + QList<Expect>{
                 {"!ods", "16 雨刷: 计划进价1不是数字：True", {}},
                 {"ods", "16 雨刷: ok", "P16|1.0000|1.0000|备注16|1.0000@1.0000"},
                 // Prices may be negative; opening stock may not.
                 {"", "17 减震器: 库存数量不能为负数：-3", {}},
                 {"", "18 球头: 零售价格不是数字：12abc", {}},
                 {"", "19 拉杆: 库存数量不是数字：12abc", {}},
                 {"", "20 皮带: 成本均价不是数字：12abc", {}},
                 {"", "21 水泵: ok", "P21|2.0000|2.0000|备注21|2.0000@2.0000"},
                 {"", "22 节温器: ok", "P22|2.0000|2.0000|备注22|2.0000@2.0000"},
                 {"", "23 空调滤芯: ok", "P23|2.0000|2.0000|备注23|2.0000@2.0000"},
                 {"", "24 刹车片二: 第24行的配件编码“P1”已经存在", {}},
                 {"numbers", "25 火花塞二: ok", "P25|9.0000|9.0000|备注25|9.0000@9.0000"},
                 {"!numbers", "25 P25: " + noResult(25, QStringLiteral("计划进价1")), {}},
                 {"texts", "26 机油格: ok", "P26|2.0000|2.0000||2.0000@2.0000"},
                 {"!texts", "26 P26: " + noResult(26, QStringLiteral("配件名称")), {}},
                 {"hand", "27 灯泡: 计划进价1是错误值：#NUM!", {}},
                 {"hand", "28 喇叭: 计划进价1是错误值：#NUM!", {}},
                 {"hand", "29 油漆: 计划进价1是错误值：#NUM!", {}}}},
        {"opening stock",
         QList<Expect>{
             // Row 24 sets P1 again.
             {"", "2 P1: ok", {}},
             {"", "3 P2: ok", "P2|0.0000|0.0000"},
             {"", "4 P3: ok", "P3|0.0000|0.0000"},
             {"", "5 P4: ok", "P4|0.0000|0.0000"},
             {"", "6 P5: 期初数量不是数字：#DIV/0!", {}},
             {"", "7 P6: 期初数量不是数字：#N/A", {}},
             {"", "8 P7: 期初数量超出范围：100000000000000000000", {}},
             {"", "9 P8: 期初数量超出范围：" + kHuge, {}},
             {"", "10 P9: ok", "P9|1.0000|1.0000"}}
             + nonNumbers({"P11", "P12", "P13", "P14", "P15"}, QStringLiteral("%1 %2: 期初数量不是数字：%3"))
             + QList<Expect>{
                 {"!ods", "16 P16: 期初数量不是数字：True", {}},
                 {"ods", "16 P16: ok", "P16|1.0000|1.0000"},
                 {"", "17 P17: 期初数量不能为负数：-3", {}},
                 {"", "18 P18: ok", "P18|2.0000|2.0000"},
                 {"", "19 P19: 期初数量不是数字：12abc", {}},
                 {"", "20 P20: 期初成本不是数字：12abc", {}},
                 {"", "21 P21: ok", "P21|2.0000|2.0000"},
                 {"", "22 P22: ok", "P22|2.0000|2.0000"},
                 {"", "23 P23: ok", "P23|2.0000|2.0000"},
                 {"", "24 P1: ok", "P1|1.0000|1.0000"},
                 {"numbers", "25 P25: ok", "P25|9.0000|9.0000"},
                 {"!numbers", "25 P25: " + noResult(25, QStringLiteral("库存数量")), {}},
                 {"", "26 P26: ok", "P26|2.0000|2.0000"},
                 {"hand", "27 P27: 期初数量不是数字：#NUM!", {}},
                 {"hand", "28 P28: 期初数量不是数字：#NUM!", {}},
                 {"hand", "29 P29: 期初数量不是数字：#NUM!", {}}}},
        {"customers",
         QList<Expect>{
             {"", "2 张三: ok", "C1|13812345678|李四|前轮|王五|100.5000|1"},
             {"", "3 赵六: ok", "C2|||||0.0000|0"},
             {"", "4 钱七: ok", "C3|||||0.0000|0"},
             {"", "5 孙八: ok", "C4|||||0.0000|0"},
             {"", "6 周九: 期初金额[#DIV/0!]不是数字", {}},
             {"", "7 吴十: 期初金额[#N/A]不是数字", {}},
             {"", "8 郑一: 期初金额[100000000000000000000]超出范围", {}},
             {"", "9 冯二: 期初金额[" + kHuge + "]超出范围", {}},
             {"", "10 陈三: ok", "C9|010-12345678|褚四|后面|卫五|0.0000|1"}}
             + nonNumbers({"秦一", "尤二", "许三", "何四", "吕五"}, QStringLiteral("%1 %2: 期初金额[%3]不是数字"))
             + QList<Expect>{
                 {"!ods", "16 施六: 期初金额[True]不是数字", {}},
                 {"ods", "16 施六: ok", "C16|139000000016|联系16|备注16|业务16|1.0000|1"},
                 {"", "17 张七: ok", "C17|139000000017|联系17|备注17|业务17|-3.0000|1"},
                 {"", "18 孔八: ok", "C18|139000000018|联系18|备注18|业务18|2.0000|1"},
                 {"", "19 曹九: ok", "C19|139000000019|联系19|备注19|业务19|2.0000|1"},
                 {"", "20 严十: ok", "C20|139000000020|联系20|备注20|业务20|2.0000|1"},
                 {"", "21 华一: ok", "C21|139000000021|联系21|备注21|业务21|2.0000|1"},
                 {"", "22 金二: ok", "C22|139000000022|联系22|备注22|业务22|2.0000|1"},
                 {"", "23 魏三: ok", "C23|139000000023|联系23|备注23|业务23|2.0000|1"},
                 {"", "24 张三二: 第24行的客户编号“C1”已经存在", {}},
                 {"numbers", "25 陶四: ok", "C25|139000000025|联系25|备注25|业务25|9.0000|1"},
                 {"!numbers", "25 C25: " + noResult(25, QStringLiteral("期初金额")), {}},
                 {"texts", "26 姜五: ok", "C26|||||2.0000|1"},
                 {"!texts", "26 C26: " + noResult(26, QStringLiteral("客户名称")), {}},
                 {"hand", "27 蒋六: 期初金额[#NUM!]不是数字", {}},
                 {"hand", "28 沈七: 期初金额[#NUM!]不是数字", {}},
                 {"hand", "29 韩八: 期初金额[#NUM!]不是数字", {}}}},
        {"repair items",
         QList<Expect>{
             {"", "2 换机油: ok", "R1|2.0000|80.0000|前轮"},
             {"", "3 补胎: ok", "R2|0.0000|0.0000|"},
             {"", "4 洗车: ok", "R3|0.0000|0.0000|"},
             {"", "5 打蜡: ok", "R4|0.0000|0.0000|"},
             {"", "6 换胎: 标准工时是错误值：#DIV/0!", {}},
             {"", "7 四轮定位: 标准工时是错误值：#N/A", {}},
             {"", "8 喷漆: 标准工时超出范围：100000000000000000000", {}},
             {"", "9 钣金: 标准工时超出范围：" + kHuge, {}},
             {"", "10 抛光: " + hours, {}}}
             + nonNumbers({"换油", "换齿轮油", "换刹车油", "换防冻液", "加玻璃水"}, QStringLiteral("%1 %2: 标准工时不是数字：%3"))
             + QList<Expect>{
                 {"!ods", "16 换雨刷: 标准工时不是数字：True", {}},
                 {"ods", "16 换雨刷: ok", "R16|1.0000|1.0000|备注16"},
                 {"", "17 换减震: " + hours, {}},
                 {"", "18 换球头: ok", "R18|2.0000|2.0000|备注18"},
                 {"", "19 换拉杆: ok", "R19|2.0000|2.0000|备注19"},
                 {"", "20 换皮带: ok", "R20|2.0000|2.0000|备注20"},
                 {"", "21 换水泵: 每工时收费不是数字：12abc", {}},
                 {"", "22 换节温器: 每工时收费不能为负数，请重新输入！", {}},
                 {"", "23 换空调滤芯: " + hours, {}},
                 {"", "24 换机油二: 第24行的维修代码“R1”已经存在", {}},
                 {"numbers", "25 洗车二: ok", "R25|9.0000|9.0000|备注25"},
                 {"!numbers", "25 R25: " + noResult(25, QStringLiteral("标准工时")), {}},
                 {"texts", "26 补漆: ok", "R26|2.0000|2.0000|"},
                 {"!texts", "26 R26: " + noResult(26, QStringLiteral("维修名称")), {}},
                 {"hand", "27 保养: 标准工时是错误值：#NUM!", {}},
                 {"hand", "28 检测: 标准工时是错误值：#NUM!", {}},
                 {"hand", "29 清洗: 标准工时是错误值：#NUM!", {}}}},
        {"stocktake counts",
         QList<Expect>{
             // Row 24 counts P1 again.
             {"", "2 P1: ok", {}},
             {"", "3 P2: ok", "P2=0.0000"},
             {"", "4 P3: ok", "P3=0.0000"},
             {"", "5 P4: ok", "P4=0.0000"},
             {"", "6 P5: 盘点数量不是数字：#DIV/0!", {}},
             {"", "7 P6: 盘点数量不是数字：#N/A", {}},
             {"", "8 P7: 盘点数量超出范围：100000000000000000000", {}},
             {"", "9 P8: 盘点数量超出范围：" + kHuge, {}},
             {"", "10 P9: ok", "P9=6.0000"}}
             + nonNumbers({"P11", "P12", "P13", "P14", "P15"}, QStringLiteral("%1 %2: 盘点数量不是数字：%3"))
             + QList<Expect>{
                 {"!ods", "16 P16: 盘点数量不是数字：True", {}},
                 {"ods", "16 P16: ok", "P16=1.0000"},
                 {"", "17 P17: 数量不能小于0！", {}},
                 {"", "18 P18: ok", "P18=2.0000"},
                 {"", "19 P19: ok", "P19=2.0000"},
                 {"", "20 P20: ok", "P20=2.0000"},
                 {"", "21 P21: ok", "P21=2.0000"},
                 {"", "22 P22: ok", "P22=2.0000"},
                 {"", "23 P23: ok", "P23=2.0000"},
                 {"", "24 p1: ok", "P1=1.0000"},
                 {"numbers", "25 P25: ok", "P25=9.0000"},
                 {"!numbers", "25 P25: " + noResult(25, QStringLiteral("盘点数量")), {}},
                 {"", "26 P26: ok", "P26=2.0000"},
                 {"hand", "27 P27: 盘点数量不是数字：#NUM!", {}},
                 {"hand", "28 P28: 盘点数量不是数字：#NUM!", {}},
                 {"hand", "29 P29: 盘点数量不是数字：#NUM!", {}}}},
    };
    for (const QString& file : kFiles) {
        for (const Import& i : imports) {
            QStringList log;
            QStringList rows;
            for (const Expect& e : i.rows) {
                if (!holdsFor(e.files, file))
                    continue;
                log << e.log;
                if (!e.written.isEmpty())
                    rows << e.written;
            }
            rows.sort();
            QTest::addRow("%s: %s", qPrintable(file), i.name) << file << QString::fromUtf8(i.name) << log << rows;
        }
    }
}

namespace {

// Runs one import over a file's sheet on a fresh set: the log lines ("row name: ok" or "row name:
// reason") and what it wrote, one sorted line a part, customer, item or count.
struct ImportRun {
    QStringList log;
    QStringList written;
    int unread = 0;
};

ImportRun runImportOf(const QString& file, const QString& import)
{
    ImportRun out;
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = testing::fixedContext(db, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)));
    const excel::Workbook& b = book(file);
    if (!b.isOpen()) {
        out.log << b.errorText();
        return out;
    }
    const imports::Cells cells = [&b](int r, int c) { return b.cell(r, c); };

    // The operator's mapping: the fields whose titles the sheet has, and those picked by hand.
    const auto run = [&](const QStringList& fields, int key, const imports::RowImport& row,
                         const QList<QPair<int, int>>& picked = {}) {
        imports::ColumnMap map(fields);
        map.setTitles(imports::readTitles(cells));
        for (const auto& [field, column] : picked)
            map.map(field, column);
        return imports::runImport(cells, map, key, row);
    };
    const auto catalogue = [&](bool stocked) {
        db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0)"), {kStore});
        for (int p = 1; p <= 29; ++p) {
            db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values(:v0,:v1,'00000001')"),
                     {QStringLiteral("P%1").arg(p), QStringLiteral("配件%1").arg(p)});
            if (stocked)
                db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,5,2)"),
                         {kStore, QStringLiteral("P%1").arg(p)});
        }
    };
    imports::Summary s;
    QString sql;
    if (import == QLatin1String("parts")) {
        s = run(masterdata::partImportFields(), masterdata::PI_Code,
                [&](const imports::Row& row) { return masterdata::importPartRow(ctx, row, kStore); });
        sql = QStringLiteral("select p.P_ID,p.P_RetailPrice,p.P_PurchasePrice1,p.P_BZ,s.Part_SL,s.Part_CB from PartBasic p "
                             "left join Stock s on s.P_ID=p.P_ID and s.W_Name=:v0");
    } else if (import == QLatin1String("opening stock")) {
        catalogue(false);
        // 商品编码, 期初数量, 期初成本 picked as 配件编码, 库存数量, 成本均价.
        s = run(masterdata::openingImportFields(), masterdata::QI_Code,
                [&](const imports::Row& row) { return masterdata::importOpeningRow(ctx, row, kStore); },
                {{masterdata::QI_Code, 1}, {masterdata::QI_Qty, 5}, {masterdata::QI_Cost, 6}});
        sql = QStringLiteral("select P_ID,Part_SL,Part_CB from Stock where W_Name=:v0");
    } else if (import == QLatin1String("customers")) {
        s = run(customers::importFieldTitles(), customers::FCode,
                [&](const imports::Row& row) { return customers::importCustomerRow(ctx, row); });
        sql = QStringLiteral("select c.C_ID,c.C_Tel,c.C_Linkman,c.C_BZ,c.C_Personnel_Name,c.C_Money,"
                             "(select count(*) from PJ_CK k where k.C_id=c.C_ID) from CustomerBasic c where c.C_ID like 'C%'");
    } else if (import == QLatin1String("repair items")) {
        s = run(repairintake::itemImportFieldTitles(), repairintake::ICode,
                [&](const imports::Row& row) { return repairintake::importRepairItemRow(db, row); });
        sql = QStringLiteral("select R_ID,Man_Haur,R_Expense,R_BZ from RepairBasic where R_ID like 'R%'");
    } else {
        catalogue(true);
        const inventory::stocktake::Sheet sheet{kStore, QDate(2026, 12, 14), QStringLiteral("PD20261214093015")};
        inventory::stocktake::ImportTarget target = inventory::stocktake::importTarget(db, sheet);
        s = run(inventory::stocktake::countImportFieldTitles(), inventory::stocktake::CCode,
                [&](const imports::Row& row) { return inventory::stocktake::importCountRow(ctx, target, row); });
        sql = QStringLiteral("select P_ID||'='||printf('%.4f',PD_SL) from StockPD");
    }
    for (const imports::LogEntry& e : s.log)
        out.log << QStringLiteral("%1 %2: %3").arg(e.row).arg(e.name, e.ok ? QStringLiteral("ok") : e.reason);
    out.unread = s.unread;

    QSqlQuery q = db::exec(db, sql, {kStore});
    while (q.next()) {
        QStringList line;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Amounts as four decimals; a missing stock row as nothing.
            line << (v.typeId() == QMetaType::Double ? fixed(v) : v.toString());
        }
        if (import == QLatin1String("parts")) {
            const QString stock = line.at(4).isEmpty() ? QString() : line.at(4) + u'@' + line.at(5);
            line = line.mid(0, 4) << stock;
        }
        out.written << line.join(u'|');
    }
    out.written.sort();
    return out;
}

} // namespace

void TestWorkbookImports::imports()
{
    QFETCH(QString, file);
    QFETCH(QString, import);
    QFETCH(QStringList, log);
    QFETCH(QStringList, rows);
    const ImportRun got = runImportOf(file, import);
    QCOMPARE(got.log, log);
    QCOMPARE(got.unread, 0);
    QCOMPARE(got.written, rows);
}

// Figures that are not 0 but round to 0 (0.00001, -0.00001, 1e-300, the text "1E-300") are refused
// with their row in every import, where each used to book 0 (a count writing the stock off); 0.00005
// rounds to 0.0001 and is taken, except where the field keeps fewer places (the opening cost, to the
// cent) or takes whole numbers only (the hours). A name, code or phone number holding a NUL or
// U+001F (kept by xlwt, written _x0000_ by XlsxWriter as Excel writes it) or U+FFFD (odfpy's
// stand-in for them) refuses its row: nothing of it is booked, and the log shows the character
// by its code.
void TestWorkbookImports::figuresAndTextsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("import");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("rows");
    const QString tiny = QStringLiteral("0.") + QString(299, QLatin1Char('0')) + u'1'; // 1e-300 as written
    const QStringList figures{QStringLiteral("0.00001"), QStringLiteral("-0.00001"), tiny, QStringLiteral("1E-300")};
    const int figureRows[] = {2, 3, 4, 6};
    for (const QString& file : {QStringLiteral("edge.xls"), QStringLiteral("edge.ods"), QStringLiteral("edge.xlsx")}) {
        // odfpy writes U+FFFD in place of every control character.
        const bool ods = file.endsWith(QLatin1String(".ods"));
        const QString nul = ods ? QStringLiteral("U+FFFD") : QStringLiteral("U+0000");
        const QString us = ods ? QStringLiteral("U+FFFD") : QStringLiteral("U+001F");
        const auto refused = [](int row, const QString& field, const QString& code) {
            const QString what = code == u"U+FFFD" ? QStringLiteral("无法识别的字符") : QStringLiteral("控制字符");
            return QStringLiteral("第%1行的%2含有%3（%4），不能导入").arg(row).arg(field, what, code);
        };
        const auto tooSmall = [&](const QStringList& names, const QString& pattern) {
            QStringList out;
            for (int i = 0; i < figures.size(); ++i)
                out << pattern.arg(figureRows[i]).arg(names.at(i), figures.at(i));
            return out;
        };
        struct Import {
            const char* name;
            QStringList log;
            QStringList rows;
        };
        const QList<Import> imports{
            {"parts",
             tooSmall({"刹车片", "机油滤芯", "火花塞", "空气滤芯"}, QStringLiteral("%1 %2: 计划进价1太小，会舍入为0：%3"))
                 << "5 雨刮片: ok"
                 << QStringLiteral("7 刹车[%1]片: ").arg(nul) + refused(7, "配件名称", nul)
                 << "8 刹车盘: " + refused(8, "配件编码", us) << "9 轮胎: ok"
                 << "10 电[U+FFFD]瓶: " + refused(10, "配件名称", "U+FFFD"),
             {"P5|0.0001|0.0001|备注5|0.0001@0.0001", "P9|2.0000|2.0000|备注9|2.0000@2.0000"}},
            {"opening stock",
             tooSmall({"P2", "P3", "P4", "P6"}, QStringLiteral("%1 %2: 期初数量太小，会舍入为0：%3"))
                 << "5 P5: 期初成本太小，会舍入为0：0.00005" << "7 P7: ok"
                 << QStringLiteral("8 P[%1]8: ").arg(us) + refused(8, "商品编码", us) << "9 P9: ok" << "10 P10: ok",
             {"P10|2.0000|2.0000", "P7|2.0000|2.0000", "P9|2.0000|2.0000"}},
            {"customers",
             tooSmall({"张三", "赵六", "钱七", "周九"}, QStringLiteral("%1 %2: 期初金额[%3]太小，会舍入为0")) << "5 孙八: ok"
                 << QStringLiteral("7 吴[%1]十: ").arg(nul) + refused(7, "客户名称", nul)
                 << "8 郑一: " + refused(8, "客户编号", us) << "9 冯二: " + refused(9, "联系电话", nul)
                 << "10 陈[U+FFFD]三: " + refused(10, "客户名称", "U+FFFD"),
             {"C5|13900000005|联系5|备注5|业务5|0.0001|1"}},
            {"repair items",
             tooSmall({"换机油", "补胎", "洗车", "换胎"}, QStringLiteral("%1 %2: 标准工时太小，会舍入为0：%3"))
                 << "5 打蜡: 标准工时必须是0到999999999之间的整数，请重新输入！"
                 << QStringLiteral("7 四轮[%1]定位: ").arg(nul) + refused(7, "维修名称", nul)
                 << "8 喷漆: " + refused(8, "维修代码", us) << "9 钣金: ok"
                 << "10 抛[U+FFFD]光: " + refused(10, "维修名称", "U+FFFD"),
             {"R9|2.0000|2.0000|备注9"}},
            {"stocktake counts",
             tooSmall({"P2", "P3", "P4", "P6"}, QStringLiteral("%1 %2: 盘点数量太小，会舍入为0：%3")) << "5 P5: ok" << "7 P7: ok"
                 << QStringLiteral("8 P[%1]8: ").arg(us) + refused(8, "配件编码", us) << "9 P9: ok" << "10 P10: ok",
             {"P10=2.0000", "P5=0.0001", "P7=2.0000", "P9=2.0000"}},
        };
        for (const Import& i : imports) {
            QStringList log = i.log;
            // By sheet row: the figure rows first, then the others.
            std::sort(log.begin(), log.end(), [](const QString& a, const QString& b) {
                return a.section(u' ', 0, 0).toInt() < b.section(u' ', 0, 0).toInt();
            });
            QTest::addRow("%s: %s", qPrintable(file), i.name) << file << QString::fromUtf8(i.name) << log << i.rows;
        }
    }
}

void TestWorkbookImports::figuresAndTextsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, import);
    QFETCH(QStringList, log);
    QFETCH(QStringList, rows);
    const ImportRun got = runImportOf(file, import);
    QCOMPARE(got.log, log);
    QCOMPARE(got.written, rows);
}

// A sheet of 65540 data rows written by libxlsxwriter: rows 2 to 65535 are read, the five after
// them are told as not read. Row 2's count is a formula libxlsxwriter stores with the result 9
// in a workbook to be calculated on opening: no result, refused.
void TestWorkbookImports::rowsPastTheLastOneRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = dir.path().toUtf8();
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    QVERIFY(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "盘点");
    worksheet_write_string(ws, 0, 0, "配件编码", nullptr);
    worksheet_write_string(ws, 0, 1, "盘点数量", nullptr);
    const int last = imports::kLastRow + 5;
    for (int r = 2; r <= last; ++r) {
        worksheet_write_string(ws, lxw_row_t(r - 1), 0, qPrintable(QStringLiteral("K%1").arg(r)), nullptr);
        if (r == 2)
            worksheet_write_formula_num(ws, 1, 1, "=3*3", nullptr, 9);
        else
            worksheet_write_number(ws, lxw_row_t(r - 1), 1, r % 7, nullptr);
    }
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

    excel::Workbook b(path);
    QVERIFY2(b.isOpen(), qPrintable(b.errorText()));
    QCOMPARE(b.rowCount(), last);
    const imports::Cells cells = [&b](int r, int c) { return b.cell(r, c); };
    imports::ColumnMap map(inventory::stocktake::countImportFieldTitles());
    map.setTitles(imports::readTitles(cells));
    QList<int> seen;
    const imports::Summary s = imports::runImport(cells, map, inventory::stocktake::CCode, [&](const imports::Row& row) {
        seen << row.number();
        return imports::RowResult{row.text(inventory::stocktake::CCode), {}};
    });
    QCOMPARE(s.total, imports::kLastRow - 1);
    QCOMPARE(s.unread, 5);
    QCOMPARE(s.imported, imports::kLastRow - 2);
    QCOMPARE(s.failed, 1);
    QCOMPARE(s.log.first().reason, noResult(2, QStringLiteral("盘点数量")));
    QCOMPARE(seen.first(), 3);
    QCOMPARE(seen.last(), imports::kLastRow);
    QCOMPARE(inventory::stocktake::countImportTotals(s), QStringLiteral("导入配件完成；导入成功65533个，导入失败1个，超出65535行的5行未读入"));
    QCOMPARE(imports::unreadText(s), QStringLiteral("超出65535行的5行未读入"));
}

QTEST_MAIN(TestWorkbookImports)
#include "tst_workbook_imports.moc"
