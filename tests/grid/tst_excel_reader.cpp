// The workbook reader process: hostile files, a reader that dies, hangs or runs out of memory,
// progress and cancel. The program reading them goes on in every case.
#include "platform/excel/CellText.h"
#include "platform/excel/ExcelReader.h"
#include "platform/excel/ZipCheck.h"

#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

namespace {

void put16(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); }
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
    QByteArray dir;
    for (const auto& [name, data] : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0); // stored
        put32(out, 0);
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, declared >= 0 ? quint32(declared) : quint32(data.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out += name + data;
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
        put32(dir, offset);
        dir += name;
    }
    const quint32 dirStart = quint32(out.size());
    out += dir;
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

QByteArray sheetOf(const QByteArray& cells)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + cells
        + "</sheetData></worksheet>";
}

} // namespace

class TestExcelReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void smallWorkbookThroughTheReader();
    void hostileFilesGiveAClearError_data();
    void hostileFilesGiveAClearError();
    void zipCheck_data();
    void zipCheck();
    void oddDatePartsOfAFile();
    void readerThatFailsOrExceedsALimit_data();
    void readerThatFailsOrExceedsALimit();
    void progressAndCancel();

private:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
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
    QVERIFY2(QFileInfo(excel::Workbook::readerProgram()).isExecutable(), qPrintable(excel::Workbook::readerProgram()));
}

void TestExcelReader::smallWorkbookThroughTheReader()
{
    const QString path = write(QStringLiteral("small.xlsx"),
                               xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c>"
                                              "<c r=\"B1\"><v>12.5</v></c></row><row r=\"3\"><c r=\"C3\"><v>7</v></c></row>")));
    excel::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    QCOMPARE(book.cell(1, 1), QStringLiteral("编码"));
    QCOMPARE(book.cell(1, 2), QStringLiteral("12.5"));
    QCOMPARE(book.cell(3, 3), QStringLiteral("7"));
    QCOMPARE(book.rowCount(), 3);
    QCOMPARE(book.columnCount(), 3);
    QCOMPARE(book.sheetName(), QStringLiteral("S"));
}

void TestExcelReader::hostileFilesGiveAClearError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Part of the error; "" when the file is read (its A1 then holds "a").
    QTest::addColumn<QString>("reason");
    QTest::newRow("xlsx part ending in an entity: text after the root is passed over")
        << "amp.xlsx" << xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>") + "&amp;") << "";
    QTest::newRow("ods content ending in an entity")
        << "amp.ods"
        << zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">&amp;"}})
        << "工作簿中没有工作表";
    QTest::newRow("entries declaring 4 GiB")
        << "huge.xlsx" << xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), 0xFFFFFFFEll) << "太大";
    QTest::newRow("cell reference of twenty letters")
        << "ref.xlsx" << xlsxOf(sheetOf("<row r=\"3\"><c r=\"AAAAAAAAAAAAAAAAAAAA3\"><v>1</v></c></row>")) << "文件已损坏或格式不对";
    QTest::newRow("row number past every limit")
        << "row.xlsx"
        << xlsxOf(sheetOf("<row r=\"99999999999\"><c r=\"A99999999999\" t=\"inlineStr\"><is><t>x</t></is></c></row>"))
        << "文件已损坏或格式不对";

    // An .xls whose DIFAT chain points at itself: thousands of FAT sectors from a 3 KB file.
    QFile xls(QFINDTESTDATA("data/sample.xls"));
    QVERIFY(xls.open(QIODevice::ReadOnly));
    QByteArray loop = xls.readAll().left(3072);
    const auto set32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            loop[at + i] = char(v >> (8 * i) & 0xFF);
    };
    set32(68, 1);   // first DIFAT sector: sector 1
    set32(72, 200); // DIFAT sector count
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
    limits.wallSeconds = 20;
    book.setLimits(limits);
    const bool ok = book.open(path);
    // Refused by a check, not stopped by a time limit.
    QVERIFY2(!book.errorText().contains(QStringLiteral("超时")), qPrintable(book.errorText()));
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
    const QByteArray good = xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    QTest::newRow("good") << good << "";
    QTest::newRow("declared 300 MB") << xlsxOf(sheetOf(""), 300ll * 1024 * 1024) << "太大";
    QByteArray pastEnd = good;
    pastEnd[pastEnd.size() - 6] = char(0x7f); // directory offset beyond the file
    QTest::newRow("directory outside the file") << pastEnd << "目录";
    QTest::newRow("no end record") << good.left(good.size() - 22) << "目录";
    QTest::newRow("too short") << QByteArray("PK\x03\x04") << "不完整";
    QByteArray compressed = good;
    const qsizetype dir = compressed.lastIndexOf(QByteArray("PK\x01\x02", 4));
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
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestExcelReader::oddDatePartsOfAFile()
{
    // A file's date-time parts as orcus hands them over, any int and any double: the time of
    // day they add up to, with no overflow on the way (found by fuzz_celltext).
    using excel::detail::dateTimeText;
    QCOMPARE(dateTimeText(2024, 1, 2, 1000000, 0, 0), QStringLiteral("2024-01-02 16:00:00"));
    QCOMPARE(dateTimeText(2024, 1, 2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1e300),
             QStringLiteral("2024-01-02 ") + QTime(0, 0).addSecs(int(((qint64(INT_MAX) * 3600 + qint64(INT_MIN) * 60) % 86400 + 86400) % 86400))
                                                 .toString(QStringLiteral("HH:mm:ss")));
    QCOMPARE(dateTimeText(2024, 1, 2, -1, 0, std::nan("")), QStringLiteral("2024-01-02 23:00:00"));
    QCOMPARE(dateTimeText(2024, 13, 2, 0, 0, 0.4), QString());
    QCOMPARE(dateTimeText(2024, 2, 29, 12, 30, 59.6), QStringLiteral("2024-02-29 12:31:00"));
}

