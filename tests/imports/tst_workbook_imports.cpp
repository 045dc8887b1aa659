// Every Excel import on the workbooks other tools write (data/make_fixtures.py): openpyxl (the
// worksheet named by an absolute path, texts inline), LibreOffice (.xlsx, .xls, .ods) and files
// written by hand (every part named by an absolute path, shared strings with empty items,
// error values, NaN and infinities in .xlsx and .xls). One sheet feeds the parts, customer,
// repair-item and stocktake imports: each reads its columns as written and refuses a row whose
// number cell holds an error value, a number that is not finite or one out of range, naming
// the row and the field.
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
#include <QtTest>
#include <map>
#include <memory>

namespace {

const QString kStore = QStringLiteral("总库");

QString dataFile(const QString& name) { return QFINDTESTDATA(QStringLiteral("data/") + name); }

// The files written by hand hold rows 11 to 13 (NaN, INF, -INF) besides the rows all share.
bool writtenByHand(const QString& file) { return file.startsWith(QLatin1String("written")); }

const QStringList kFiles{QStringLiteral("openpyxl.xlsx"), QStringLiteral("libreoffice.xlsx"), QStringLiteral("libreoffice.xls"),
                         QStringLiteral("libreoffice.ods"), QStringLiteral("written.xlsx"), QStringLiteral("written.xls")};

const excel::Workbook& book(const QString& file)
{
    static std::map<QString, std::unique_ptr<excel::Workbook>> books;
    auto& b = books[file];
    if (!b)
        b = std::make_unique<excel::Workbook>(dataFile(file));
    return *b;
}

const QString kHuge = QLatin1Char('1') + QString(300, QLatin1Char('0')); // 1e300 as written

QString fixed(const QVariant& v) { return money::Fixed4::fromVariant(v).toString(4); }

} // namespace

class TestWorkbookImports : public QObject {
    Q_OBJECT
private slots:
    void cellTexts_data();
    void cellTexts();
    void imports_data();
    void imports();
};

