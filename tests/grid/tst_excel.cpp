/*
 * Checks that a workbook opened from .xlsx, .xls or .ods yields the expected cell texts, and that
 * a damaged file ends in an error text instead of a crash. The .xlsx samples are written once,
 * before the other tests, into a temporary directory that later tests also use for their own
 * files; the .xls and .ods samples are found in the test data. Tests of good files turn a format
 * name from their data row into a path and open a new workbook on it. Tests of bad files write
 * altered or shortened bytes and look at how the open fails. Cells count from 1 when read, but
 * from 0 where the .xlsx is written.
 */
#include "platform/excel/ExcelReader.h"

#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <xlsxwriter.h>

// The three formats hold the same first sheet (tests/grid/data/make_fixtures.py writes the
// .xls in BIFF8 and BIFF5 and the .ods; the .xlsx is written here), so one table of expected
// texts serves all, but for the formulas: libxlsxwriter marks its workbook to be calculated on
// opening, so the results it stores are none.
class TestExcel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cellTexts_data();
    void cellTexts();
    void firstSheetAndExtent_data();
    void firstSheetAndExtent();
    void storedResultsOfAWorkbookCalculatedOnOpeningAreNone();
    void unreadableFiles_data();
    void unreadableFiles();
    void malformedXlsIsRefused_data();
    void malformedXlsIsRefused();
    void passwordProtectedXls();
    void truncatedFilesNeverCrash_data();
    void truncatedFilesNeverCrash();

private:
    QString xlsxPath() const { return m_dir.filePath(QStringLiteral("sample.xlsx")); }
    // The same sheet written row by row, its texts inline as streaming writers do.
    QString streamedPath() const { return m_dir.filePath(QStringLiteral("streamed.xlsx")); }
    // Turns the format name of a data row into a path. The three names with special handling come
    // first; what is left is taken as a file suffix, so "xls" gives data/sample.xls and "ods"
    // gives data/sample.ods.
    QString pathOf(const QString& file) const
    {
        if (file == QLatin1String("xlsx"))
            return xlsxPath();
        if (file == QLatin1String("streamed xlsx"))
            return streamedPath();
        if (file == QLatin1String("xls 95"))
            return dataPath(QStringLiteral("sample95.xls"));
        return dataPath(QStringLiteral("sample.") + file);
    }
    static bool writeSample(const QString& path, bool streamed);
    QString dataPath(const QString& name) const
    {
        // QFINDTESTDATA looks in the source and build locations and gives an empty string when the
        // file is not there, so a missing sample shows up as a failed open.
        return QFINDTESTDATA(QStringLiteral("data/") + name);
    }
    // Removed with its contents when the test object goes. All tests share it, so a new test needs
    // a file name of its own, or must truncate what an earlier data row left.
    QTemporaryDir m_dir;
};

void TestExcel::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, as they would have no .xlsx to read.
    QVERIFY(m_dir.isValid());
    QVERIFY(writeSample(xlsxPath(), false));
    QVERIFY(writeSample(streamedPath(), true));
}

