// The workbook reader process: hostile files, a reader that dies, hangs or runs out of memory,
// progress and cancel. The program reading them goes on in every case.
#include "platform/excel/CellText.h"
#include "platform/excel/ExcelReader.h"
#include "platform/excel/ZipCheck.h"

#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>
#include <zlib.h>

namespace {

// Appends the low 16 bits, low byte first, as zip headers need them. Higher bits are dropped
// without notice, so a name or entry count must stay below 65536.
void put16(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); }
// Low half first, which together with put16 gives four little-endian bytes: 0x04034b50 becomes 50
// 4B 03 04, the "PK" signature.
void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A zip of stored entries; declared, when given, replaces an entry's inflated size in the
// central directory.
QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>>& entries, qint64 declared = -1)
{
    QByteArray out;
    // The central directory is gathered beside the entries in the same loop and appended once they
    // are all written, since it must follow them and point back at each.
    QByteArray dir;
    for (const auto& [name, data] : entries) {
        // Taken over the real data even when a false size is declared, so the checksum itself
        // gives no ground for refusing such a file.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Must be read before the local header is appended: the directory points at the header's
        // first byte, not at the data.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0); // stored
        // Time and date, two bytes each, written as one zero.
        put32(out, 0);
        put32(out, crc);
        // The stored size stays true even when the next field lies, so the data can still be
        // stepped over to the following header.
        put32(out, quint32(data.size()));
        // The declared size goes into the local header as well as the directory, so the two agree
        // and the size itself is what a check must object to.
        put32(out, declared >= 0 ? quint32(declared) : quint32(data.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out += name + data;
        // The directory's copy of the header. It repeats method, checksum and sizes at offsets 10,
        // 16, 20 and 24, positions that zipCheck_data patches by number, so no field may be added
        // or moved.
        put32(dir, 0x02014b50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, crc);
        put32(dir, quint32(data.size()));
        put32(dir, declared >= 0 ? quint32(declared) : quint32(data.size()));
        put16(dir, quint32(name.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        // Last fixed field of the 46 bytes before the name, tying this directory record to its
        // local header.
        put32(dir, offset);
        dir += name;
    }
    // Taken before the directory is appended, as the end record needs the place where it starts.
    const quint32 dirStart = quint32(out.size());
    out += dir;
    // The end record is 4 + 2 + 2 + 2 + 2 + 4 + 4 + 2 = 22 bytes, as no comment follows it. The
    // entry count stands in it twice: for this disk and in total.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(dir.size()));
    put32(out, dirStart);
    put16(out, 0);
    return out;
}

// A minimal .xlsx whose first sheet's XML is sheetXml.
QByteArray xlsxOf(const QByteArray& sheetXml, qint64 declared = -1)
{
    // Five parts: content types, package relationships, workbook, workbook relationships and the
    // sheet, each leading to the next by name or id. There are no shared strings or styles, so
    // cells must carry inline texts or plain numbers. A declared size applies to all five entries,
    // not just to the sheet.
    return zipOf({{"[Content_Types].xml",
                   "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                   "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                   "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                   "</Types>"},
                  {"_rels/.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                   "</Relationships>"},
                  {"xl/workbook.xml",
                   "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                   "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "</Relationships>"},
                  {"xl/worksheets/sheet1.xml", sheetXml}},
                 declared);
}

// Wraps finished row elements in a worksheet. The argument is pasted in unescaped, which is what
// lets the tests place broken markup inside it.
QByteArray sheetOf(const QByteArray& cells)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + cells
        + "</sheetData></worksheet>";
}


// Where a package names its parts: relative targets (Excel, LibreOffice), the worksheet by an
// absolute path (openpyxl), or every part so (the workbook, worksheet, shared strings, styles).
enum class Targets { Relative, SheetAbsolute, AllAbsolute };

// An .xlsx of one worksheet with shared strings (the <si> items given) and styles: cell format
// 1 shows a date as yyyy-mm-dd (format 164), 2 as the built-in date and time (22). The workbook
// part holds workbookPr before its sheets and calcPr after them.
QByteArray packageOf(const QByteArray& sheetXml, const QByteArray& sharedItems, Targets targets,
                     const QByteArray& workbookPr = {}, const QByteArray& calcPr = {})
{
    // A relative target starts from the folder of the part that names it: from xl/workbook.xml,
    // "worksheets/sheet1.xml" is xl/worksheets/sheet1.xml. A leading slash starts from the root of
    // the package, so both forms must lead to the same part.
    const QByteArray sheet = targets == Targets::Relative ? "worksheets/sheet1.xml" : "/xl/worksheets/sheet1.xml";
    // Put before the names of the shared strings and styles. When empty, these stay relative even
    // if the worksheet is absolute.
    const QByteArray other = targets == Targets::AllAbsolute ? "/xl/" : "";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The shared string table is written without its count attributes, so a reader has to find out
    // by itself how many items there are. A cell's s attribute is an index into cellXfs from 0,
    // and its t="s" value an index into the shared items, so the order of both lists matters to
    // the tests.
    return zipOf(
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
          "</Types>"},
         {"_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\""
              + (targets == Targets::AllAbsolute ? "/" : "") + "xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + workbookPr + "<sheets>"
          "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + calcPr + "</workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"" + sheet + "\"/>"
          "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"" + other + "sharedStrings.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"" + other + "styles.xml\"/></Relationships>"},
         {"xl/styles.xml",
          "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
          "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
          "<xf numFmtId=\"22\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>"},
         {"xl/sharedStrings.xml",
          "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sharedItems + "</sst>"},
         {"xl/worksheets/sheet1.xml", sheetXml}});
}

} // namespace

// Tests opening through the separate reader program. The tests write their files into one
// temporary directory and open them with the ordinary Workbook class. The program's path is a
// static setting of that class: a test that replaces it must put the real one back before it can
// return, or the tests after it would run the substitute.
class TestExcelReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void smallWorkbookThroughTheReader();
    void cellsAsWritten_data();
    void cellsAsWritten();
    void numberTexts_data();
    void numberTexts();
    void hostileFilesGiveAClearError_data();
    void hostileFilesGiveAClearError();
    void zipCheck_data();
    void zipCheck();
    void workbookSettings_data();
    void workbookSettings();
    void odsFormulaResults();
    void oddDatePartsOfAFile();
    void readerThatFailsOrExceedsALimit_data();
    void readerThatFailsOrExceedsALimit();
    void progressAndCancel();

private:
    // Replaces a file of the same name and gives its path. A failed write is not reported here; it
    // shows when the workbook is opened. The file is closed on return, so the path can be used at
    // once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    // Makes an executable shell script to stand in for the reader. Without the execute permission
    // the system would refuse to start it, and a test of a crashing reader would see a failed
    // start instead.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = write(name, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QTemporaryDir m_dir;
};

void TestExcelReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked first, as a missing or unbuilt reader would otherwise show up as a failure in each
    // test that expects a file to open.
    QVERIFY2(QFileInfo(excel::Workbook::readerProgram()).isExecutable(), qPrintable(excel::Workbook::readerProgram()));
}

void TestExcelReader::smallWorkbookThroughTheReader()
{
    // Leaves gaps on purpose: row 2 is absent and row 3 begins at column C, so positions must come
    // from the cell references and not from counting elements.
    const QString path = write(QStringLiteral("small.xlsx"),
                               xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c>"
                                              "<c r=\"B1\"><v>12.5</v></c></row><row r=\"3\"><c r=\"C3\"><v>7</v></c></row>")));
    excel::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    QCOMPARE(book.cell(1, 1), QStringLiteral("编码"));
    QCOMPARE(book.cell(1, 2), QStringLiteral("12.5"));
    QCOMPARE(book.cell(3, 3), QStringLiteral("7"));
    // The extent is that of the last used row and column: two rows are stored, but C3 makes it 3
    // by 3.
    QCOMPARE(book.rowCount(), 3);
    QCOMPARE(book.columnCount(), 3);
    QCOMPARE(book.sheetName(), QStringLiteral("S"));
}