void TestWorkbookImports::cellTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* what;
        int row;
        int col;
        QString text;
    };
    const QList<Case> cases{
        {"title", 1, 18, QStringLiteral("盘点数量")},
        {"decimal", 2, 3, QStringLiteral("120.5")},
        {"whole number", 2, 5, QStringLiteral("10")},
        {"eleven-digit phone number", 2, 9, QStringLiteral("13812345678")},
        {"date", 2, 19, QStringLiteral("2024-05-01")},

        {"empty text in a number column", 3, 3, QString()},
        {"empty text in a text column", 3, 9, QString()},
        {"text after empty texts", 3, 15, QStringLiteral("补胎")},
        {"second empty text", 4, 10, QString()},
        {"text after it", 4, 15, QStringLiteral("洗车")},
        {"third empty text", 5, 11, QString()},
        {"text after that", 5, 15, QStringLiteral("打蜡")},
        {"count left empty", 5, 18, QString()},
        {"error value", 6, 3, QStringLiteral("#DIV/0!")},
        {"error value in the count", 6, 18, QStringLiteral("#DIV/0!")},
        {"texts of an error row", 6, 9, QStringLiteral("13900000005")},
        {"#N/A", 7, 12, QStringLiteral("#N/A")},
        {"1e20", 8, 16, QStringLiteral("100000000000000000000")},
        {"1e300", 9, 4, kHuge},
        {"phone number as text", 10, 9, QStringLiteral("010-12345678")},
        {"zero", 10, 12, QStringLiteral("0")},
        {"fraction", 10, 16, QStringLiteral("0.5")},
    };
    for (const QString& file : kFiles) {
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(file), c.what) << file << c.row << c.col << c.text;
        // LibreOffice keeps a boolean of an .ods as the number 1 or 0 (=TRUE() with a boolean format).
        const bool ods = file.endsWith(QLatin1String(".ods"));
        QTest::addRow("%s: true", qPrintable(file)) << file << 2 << 20 << (ods ? QStringLiteral("1") : QStringLiteral("True"));
        QTest::addRow("%s: false", qPrintable(file)) << file << 10 << 20 << (ods ? QStringLiteral("0") : QStringLiteral("False"));
        const bool hand = writtenByHand(file);
        QTest::addRow("%s: NaN", qPrintable(file)) << file << 11 << 3 << (hand ? QStringLiteral("#NUM!") : QString());
        QTest::addRow("%s: INF", qPrintable(file)) << file << 12 << 18 << (hand ? QStringLiteral("#NUM!") : QString());
        QTest::addRow("%s: -INF", qPrintable(file)) << file << 13 << 12 << (hand ? QStringLiteral("#NUM!") : QString());
    }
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
    QTest::addColumn<QStringList>("log");  // "row name: ok" or "row name: reason"
    QTest::addColumn<QStringList>("rows"); // what the import wrote, one line a row
    // Rows 2 to 10 of every file; the same number fields of rows 11 to 13 of the files written
    // by hand hold NaN, INF and -INF, which read as "#NUM!".
    struct Import {
        const char* name;
        QStringList log;
        QStringList extraLog;
        QStringList rows;
    };
    const QList<Import> imports{
        {"parts",
         {"2 刹车片: ok", "3 机油滤芯: ok", "4 火花塞: ok", "5 雨刮片: ok", "6 空气滤芯: 计划进价1是错误值：#DIV/0!",
          "7 刹车盘: 计划进价1是错误值：#N/A", "8 轮胎: 计划进价1超出范围：100000000000000000000",
          "9 电瓶: 计划进价1超出范围：" + kHuge, "10 后面的配件: ok"},
         {"11 灯泡: 计划进价1是错误值：#NUM!", "12 喇叭: 计划进价1是错误值：#NUM!", "13 油漆: 计划进价1是错误值：#NUM!"},
         {"P1|120.5000|80.0000|前轮|10.0000@8.2500", "P2|0.0000|0.0000||", "P3|0.0000|0.0000||", "P4|0.0000|0.0000||",
          "P9|15.0000|9.0000|后面|1.0000@1.0000"}},
        {"customers",
         {"2 张三: ok", "3 赵六: ok", "4 钱七: ok", "5 孙八: ok", "6 周九: 期初金额[#DIV/0!]不是数字", "7 吴十: 期初金额[#N/A]不是数字",
          "8 郑一: 期初金额[100000000000000000000]超出范围", "9 冯二: 期初金额[" + kHuge + "]超出范围", "10 陈三: ok"},
         {"11 蒋六: 期初金额[#NUM!]不是数字", "12 沈七: 期初金额[#NUM!]不是数字", "13 韩八: 期初金额[#NUM!]不是数字"},
         {"C1|13812345678|李四|前轮|王五|100.5000|1", "C2|||||0.0000|0", "C3|||||0.0000|0", "C4|||||0.0000|0",
          "C9|010-12345678|褚四|后面|卫五|0.0000|1"}},
        {"repair items",
         {"2 换机油: ok", "3 补胎: ok", "4 洗车: ok", "5 打蜡: ok", "6 换胎: 标准工时是错误值：#DIV/0!", "7 四轮定位: 标准工时是错误值：#N/A",
          "8 喷漆: 标准工时超出范围：100000000000000000000", "9 钣金: 标准工时超出范围：" + kHuge, "10 抛光: ok"},
         {"11 保养: 标准工时是错误值：#NUM!", "12 检测: 标准工时是错误值：#NUM!", "13 清洗: 标准工时是错误值：#NUM!"},
         {"R1|1.5000|80.0000|前轮", "R2|0.0000|0.0000|", "R3|0.0000|0.0000|", "R4|0.0000|0.0000|", "R9|0.5000|20.0000|后面"}},
        {"stocktake counts",
         {"2 P1: ok", "3 P2: ok", "4 P3: ok", "5 P4: ok", "6 P5: 盘点数量不是数字：#DIV/0!", "7 P6: 盘点数量不是数字：#N/A",
          "8 P7: 盘点数量超出范围：100000000000000000000", "9 P8: 盘点数量超出范围：" + kHuge, "10 P9: ok"},
         {"11 P10: 盘点数量不是数字：#NUM!", "12 P11: 盘点数量不是数字：#NUM!", "13 P12: 盘点数量不是数字：#NUM!"},
         {"P1=3.0000", "P2=0.0000", "P3=0.0000", "P4=0.0000", "P9=6.0000"}},
    };
    for (const QString& file : kFiles)
        for (const Import& i : imports)
            QTest::addRow("%s: %s", qPrintable(file), i.name)
                << file << QString::fromUtf8(i.name) << (writtenByHand(file) ? i.log + i.extraLog : i.log) << i.rows;
}