void TestExcelReader::readerThatFailsOrExceedsALimit_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: the real reader
    QTest::addColumn<int>("limit");       // 0 memory, 1 cpu, 2 wall, 3 output
    QTest::addColumn<QString>("reason");
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << -1 << "被终止";
    QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << -1 << "异常结束";
    QTest::newRow("exits without output") << QByteArray("exit 0") << -1 << "异常结束";
    QTest::newRow("writes junk") << QByteArray("printf 'Zjunkjunk'") << -1 << "输出无效";
    QTest::newRow("hangs") << QByteArray("exec sleep 30") << 2 << "超时";
    QTest::newRow("spins") << QByteArray("while :; do :; done") << 1 << "CPU";
    QTest::newRow("out of memory") << QByteArray() << 0 << "";
    QTest::newRow("too much output") << QByteArray() << 3 << "超过";
    QTest::newRow("missing reader") << QByteArray("-") << -1 << "无法启动";
}

void TestExcelReader::readerThatFailsOrExceedsALimit()
{
    QFETCH(QByteArray, body);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    const QString path = write(QStringLiteral("fine.xlsx"), xlsxOf(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
    const QString real = excel::Workbook::readerProgram();
    if (body == "-")
        excel::Workbook::setReaderProgram(m_dir.filePath(QStringLiteral("no-such-reader")));
    else if (!body.isEmpty())
        excel::Workbook::setReaderProgram(script(QStringLiteral("reader.sh"), body));
    excel::Workbook book;
    excel::ReaderLimits limits;
    switch (limit) {
    case 0:
#ifdef DREVOLA_SANITIZE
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
        limits.outputBytes = 8;
        break;
    default:
        break;
    }
    book.setLimits(limits);
    const bool ok = book.open(path);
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
    QByteArray rows;
    for (int r = 1; r <= 3000; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\" t=\"inlineStr\"><is><t>件%1</t></is></c></row>")
                    .arg(r)
                    .toUtf8();
    const QString path = write(QStringLiteral("rows.xlsx"), xlsxOf(sheetOf(rows)));
    excel::Workbook book;
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    bool ordered = true;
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
    const QString hanging = script(QStringLiteral("hanging.sh"), "exec sleep 30");
    const struct {
        QString reader;
        std::function<bool(qint64, qint64)> answer;
    } cases[] = {
        {hanging, [](qint64, qint64) { return false; }},
        {real, [](qint64, qint64) { return false; }},
        {real, [](qint64 done, qint64 total) { return total == 0 || done < total; }},
    };
    for (const auto& c : cases) {
        excel::Workbook::setReaderProgram(c.reader);
        int calls = 0;
        book.setProgress([&](qint64 done, qint64 total) { return ++calls, c.answer(done, total); });
        const bool opened = book.open(path);
        excel::Workbook::setReaderProgram(real);
        QVERIFY(!opened);
        QCOMPARE(book.errorText(), QStringLiteral("无法读取工作簿：已取消"));
        QVERIFY(!book.isOpen());
        QVERIFY(calls >= 1);
    }
}

QTEST_GUILESS_MAIN(TestExcelReader)
#include "tst_excel_reader.moc"