namespace {

// The shared strings of cellsAsWritten: the three forms of an empty item and an empty run, each
// between items of their own; rich runs; a phonetic reading, which is no part of the text; a
// raw control character; control characters as Excel writes them (_xHHHH_, in a run too), and
// a text that reads "_x0041_" itself.
const QByteArray kSharedItems = "<si><t>地址</t></si><si><t></t></si><si><t>负工时</t></si><si><t/></si>"
                                "<si><t>后面</t></si><si></si><si><r><t>前</t></r><r><t/></r><r><rPr><b/></rPr><t>轮</t></r></si>"
                                "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"0\"/></si>"
                                "<si><t xml:space=\"preserve\"> 末 </t></si><si><t>刹车\x02片</t></si>"
                                "<si><r><t>刹车_x0007_</t></r><r><t>片_x001f__x</t></r></si><si><t>_x005F_x0041_</t></si>";

// One cell and the text it must give. The markup starts in the middle of a tag, so it has to close
// that tag itself: t="s"><v>0</v> in the first entry becomes <c r="A1" t="s"><v>0</v></c>. An
// entry's place in the table decides its row, and the shared string indices refer to kSharedItems
// from 0.
struct WrittenCell {
    const char* what;
    const char* xml; // the cell's attributes after r="An" and its content
    const char* text; // nullptr: a 1 and 300 zeros
};

// One cell a row, in column A of rows 1, 2, ...
const WrittenCell kWritten[] = {
    {"shared string", R"( t="s"><v>0</v>)", "地址"},
    {"empty shared string <t></t>", R"( t="s"><v>1</v>)", ""},
    {"shared string after <t></t>", R"( t="s"><v>2</v>)", "负工时"},
    {"empty shared string <t/>", R"( t="s"><v>3</v>)", ""},
    {"shared string after <t/>", R"( t="s"><v>4</v>)", "后面"},
    {"empty shared string <si/>", R"( t="s"><v>5</v>)", ""},
    {"rich text with an empty run", R"( t="s"><v>6</v>)", "前轮"},
    {"phonetic reading left out", R"( t="s"><v>7</v>)", "東京"},
    {"last shared string, blanks kept", R"( t="s"><v>8</v>)", " 末 "},
    {"inline text", R"( t="inlineStr"><is><t>编码</t></is>)", "编码"},
    // Raw control characters, which XML does not allow and some writers put in all the same.
    {"inline text holding raw control characters", " t=\"inlineStr\"><is><t>P\x01" "8\x1F</t></is>", "P\x01" "8\x1F"},
    {"shared string holding a raw control character", R"( t="s"><v>9</v>)", "刹车\x02片"},
    // Control characters as Excel, XlsxWriter and libxlsxwriter write them.
    {"shared string holding escaped control characters", R"( t="s"><v>10</v>)", "刹车\x07片\x1F_x"},
    {"shared string reading as an escape", R"( t="s"><v>11</v>)", "_x0041_"},
    {"inline text holding an escaped control character", R"( t="inlineStr"><is><t>P_x0001_8</t></is>)", "P\x01" "8"},
    {"text formula result holding an escaped control character", R"( t="str"><f>A1</f><v>合_x000D_计</v>)", "合\r计"},
    {"inline rich text and phonetic reading", R"( t="inlineStr"><is><r><t>刹</t></r><r><t>车</t></r><rPh><t>x</t></rPh></is>)", "刹车"},
    {"empty inline text", R"( t="inlineStr">)", ""},
    {"number", R"(><v>12.5</v>)", "12.5"},
    {"number with its type", R"( t="n"><v>-3.75</v>)", "-3.75"},
    {"date of a format of the file", R"( s="1"><v>45413</v>)", "2024-05-01"},
    {"date and time of a built-in format", R"( s="2"><v>45413.5625</v>)", "2024-05-01 13:30:00"},
    {"ISO date", R"( t="d"><v>2024-05-01T13:30:00</v>)", "2024-05-01 13:30:00"},
    {"boolean", R"( t="b"><v>1</v>)", "True"},
    {"boolean formula result", R"( t="b"><f>TRUE()</f><v>1</v>)", "True"},
    {"false", R"( t="b"><v>0</v>)", "False"},
    {"text formula result", R"( t="str"><f>A1</f><v>合计</v>)", "合计"},
    {"text of a string type without a formula", R"( t="str"><v>纯文字</v>)", "纯文字"},
    {"number formula result", R"(><f>1+1</f><v>2</v>)", "2"},
    {"stored result, not what the formula gives", R"(><f>1+1</f><v>7</v>)", "7"},
    {"text formula whose result is an empty text", R"( t="str"><f>""</f><v></v>)", ""},
    {"formula without a result (openpyxl)", R"(><f>3*3</f><v></v>)", "#NO_RESULT!"},
    {"formula without a value", R"(><f>3*3</f>)", "#NO_RESULT!"},
    {"date formula without a result", R"( s="1"><f>TODAY()</f><v></v>)", "#NO_RESULT!"},
    {"text formula without a value", R"( t="str"><f>A1</f>)", "#NO_RESULT!"},
    {"boolean formula with an empty value", R"( t="b"><f>TRUE()</f><v></v>)", "#NO_RESULT!"},
    {"error value", R"( t="e"><v>#DIV/0!</v>)", "#DIV/0!"},
    {"error formula result", R"( t="e"><f>NA()</f><v>#N/A</v>)", "#N/A"},
    {"error value without its text", R"( t="e"><v></v>)", "#N/A"},
    {"NaN", R"(><v>NaN</v>)", "#NUM!"},
    {"infinity", R"(><v>INF</v>)", "#NUM!"},
    {"negative infinity", R"(><v>-INF</v>)", "#NUM!"},
    {"NaN formula result", R"(><f>0/0</f><v>NaN</v>)", "#NUM!"},
    {"number beyond a double", R"(><v>1e400</v>)", "#NUM!"},
    {"number value that is a word", R"(><v>abc</v>)", "#NUM!"},
    {"hexadecimal", R"(><v>0x10</v>)", "#NUM!"},
    {"1e20", R"(><v>1e20</v>)", "100000000000000000000"},
    {"1E+300: a 1 and 300 zeros", R"(><v>1E+300</v>)", nullptr},
    {"1e23, rounded correctly", R"(><v>1e23</v>)", "100000000000000000000000"},
    {"18 digits, shown to 15", R"(><v>123456789012345678</v>)", "123456789012346000"},
    {"16 digits below 2^53, every one", R"(><v>1234567890123456</v>)", "1234567890123456"},
    {"plus sign", R"(><v>+5</v>)", "5"},
    {"below the smallest double", R"(><v>1e-400</v>)", "0"},
    {"binary noise", R"(><v>0.30000000000000004</v>)", "0.3"},
};

} // namespace