// Writes the sample with libxlsxwriter, either from memory or streamed. Gives false when the
// workbook cannot be created or when closing it reports an error.
bool TestExcel::writeSample(const QString& path, bool streamed)
{
    lxw_workbook_options options = {};
    // In constant-memory mode a row is flushed as soon as a later one is begun, so the cells below
    // must stay in ascending row order; a write to an earlier row would be lost from the streamed
    // sample.
    options.constant_memory = streamed ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!wb)
        return false;
    // The order of these two calls decides which sheet is first, and so which one the tests see.
    // The second holds a text of its own, by which a mix-up of sheets would show.
    lxw_worksheet* ws = workbook_add_worksheet(wb, "配件");
    lxw_worksheet* other = workbook_add_worksheet(wb, "其他");
    worksheet_write_string(other, 0, 0, "第二张", nullptr);
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format_index(dateFmt, 14);
    lxw_format* customDate = workbook_add_format(wb);
    format_set_num_format(customDate, "yyyy-mm-dd");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy/m/d h:mm");
    lxw_format* moneyFmt = workbook_add_format(wb);
    format_set_num_format(moneyFmt, "0.00");

    const char* titles[] = {"配件编码", "配件名称", "数量", "单价", "日期", "金额", "手机", "备注"};
    // Indices here are from 0: the title at index 7 is read back as cell(1, 8), and row 1, column
    // 5 below as cell(2, 6).
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    // Written as a string, since as a number it would lose its leading zeros and read back as 12.
    worksheet_write_string(ws, 1, 0, "00012", nullptr);
    worksheet_write_string(ws, 1, 1, "刹车片", nullptr);
    worksheet_write_number(ws, 1, 2, 5, nullptr);
    worksheet_write_number(ws, 1, 3, 12.5, moneyFmt);
    lxw_datetime may1 = {2024, 5, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 4, &may1, dateFmt);
    // The stored result is the true product, 5 * 12.5 = 62.5, which the other formats are expected
    // to give for this cell.
    worksheet_write_formula_num(ws, 1, 5, "=C2*D2", nullptr, 62.5);
    worksheet_write_number(ws, 1, 6, 13812345678.0, nullptr);
    worksheet_write_string(ws, 1, 7, "前轮", nullptr);
    worksheet_write_string(ws, 2, 0, "A-7", nullptr);
    worksheet_write_number(ws, 2, 1, 1234567890123456.0, nullptr);
    // The sum is 0.30000000000000004 as a double, so the cell shows whether the reader rounds to
    // 15 digits and gives 0.3.
    worksheet_write_number(ws, 2, 2, 0.1 + 0.2, nullptr);
    worksheet_write_number(ws, 2, 3, -3.75, nullptr);
    lxw_datetime jan1 = {2025, 1, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 4, &jan1, customDate);
    worksheet_write_formula_str(ws, 2, 5, "=A1", nullptr, "合计");
    lxw_datetime afternoon = {2024, 5, 1, 13, 30, 0};
    worksheet_write_datetime(ws, 2, 6, &afternoon, dateTime);
    // The only cell of this row is in column H: the reader has to keep its position although the
    // cells before it are empty. The row after it is left out altogether.
    worksheet_write_string(ws, 3, 7, "后面", nullptr);
    // Beyond the shared table: small and huge decimals, a boolean.
    worksheet_write_number(ws, 5, 0, 1e-7, nullptr);
    worksheet_write_number(ws, 5, 1, 1e20, nullptr);
    worksheet_write_boolean(ws, 5, 2, 1, nullptr);
    // A stored result that differs from what the formula would compute.
    worksheet_write_formula_num(ws, 5, 3, "=1+1", nullptr, 7);
    worksheet_write_formula(ws, 5, 4, "=1+1", nullptr);
    // Closing is what writes the file and frees the workbook with its sheets and formats, so none
    // of these pointers may be used after it.
    return workbook_close(wb) == LXW_NO_ERROR;
}