void TestWorkbookImports::imports()
{
    QFETCH(QString, file);
    QFETCH(QString, import);
    QFETCH(QStringList, log);
    QFETCH(QStringList, rows);
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = testing::fixedContext(db, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)));
    const excel::Workbook& b = book(file);
    QVERIFY2(b.isOpen(), qPrintable(b.errorText()));
    const imports::Cells cells = [&b](int r, int c) { return b.cell(r, c); };

    const auto run = [&](const QStringList& fields, int key, const imports::RowImport& row) {
        imports::ColumnMap map(fields);
        map.setTitles(imports::readTitles(cells));
        return imports::runImport(cells, map, key, row);
    };
    imports::Summary s;
    QString sql;
    if (import == QLatin1String("parts")) {
        s = run(masterdata::partImportFields(), masterdata::PI_Code,
                [&](const imports::Row& row) { return masterdata::importPartRow(ctx, row, kStore); });
        sql = QStringLiteral("select p.P_ID,p.P_RetailPrice,p.P_PurchasePrice1,p.P_BZ,s.Part_SL,s.Part_CB from PartBasic p "
                             "left join Stock s on s.P_ID=p.P_ID and s.W_Name=:v0 order by length(p.P_ID),p.P_ID");
    } else if (import == QLatin1String("customers")) {
        s = run(customers::importFieldTitles(), customers::FCode,
                [&](const imports::Row& row) { return customers::importCustomerRow(ctx, row); });
        sql = QStringLiteral("select c.C_ID,c.C_Tel,c.C_Linkman,c.C_BZ,c.C_Personnel_Name,c.C_Money,"
                             "(select count(*) from PJ_CK k where k.C_id=c.C_ID) from CustomerBasic c where c.C_ID like 'C%' "
                             "order by length(c.C_ID),c.C_ID");
    } else if (import == QLatin1String("repair items")) {
        s = run(repairintake::itemImportFieldTitles(), repairintake::ICode,
                [&](const imports::Row& row) { return repairintake::importRepairItemRow(db, row); });
        sql = QStringLiteral("select R_ID,Man_Haur,R_Expense,R_BZ from RepairBasic where R_ID like 'R%' order by length(R_ID),R_ID");
    } else {
        db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0)"), {kStore});
        for (int p = 1; p <= 12; ++p) {
            db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values(:v0,:v1,'00000001')"),
                     {QStringLiteral("P%1").arg(p), QStringLiteral("配件%1").arg(p)});
            db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,5,2)"),
                     {kStore, QStringLiteral("P%1").arg(p)});
        }
        const inventory::stocktake::Sheet sheet{kStore, QDate(2026, 12, 14), QStringLiteral("PD20261214093015")};
        inventory::stocktake::ImportTarget target = inventory::stocktake::importTarget(db, sheet);
        s = run(inventory::stocktake::countImportFieldTitles(), inventory::stocktake::CCode,
                [&](const imports::Row& row) { return inventory::stocktake::importCountRow(ctx, target, row); });
        sql = QStringLiteral("select P_ID||'='||printf('%.4f',PD_SL) from StockPD order by id");
    }
    QStringList got;
    for (const imports::LogEntry& e : s.log)
        got << QStringLiteral("%1 %2: %3").arg(e.row).arg(e.name, e.ok ? QStringLiteral("ok") : e.reason);
    QCOMPARE(got, log);

    QStringList written;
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
        written << line.join(u'|');
    }
    QCOMPARE(written, rows);
}

QTEST_MAIN(TestWorkbookImports)
#include "tst_workbook_imports.moc"