void TestExcelReader::cellsAsWritten_data()
{
    // Holds the enum as an int, which Qt Test can store and print without the type being
    // registered as a metatype.
    QTest::addColumn<int>("targets");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const std::pair<Targets, const char*> variants[] = {
        {Targets::Relative, "relative"}, {Targets::SheetAbsolute, "sheet absolute"}, {Targets::AllAbsolute, "all absolute"}};
    // Each cell is listed once per way of naming parts. Index i is found in row i + 1. A null text
    // is replaced by a 1 and 300 zeros, too long to write out in the table.
    for (const auto& [targets, name] : variants)
        for (int i = 0; i < int(std::size(kWritten)); ++i)
            QTest::addRow("%s: %s", name, kWritten[i].what)
                << int(targets) << i + 1
                << (kWritten[i].text ? QString::fromUtf8(kWritten[i].text) : QLatin1Char('1') + QString(300, QLatin1Char('0')));
}

// Every kind of cell as Excel, LibreOffice and openpyxl write it, read as written whichever way
// the package names its parts.
void TestExcelReader::cellsAsWritten()
{
    QFETCH(int, targets);
    QFETCH(int, row);
    QFETCH(QString, text);
    // Qt Test calls this function once per data row. Keeping the opened workbooks in a static map
    // means one file and one run of the reader for each way of naming parts, instead of one for
    // each cell.
    static std::map<int, std::unique_ptr<excel::Workbook>> books;
    // A reference into the map: the first lookup creates a null pointer, and the assignment below
    // fills that same slot for later rows.
    auto& book = books[targets];
    if (!book) {
        // Column B holds the row's own number as a marker. The first row becomes <row r="1"><c
        // r="A1" t="s"><v>0</v></c><c r="B1"><v>1</v></c></row>.
        QByteArray rows;
        for (int i = 0; i < int(std::size(kWritten)); ++i)
            rows += QByteArray("<row r=\"") + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) + "\""
                + kWritten[i].xml + "</c><c r=\"B" + QByteArray::number(i + 1) + "\"><v>" + QByteArray::number(i + 1)
                + "</v></c></row>";
        // The number of the variant is part of the name, so the three packages do not overwrite
        // one another.
        const QString path = write(QStringLiteral("written%1.xlsx").arg(targets),
                                   packageOf(sheetOf(rows), kSharedItems, Targets(targets)));
        book = std::make_unique<excel::Workbook>();
        QVERIFY2(book->open(path), qPrintable(book->errorText()));
    }
    QCOMPARE(book->cell(row, 1), text);
    // The cell beside it is where it was written.
    QCOMPARE(book->cell(row, 2), QString::number(row));
}