void TestExcel::cellTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");

    // One expected text by its 1-based position. A null text is not a missing expectation but a
    // mark that the answer depends on the format.
    struct Case {
        const char* what;
        int row;
        int col;
        const char* text; // null: a formula (its result, none in the .xlsx)
    };
    // Results for the formulas in the formats that do have them, keyed by row and column. A case
    // with a null text needs an entry here, as at() throws for a key that is absent.
    const std::map<std::pair<int, int>, QString> results{{{2, 6}, QStringLiteral("62.5")}, {{3, 6}, QStringLiteral("合计")}};
    const Case cases[] = {
        {"title", 1, 1, "配件编码"},
        {"last title", 1, 8, "备注"},
        {"code kept as text", 2, 1, "00012"},
        {"chinese text", 2, 2, "刹车片"},
        {"whole number", 2, 3, "5"},
        {"money format shows plain decimal", 2, 4, "12.5"},
        {"built-in date format", 2, 5, "2024-05-01"},
        {"formula result", 2, 6, nullptr},
        {"eleven-digit phone number", 2, 7, "13812345678"},
        {"text of another kind of record", 2, 8, "前轮"},
        {"sixteen-digit whole number", 3, 2, "1234567890123456"},
        {"binary noise rounded to 15 digits", 3, 3, "0.3"},
        {"negative decimal", 3, 4, "-3.75"},
        {"custom date format", 3, 5, "2025-01-01"},
        {"formula text result", 3, 6, nullptr},
        {"date with time of day", 3, 7, "2024-05-01 13:30:00"},
        {"empty key cell", 4, 1, ""},
        {"value after empty key", 4, 8, "后面"},
        {"outside the sheet", 200, 200, ""},
        {"row zero", 0, 1, ""},
    };
    // Records only the .xls samples hold.
    for (const char* file : {"xls", "xls 95"}) {
        QTest::addRow("%s: several numbers in one record", file) << QString::fromLatin1(file) << 4 << 3 << QStringLiteral("2");
        QTest::addRow("%s: boolean", file) << QString::fromLatin1(file) << 4 << 7 << QStringLiteral("True");
    }
    // Crosses the files with the shared cases. The .ods leaves out the three cases of column 8,
    // while the lookup far outside the sheet is kept for it.
    for (const char* file : {"xlsx", "streamed xlsx", "xls", "xls 95", "ods"}) {
        for (const Case& c : cases) {
            // The .ods sample has seven columns; its formats carry no column H.
            if (QByteArray(file) == "ods" && c.col == 8 && c.row < 100)
                continue;
            const bool xlsx = QByteArray(file).contains("xlsx");
            // For cell (2, 6) this gives kNoResult in both .xlsx samples and 62.5 in the others; a
            // case with a text of its own gives that text for whichever file it is.
            QTest::addRow("%s: %s", file, c.what)
                << QString::fromLatin1(file) << c.row << c.col
                << (c.text ? QString::fromUtf8(c.text) : xlsx ? excel::kNoResult : results.at({c.row, c.col}));
        }
    }
}

void TestExcel::cellTexts()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    excel::Workbook book;
    QVERIFY2(book.open(pathOf(file)), qPrintable(book.errorText()));
    QCOMPARE(book.cell(row, col), text);
}

// The extents differ because the samples hold different extra rows: the .xlsx has cells up to its
// sixth row, the .xls has a fourth row, and the .ods ends after the third with seven columns.
void TestExcel::firstSheetAndExtent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::newRow("xlsx") << QStringLiteral("xlsx") << 6 << 8;
    QTest::newRow("streamed xlsx") << QStringLiteral("streamed xlsx") << 6 << 8;
    QTest::newRow("xls") << QStringLiteral("xls") << 4 << 8;
    QTest::newRow("xls 95") << QStringLiteral("xls 95") << 4 << 8;
    QTest::newRow("ods") << QStringLiteral("ods") << 3 << 7;
}

void TestExcel::firstSheetAndExtent()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, cols);
    excel::Workbook book(pathOf(file));
    QVERIFY2(book.isOpen(), qPrintable(book.errorText()));
    // Both sheets are counted, although the name, the extent and the cells are those of the first.
    QCOMPARE(book.sheetCount(), 2);
    QCOMPARE(book.sheetName(), QStringLiteral("配件"));
    QCOMPARE(book.rowCount(), rows);
    QCOMPARE(book.columnCount(), cols);
    // The second sheet's only cell is not seen.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            QVERIFY(book.cell(r, c) != QStringLiteral("第二张"));
}