// The rules the rows pin down: no exponent is shown, whole numbers below 2^53 keep all their
// digits, other values are rounded to 15 significant digits with zeros filling the places after
// them, and what is not finite becomes #NUM!.
void TestExcelReader::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero equals zero but carries a sign bit, which plain formatting would show as "-0".
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("decimal") << 12.5 << "12.5";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    // Leading zeros do not count as significant: the 15 digits are 123456789012346, rounded up
    // from ...345678.
    QTest::newRow("15 significant digits") << 0.000123456789012345678 << "0.000123456789012346";
    QTest::newRow("small") << 1e-7 << "0.0000001";
    // This value is exact in binary and has 16 digits, so the rounding meets a true tie:
    // 79984.5024414062|5 goes up to ...063. Rounding ties to the even digit would give ...062.
    QTest::newRow("a half at the 15th digit, away from zero") << 79984.50244140625 << "79984.5024414063";
    QTest::newRow("a negative half") << -79984.50244140625 << "-79984.5024414063";
    // The largest whole number still shown in full. All 16 digits are kept because a double below
    // 2^53 holds each of them exactly.
    QTest::newRow("2^53 - 1, every digit") << 9007199254740991.0 << "9007199254740991";
    // Found by fuzz_gen_xls: a fraction from 10^15 on showed 16 digits.
    QTest::newRow("fraction between 10^15 and 2^53") << 4222124659048448.5 << "4222124659048450";
    // Its whole part already has 16 digits, so the half lies past the 15 that count. The sixteenth
    // digit is shown as 0, which here it was anyway.
    QTest::newRow("negative fraction from 10^15") << -1000000000000000.5 << "-1000000000000000";
    // One above the limit, so the 15-digit rule applies: 900719925474099|2 is rounded down and its
    // last place filled with 0.
    QTest::newRow("2^53, to 15 digits") << 9007199254740992.0 << "9007199254740990";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    // The nearest double is 99999999999999991611392. Printing its exact value would show those
    // digits; rounding to 15 brings back the number that was written.
    QTest::newRow("1e23, not its binary digits") << 1e23 << "100000000000000000000000";
    QTest::newRow("negative 1e22") << -1e22 << "-10000000000000000000000";
    // The largest double to 15 digits is past the largest double (fuzz_celltext met it).
    QTest::newRow("largest double") << -std::numeric_limits<double>::max()
                                    << QStringLiteral("-179769313486232") + QString(294, QLatin1Char('0'));
    QTest::newRow("NaN") << std::nan("") << "#NUM!";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "#NUM!";
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "#NUM!";
}

void TestExcelReader::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Calls the formatting function directly, so no file and no reader process is involved.
    QCOMPARE(excel::detail::numberText(value), text);
}

void TestExcelReader::hostileFilesGiveAClearError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Part of the error; "" when the file is read (its A1 then holds "a").
    QTest::addColumn<QString>("reason");
    // The stray entity stands after the closing worksheet tag, so no cell is lost by ignoring it
    // and the file has to open.
    QTest::newRow("xlsx part ending in an entity: text after the root is passed over")
        << "amp.xlsx" << xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>") + "&amp;") << "";
    // A worksheet that is not well formed where orcus reads on (an entity never declared, bytes
    // that are no UTF-8): the texts after that point would be lost without a word.
    QTest::newRow("xlsx undefined entity in an inline text")
        << "entity.xlsx"
        << xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&foo;b</t></is></c></row>"
                          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>P9</t></is></c></row>"))
        << "文件已损坏或格式不对";
    QTest::newRow("xlsx inline text that is no UTF-8")
        << "utf8.xlsx"
        << xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\xFF\xFE" "b</t></is></c></row>"))
        << "文件已损坏或格式不对";
    QTest::newRow("ods content ending in an entity")
        << "amp.ods"
        << zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">&amp;"}})
        << "工作簿中没有工作表";
    // 0xFFFFFFFE is 4294967294, the largest size the 32-bit field can state itself, as 0xFFFFFFFF
    // refers to a ZIP64 field. The real entries are tiny, so the refusal rests on the claim alone.
    QTest::newRow("entries declaring 4 GiB")
        << "huge.xlsx" << xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), 0xFFFFFFFEll) << "太大";
    // Read as a base-26 number, twenty letters go past 26^19, about 7.7e26, far more than a 64-bit
    // integer holds. The reference must be refused instead of wrapping round to some valid column.
    QTest::newRow("cell reference of twenty letters")
        << "ref.xlsx" << xlsxOf(sheetOf("<row r=\"3\"><c r=\"AAAAAAAAAAAAAAAAAAAA3\"><v>1</v></c></row>")) << "文件已损坏或格式不对";
    // 99999999999 exceeds both the 1048576 rows of a worksheet and the 4294967295 of an unsigned
    // 32-bit integer, so a narrowed value could look like a real row.
    QTest::newRow("row number past every limit")
        << "row.xlsx"
        << xlsxOf(sheetOf("<row r=\"99999999999\"><c r=\"A99999999999\" t=\"inlineStr\"><is><t>x</t></is></c></row>"))
        << "文件已损坏或格式不对";

    // An .xls whose DIFAT chain points at itself: thousands of FAT sectors from a 3 KB file.
    QFile xls(QFINDTESTDATA("data/sample.xls"));
    QVERIFY(xls.open(QIODevice::ReadOnly));
    // Keeps the 512-byte header and the five sectors after it, enough to hold the sector that is
    // made to loop.
    QByteArray loop = xls.readAll().left(3072);
    // Overwrites four bytes in place, low byte first, at an absolute offset in the file.
    const auto set32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            loop[at + i] = char(v >> (8 * i) & 0xFF);
    };
    set32(68, 1);   // first DIFAT sector: sector 1
    set32(72, 200); // DIFAT sector count
    // Sector 1 covers bytes 1024 to 1535, that is 128 entries: 127 FAT sectors and the link to the
    // next DIFAT sector. Following the claimed 200 links would collect 200 * 127 = 25400 FAT
    // sectors, all of them the same one.
    for (qsizetype at = 1024; at < 1536; at += 4)
        set32(at, 1); // sector 1 lists sector 1 as FAT and as the next DIFAT sector
    QTest::newRow("xls whose sector chain loops") << "loop.xls" << loop << "文件已损坏或不是Excel 97-2003工作簿";
}

void TestExcelReader::hostileFilesGiveAClearError()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = write(name, bytes);
    excel::Workbook book;
    excel::ReaderLimits limits;
    // Bounds a reader that gets stuck. The check after the open then tells such a timeout from a
    // refusal, so a hang cannot pass as a clear error.
    limits.wallSeconds = 20;
    // Has to come before the open, which is when the limits are put to use.
    book.setLimits(limits);
    const bool ok = book.open(path);
    // Refused by a check, not stopped by a time limit.
    QVERIFY2(!book.errorText().contains(QStringLiteral("超时")), qPrintable(book.errorText()));
    // No reason means the file must be read, and its first cell must have survived whatever
    // follows it.
    if (reason.isEmpty()) {
        QVERIFY2(ok, qPrintable(book.errorText()));
        QCOMPARE(book.cell(1, 1), QStringLiteral("a"));
    } else {
        QVERIFY(!ok);
        QVERIFY2(book.errorText().contains(reason), qPrintable(book.errorText()));
    }
    // Whatever it held, the reader gave only cells inside a worksheet.
    QVERIFY(book.rowCount() <= 1048576 && book.columnCount() <= 16384);
}

void TestExcelReader::zipCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // empty: accepted
    // The rows below are variations of this archive, so its own acceptance shows that each refusal
    // comes from the change made to it.
    const QByteArray good = xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    QTest::newRow("good") << good << "";
    // 314572800 bytes, which still fits the 32-bit size field. All five entries declare it, though
    // the archive is only a few kilobytes long.
    QTest::newRow("declared 300 MB") << xlsxOf(sheetOf(""), 300ll * 1024 * 1024) << "太大";
    QByteArray pastEnd = good;
    pastEnd[pastEnd.size() - 6] = char(0x7f); // directory offset beyond the file
    QTest::newRow("directory outside the file") << pastEnd << "目录";
    // Cuts off exactly the 22 bytes of the end record. Entries and directory are intact, but
    // nothing says any more where the directory is.
    QTest::newRow("no end record") << good.left(good.size() - 22) << "目录";
    // A valid signature and nothing else: at 4 bytes the file is shorter than the end record
    // alone, so it gets a text of its own.
    QTest::newRow("too short") << QByteArray("PK\x03\x04") << "不完整";
    QByteArray compressed = good;
    // Finds the last directory record, that of the worksheet. The explicit length of 4 limits the
    // pattern to the signature bytes.
    const qsizetype dir = compressed.lastIndexOf(QByteArray("PK\x01\x02", 4));
    // Offset 10 is the method, 20 the packed size and 24 the inflated size, low bytes first. The
    // upper bytes are already 0 for so small a part, so the sizes become 1 and 0x200000 = 2097152.
    // Only the directory is altered; the local header still says stored.
    compressed[dir + 10] = 8; // deflated, 1 byte stored for 2 MB
    compressed[dir + 20] = 1;
    compressed[dir + 21] = 0;
    compressed[dir + 24] = 0;
    compressed[dir + 25] = 0;
    compressed[dir + 26] = 0x20;
    QTest::newRow("ratio of a zip bomb") << compressed << "压缩";
}