void TestExcel::storedResultsOfAWorkbookCalculatedOnOpeningAreNone()
{
    excel::Workbook book(xlsxPath());
    QVERIFY(book.isOpen());
    QCOMPARE(book.cell(6, 1), QStringLiteral("0.0000001"));
    QCOMPARE(book.cell(6, 2), QStringLiteral("100000000000000000000"));
    QCOMPARE(book.cell(6, 3), QStringLiteral("True"));
    // The result given by the writer, and the 0 it stores without one.
    QCOMPARE(book.cell(6, 4), excel::kNoResult);
    // Neither the stored 7 nor the 2 that =1+1 would give may appear above, and here the stored 0
    // must not pass for a value.
    QCOMPARE(book.cell(6, 5), excel::kNoResult);
}

void TestExcel::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("none.xlsx");
    // QByteArray("") is empty but not null, so a file of zero bytes is written; the
    // default-constructed one above is null and no file is made.
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral("empty.xls");
    QTest::newRow("plain text named xlsx") << QByteArray("编码,名称\n1,2\n") << QStringLiteral("text.xlsx");
    QTest::newRow("zip that is no workbook") << QByteArray("PK\x03\x04garbage") << QStringLiteral("zip.xlsx");
    QTest::newRow("compound header then junk")
        << (QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x7f')) << QStringLiteral("junk.xls");
}

void TestExcel::unreadableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    // The file is closed when this block ends, so its bytes are on disk before the workbook opens
    // it.
    if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    excel::Workbook book;
    // What a failed open leaves behind: not open, an error text to show, no rows, and cells that
    // read as empty instead of failing.
    QVERIFY(!book.open(path));
    QVERIFY(!book.isOpen());
    QVERIFY(!book.errorText().isEmpty());
    QVERIFY(book.failureText().startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
    QCOMPARE(book.failureText(excel::kOpenFileFailed), QStringLiteral("打开EXCEL文件失败,错误信息:") + book.errorText());
    QCOMPARE(book.cell(1, 1), QString());
    QCOMPARE(book.rowCount(), 0);
}

namespace {

// Offset in sample.xls of the first record of the given type: its workbook stream starts at
// the third sector and its records follow one another.
qsizetype recordAt(const QByteArray& file, quint16 type)
{
    // Reads two bytes, low byte first. The casts to quint8 keep a byte from 0x80 up from being
    // sign-extended when char is signed.
    auto u16 = [&](qsizetype at) { return quint16(quint8(file[at]) | (quint8(file[at + 1]) << 8)); };
    // With 512-byte sectors after a 512-byte header, sector 2 begins at (2 + 1) * 512 = 1536. The
    // bound keeps the four header bytes, type and length, inside the file.
    for (qsizetype at = 1536; at + 4 <= file.size();) {
        if (u16(at) == type)
            return at;
        // The length counts only the data, so a record of 8 data bytes puts the next one 12 bytes
        // on.
        at += 4 + u16(at + 2);
    }
    return -1;
}

// Overwrites two bytes in place, low byte first. The file keeps its size, so offsets found earlier
// stay right.
void put16(QByteArray& file, qsizetype at, quint16 v)
{
    file[at] = char(v & 0xff);
    file[at + 1] = char(v >> 8);
}

} // namespace

// Damage that freexl does not check for (it reads past its buffers) must not reach it.
void TestExcel::malformedXlsIsRefused_data()
{
    QTest::addColumn<int>("record"); // -1: the compound document's directory
    QTest::addColumn<int>("offset"); // within the record's data
    QTest::addColumn<int>("value");
    // The length of a directory entry's name follows its 64-byte name field. 0xF640 claims 63040
    // bytes for it.
    QTest::newRow("directory name longer than its field") << -1 << 64 << 0xF640;
    QTest::newRow("number format text longer than its record") << 0x041E << 2 << 0xB700;
    QTest::newRow("sheet name longer than its record") << 0x0085 << 6 << 0x00FF;
    QTest::newRow("more shared strings than stored") << 0x00FC << 4 << 0x0FFF;
    QTest::newRow("cell text longer than its record") << 0x0204 << 6 << 0x7000;
    QTest::newRow("cell outside the sheet's dimensions") << 0x0203 << 0 << 0x0100;
    // Offset 6 is the upper half of the 32-bit row bound, so a 2 there adds 2 * 65536 = 131072
    // rows, where an .xls sheet can have 65536.
    QTest::newRow("dimensions beyond the format's limit") << 0x0200 << 6 << 0x0002;
}