void TestExcelReader::zipCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const QString found = excel::detail::zipProblem(bytes);
    // Needs its own branch: every string contains the empty one, so the check below would accept
    // an archive that was wrongly refused.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestExcelReader::workbookSettings_data()
{
    QTest::addColumn<QByteArray>("workbookPr");
    QTest::addColumn<QByteArray>("calcPr");
    QTest::addColumn<QString>("date");    // serial 43951 as a date
    QTest::addColumn<QString>("formula"); // =1+1 stored as 2
    const QString noResult = excel::kNoResult;
    // The two date systems lie 1462 days apart. Serial 43951 is 2020-04-30 counted from 1900, and
    // 43951 + 1462 = 45413, which is 2024-05-01.
    QTest::newRow("1900 date system") << QByteArray() << QByteArray() << "2020-04-30" << "2";
    QTest::newRow("1904 date system") << QByteArray("<workbookPr date1904=\"1\"/>") << QByteArray() << "2024-05-01" << "2";
    // XML allows a boolean to be written as 1 or true and as 0 or false, so the rows use both
    // spellings, and an attribute that is present but off must act as if it were absent.
    QTest::newRow("1904 as LibreOffice writes it") << QByteArray("<workbookPr backupFile=\"false\" date1904=\"true\"/>")
                                                  << QByteArray() << "2024-05-01" << "2";
    QTest::newRow("1904 off") << QByteArray("<workbookPr date1904=\"false\"/>") << QByteArray() << "2020-04-30" << "2";
    QTest::newRow("calculated on opening") << QByteArray() << QByteArray("<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>")
                                           << "2020-04-30" << noResult;
    // The settings stand in different elements, one before the sheets and one after them. Finding
    // the first must not end the search for the second.
    QTest::newRow("both") << QByteArray("<workbookPr date1904=\"1\"/>") << QByteArray("<calcPr fullCalcOnLoad=\"true\"/>")
                          << "2024-05-01" << noResult;
    QTest::newRow("not calculated on opening") << QByteArray() << QByteArray("<calcPr fullCalcOnLoad=\"0\"/>") << "2020-04-30"
                                               << "2";
}

// What the workbook part says for all its cells: the date system (orcus reports none), and
// whether the stored formula results are to be calculated again on opening (then they are none).
void TestExcelReader::workbookSettings()
{
    QFETCH(QByteArray, workbookPr);
    QFETCH(QByteArray, calcPr);
    QFETCH(QString, date);
    QFETCH(QString, formula);
    // A1 uses cell format 1, a date; B1 has a stored formula result. C1 and D1 are a plain number
    // and a shared string, for comparison.
    const QByteArray cells = R"(<row r="1"><c r="A1" s="1"><v>43951</v></c><c r="B1"><f>1+1</f><v>2</v></c>)"
                             R"(<c r="C1"><v>5</v></c><c r="D1" t="s"><v>0</v></c></row>)";
    const QString path = write(QStringLiteral("settings.xlsx"),
                               packageOf(sheetOf(cells), kSharedItems, Targets::Relative, workbookPr, calcPr));
    excel::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    QCOMPARE(book.cell(1, 1), date);
    QCOMPARE(book.cell(1, 2), formula);
    // These two stay the same in every row: a new date system must not move a number without a
    // date format, and recalculation on opening touches formula results only.
    QCOMPARE(book.cell(1, 3), QStringLiteral("5"));
    QCOMPARE(book.cell(1, 4), QStringLiteral("地址"));
}