void TestExcel::malformedXlsIsRefused()
{
    QFETCH(int, record);
    QFETCH(int, offset);
    QFETCH(int, value);
    QFile source(dataPath(QStringLiteral("sample.xls")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The directory fills the second sector, at byte 1024. For a record the 4 bytes of type and
    // length are stepped over, so the offset counts from its data.
    const qsizetype at = record < 0 ? 1024 : recordAt(bytes, quint16(record)) + 4;
    QVERIFY(at > 0);
    put16(bytes, at + offset, quint16(value));
    const QString path = m_dir.filePath(QStringLiteral("damaged.xls"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Closing flushes the buffered bytes; without it the workbook could be opened on a file that
    // is still incomplete.
    f.close();
    excel::Workbook book;
    QVERIFY(!book.open(path));
    QVERIFY2(book.errorText().startsWith(QStringLiteral("文件已损坏")), qPrintable(book.errorText()));
}

// The records after FILEPASS are encrypted: the workbook is refused for its password before
// they are looked at.
void TestExcel::passwordProtectedXls()
{
    QFile source(dataPath(QStringLiteral("sample.xls")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const qsizetype at = recordAt(bytes, 0x0022); // DATEMODE becomes FILEPASS
    QVERIFY(at > 0);
    // Changes only the type. The length stays, so the records after this one can still be walked,
    // as the next search needs.
    put16(bytes, at, 0x002F);
    // By itself a row of 28672 would get the file refused as damaged. Getting the password text
    // all the same shows which check comes first.
    put16(bytes, recordAt(bytes, 0x0203) + 4, 0x7000); // and a cell's row is garbage
    const QString path = m_dir.filePath(QStringLiteral("protected.xls"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    excel::Workbook book;
    QVERIFY(!book.open(path));
    QCOMPARE(book.errorText(), QStringLiteral("工作簿设有密码保护"));
}

void TestExcel::truncatedFilesNeverCrash_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("ods") << QStringLiteral("ods");
}

void TestExcel::truncatedFilesNeverCrash()
{
    QFETCH(QString, file);
    QFile source(pathOf(file));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    const QString path = m_dir.filePath(QStringLiteral("cut.") + file);
    int failures = 0;
    // About 40 positions spread over the file, from byte 8 on. For 8000 bytes the step is 200,
    // giving 40 cuts and, with both kinds of damage, 80 opens. The minimum step of 1 keeps the
    // loop moving for a tiny file.
    for (int cut = 8; cut < whole.size(); cut += std::max<qsizetype>(1, whole.size() / 40)) {
        for (bool flip : {false, true}) {
            QByteArray bytes = whole.left(cut);
            // The second kind of damage keeps the full length and changes a single byte; XOR with
            // a value other than zero is sure to change it.
            if (flip) {
                bytes = whole;
                bytes[cut] = char(bytes[cut] ^ 0x5a);
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            excel::Workbook book;
            // A flipped byte may go unnoticed, so a successful open is accepted. Only a refusal
            // has to explain itself.
            if (!book.open(path)) {
                ++failures;
                QVERIFY(!book.errorText().isEmpty());
            }
        }
    }
    // Guards against a loop that tested nothing, such as for an empty sample.
    QVERIFY(failures > 0);
}

// Runs under a QCoreApplication, so no display is needed. The .moc is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestExcel)
#include "tst_excel.moc"