// An .ods formula carries its result as the value of a type; one that names a type without the
// value, or no type at all (what odfpy writes; LibreOffice an empty text result so too), has
// none (orcus reads it as 0).
void TestExcelReader::odsFormulaResults()
{
    // Pairs of a cell's attributes and the text it must give. Where a formula ends in () before a
    // quote, the raw string needs the delimiter x: the characters )" would otherwise end the
    // literal in the middle of the attribute.
    const QByteArray cells[][2] = {
        {R"(table:formula="of:=3*3" office:value-type="float" office:value="9")", "9"},
        {R"(table:formula="of:=3*3" office:value-type="float")", "#NO_RESULT!"},
        {R"(table:formula="of:=3*3" office:value-type="percentage")", "#NO_RESULT!"},
        {R"x(table:formula="of:=TODAY()" office:value-type="date")x", "#NO_RESULT!"},
        {R"x(table:formula="of:=TRUE()" office:value-type="boolean")x", "#NO_RESULT!"},
        {R"(table:formula="of:=&quot;&quot;")", "#NO_RESULT!"},
        {R"(table:formula="of:=3*3")", "#NO_RESULT!"},
        {R"(table:formula="of:=&quot;&quot;" office:value-type="string")", ""},
        {R"(table:formula="of:=&quot;a&quot;" office:value-type="string" office:string-value="a")", "a"},
    };
    // The first row also holds a text with a raw control character (odfpy writes them so): the
    // results below it are read all the same.
    QByteArray rows;
    // The text being built is still empty only in the first pass, so the extra cell with the
    // control character lands in row 1 alone. The second column of each row holds a 1 as a marker.
    for (const auto& c : cells)
        rows += "<table:table-row><table:table-cell " + c[0] + "/><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                + (rows.isEmpty() ? QByteArray("<table:table-cell office:value-type=\"string\"><text:p>P\x01" "8</text:p></table:table-cell>")
                                  : QByteArray())
                + "</table:table-row>";
    // The mimetype entry comes first and uncompressed, as the OpenDocument format asks, so the
    // file can be recognised from its first bytes.
    const QString path = write(
        QStringLiteral("formulas.ods"),
        zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml",
                "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                "<table:table table:name=\"S\">" + rows + "</table:table></office:spreadsheet></office:body></office:document-content>"}}));
    excel::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    // The literal is split after \x01 because a hexadecimal escape takes all the hex digits that
    // follow: "\x018" would be read as one number.
    QCOMPARE(book.cell(1, 3), QStringLiteral("P\x01" "8"));
    // Row i + 1 holds case i. The marker beside it shows that a formula without a result has not
    // shifted or swallowed the next cell.
    for (int i = 0; i < int(std::size(cells)); ++i) {
        QCOMPARE(book.cell(i + 1, 1), QString::fromUtf8(cells[i][1]));
        QCOMPARE(book.cell(i + 1, 2), QStringLiteral("1"));
    }
}

void TestExcelReader::oddDatePartsOfAFile()
{
    // A file's date-time parts as orcus hands them over, any int and any double: the time of
    // day they add up to, with no overflow on the way (found by fuzz_celltext).
    using excel::detail::dateTimeText;
    // 1000000 hours are 41666 days and 16 hours. The whole days are dropped and the date stays as
    // given.
    QCOMPARE(dateTimeText(2024, 1, 2, 1000000, 0, 0), QStringLiteral("2024-01-02 16:00:00"));
    // The hours leave 7 hours past whole days and the minutes take off 128, which gives 04:52:00;
    // the seconds are too large to count and add nothing. The expected value is worked out in 64
    // bits, where 2147483647 * 3600 still fits, and adding 86400 before the last remainder keeps
    // it from being negative.
    QCOMPARE(dateTimeText(2024, 1, 2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1e300),
             QStringLiteral("2024-01-02 ") + QTime(0, 0).addSecs(int(((qint64(INT_MAX) * 3600 + qint64(INT_MIN) * 60) % 86400 + 86400) % 86400))
                                                 .toString(QStringLiteral("HH:mm:ss")));
    // Minus one hour wraps to 23:00 of the same date, not of the day before, and seconds that are
    // not a number count as 0.
    QCOMPARE(dateTimeText(2024, 1, 2, -1, 0, std::nan("")), QStringLiteral("2024-01-02 23:00:00"));
    // A month of 13 makes no date, so the whole text is empty and no time is shown by itself.
    QCOMPARE(dateTimeText(2024, 13, 2, 0, 0, 0.4), QString());
    // 59.6 seconds round to 60, which has to carry into the minutes: 12:30 becomes 12:31:00 and
    // not 12:30:60.
    QCOMPARE(dateTimeText(2024, 2, 29, 12, 30, 59.6), QStringLiteral("2024-02-29 12:31:00"));
}

void TestExcelReader::readerThatFailsOrExceedsALimit_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: the real reader
    QTest::addColumn<int>("limit");       // 0 memory, 1 cpu, 2 wall, 3 output
    QTest::addColumn<QString>("reason");
    // $$ is the shell's own process id, so the script ends itself by a signal. The next row does
    // the same with SIGSEGV, and the two must be told apart in the error text.
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << -1 << "被终止";
    QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << -1 << "异常结束";
    QTest::newRow("exits without output") << QByteArray("exit 0") << -1 << "异常结束";
    // Exits normally after writing, so it is the content that has to be recognised as wrong and
    // not the way the process ended.
    QTest::newRow("writes junk") << QByteArray("printf 'Zjunkjunk'") << -1 << "输出无效";
    // exec replaces the shell by sleep, so stopping the started process stops the sleeper too and
    // leaves no child behind for 30 seconds.
    QTest::newRow("hangs") << QByteArray("exec sleep 30") << 2 << "超时";
    QTest::newRow("spins") << QByteArray("while :; do :; done") << 1 << "CPU";
    // The reason is empty because the way a process fails for want of memory can vary; an empty
    // text is contained in any message, and the other checks still ask for a failed open.
    QTest::newRow("out of memory") << QByteArray() << 0 << "";
    QTest::newRow("too much output") << QByteArray() << 3 << "超过";
    // "-" is no script but a mark for the test to name a program that does not exist.
    QTest::newRow("missing reader") << QByteArray("-") << -1 << "无法启动";
}

void TestExcelReader::readerThatFailsOrExceedsALimit()
{
    QFETCH(QByteArray, body);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    // A good one-cell workbook, so that a failure can come only from the reader or from the limit
    // under test.
    const QString path = write(QStringLiteral("fine.xlsx"), xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
    // Kept so that it can be put back. An empty body leaves the program as it is and tests the
    // limits on the real reader.
    const QString real = excel::Workbook::readerProgram();
    if (body == "-")
        excel::Workbook::setReaderProgram(m_dir.filePath(QStringLiteral("no-such-reader")));
    else if (!body.isEmpty())
        excel::Workbook::setReaderProgram(script(QStringLiteral("reader.sh"), body));
    excel::Workbook book;
    excel::ReaderLimits limits;
    // A limit of -1 falls through to the default, and the reader runs with the ordinary limits.
    switch (limit) {
    case 0:
#ifdef DREVOLA_SANITIZE
        // Returns from the test at once. No reader has been replaced at this point, as the row for
        // memory has an empty body, so there is nothing to put back.
        QSKIP("the sanitizer build runs the reader without an address-space limit");
#endif
        limits.memoryBytes = 16ll * 1024 * 1024; // less than the reader needs to start
        break;
    case 1:
        limits.cpuSeconds = 1;
        limits.wallSeconds = 600; // a second of CPU may take long on a loaded machine
        break;
    case 2:
        limits.wallSeconds = 1;
        break;
    case 3:
        // Fewer bytes than the reader writes even for a single cell.
        limits.outputBytes = 8;
        break;
    default:
        break;
    }
    book.setLimits(limits);
    const bool ok = book.open(path);
    // Put back directly after the open and before the first check: a failed QVERIFY returns from
    // the function, and the substitute would stay in place for later tests.
    excel::Workbook::setReaderProgram(real);
    QVERIFY(!ok);
    QVERIFY(!book.isOpen());
    QVERIFY2(book.errorText().startsWith(QStringLiteral("无法读取工作簿：")) || !reason.isEmpty() || limit == 0,
             qPrintable(book.errorText()));
    QVERIFY2(book.errorText().contains(reason), qPrintable(book.errorText()));
    QVERIFY(book.failureText().startsWith(excel::kOpenFailed));
}

void TestExcelReader::progressAndCancel()
{
    // 3000 rows of a number and a text make 6000 cells, the total that progress is measured
    // against. The single arg() fills each %1 in the template with the same row number.
    QByteArray rows;
    for (int r = 1; r <= 3000; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\" t=\"inlineStr\"><is><t>件%1</t></is></c></row>")
                    .arg(r)
                    .toUtf8();
    const QString path = write(QStringLiteral("rows.xlsx"), xlsxOf(sheetOf(rows)));
    excel::Workbook book;
    // Starts at -1 so that a first call with 0 done counts as in order, and so that a callback
    // that is not called at all shows in the final comparison.
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    bool ordered = true;
    // Collects into one flag instead of checking here, as a QVERIFY could not return from the test
    // from inside a lambda that gives a bool. The count may not fall or pass the total; while no
    // total is known it must be 0. Returning true lets the reading go on.
    book.setProgress([&](qint64 done, qint64 total) -> bool {
        ordered = ordered && done >= lastDone && done <= std::max<qint64>(total, 0);
        lastDone = done;
        lastTotal = total;
        return true;
    });
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    QVERIFY(ordered);
    QCOMPARE(book.rowCount(), 3000);
    QCOMPARE(book.cell(3000, 2), QStringLiteral("件3000"));
    // The last call comes after the last cell.
    QCOMPARE(lastTotal, 6000);
    QCOMPARE(lastDone, 6000);

    // A cancel is honoured at whichever call it is asked, however the output arrives: at the
    // first call (the reader still busy, or already done), and at the call after the last cell.
    const QString real = excel::Workbook::readerProgram();
    // Writes nothing and runs for 30 seconds. A cancel can work here only if progress is also
    // called while no output arrives.
    const QString hanging = script(QStringLiteral("hanging.sh"), "exec sleep 30");
    // Each case pairs a reader with an answer. The last answer lets the calls pass while the total
    // is 0 or the count is below it, so it refuses first at 6000 of 6000, when all cells are
    // already there.
    const struct {
        QString reader;
        std::function<bool(qint64, qint64)> answer;
    } cases[] = {
        {hanging, [](qint64, qint64) { return false; }},
        {real, [](qint64, qint64) { return false; }},
        {real, [](qint64 done, qint64 total) { return total == 0 || done < total; }},
    };
    // The workbook opened above is used again, so each case also shows that a cancelled open
    // leaves nothing of the earlier contents open.
    for (const auto& c : cases) {
        excel::Workbook::setReaderProgram(c.reader);
        int calls = 0;
        // The comma counts the call and then gives the answer. This callback takes the place of
        // the one that recorded the order.
        book.setProgress([&](qint64 done, qint64 total) { return ++calls, c.answer(done, total); });
        const bool opened = book.open(path);
        // Put back before the checks, which may leave the function.
        excel::Workbook::setReaderProgram(real);
        QVERIFY(!opened);
        QCOMPARE(book.errorText(), QStringLiteral("无法读取工作簿：已取消"));
        QVERIFY(!book.isOpen());
        // Shows that the open was stopped by an answer from the callback and did not fail before
        // asking.
        QVERIFY(calls >= 1);
    }
}

// Needs no display. The tests start the reader as a child process, which works under the
// QCoreApplication this macro sets up.
QTEST_GUILESS_MAIN(TestExcelReader)
#include "tst_excel_reader.moc"
