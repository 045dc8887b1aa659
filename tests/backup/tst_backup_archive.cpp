/*
 * Checks the ".zipx" format and the two functions that write and restore such files, CompressFile
 * and DecompressFile. The helpers turn generated text into an archive in memory through
 * zipx::writeArchive and read it back through zipx::readArchive, so damage can be tried byte by
 * byte without a disk. The tests on files work in a temporary folder of their own and compare
 * names, contents and leftovers. An archive is a four-byte little-endian length followed by one
 * zlib stream, and several tests build or alter these two parts by hand. All generated data comes
 * from fixed seeds, so a failure repeats.
 */
#include "core/backup/Archive.h"
#include "core/backup/ArchiveCodec.h"
#include "core/backup/BackupError.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. Where an empty result is
// expected, the caller must check separately that the file exists, as emptyFile() does.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only: a failed write marks the test as failed, but
// the calling test runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Text-like content: compresses well but is not trivial.
QByteArray sample(qsizetype size, quint32 seed = 7)
{
    QRandomGenerator rng(seed);
    static const QByteArray words[] = {"StockChange ", "PJ_CK ", "配件销售 ", "2024-03-05 09:07:00 ", "0.0000 ", "\n"};
    QByteArray out;
    // The longest word has 20 bytes and one random byte may follow, so the last step overshoots by
    // at most 20 bytes, which the 32 spare bytes hold without a new allocation.
    out.reserve(size + 32);
    while (out.size() < size) {
        out += words[rng.bounded(6)];
        if (rng.bounded(8) == 0)
            out += char(rng.bounded(256));
    }
    out.truncate(size);
    return out;
}

// An empty result means that writing failed. It cannot be mistaken for a real archive, since even
// an empty input gives 12 bytes.
QByteArray archiveOf(const QByteArray& plain)
{
    std::string out;
    const auto st = zipx::writeArchive(reinterpret_cast<const unsigned char*>(plain.constData()), std::size_t(plain.size()), &out);
    if (st != zipx::Status::Ok)
        return {};
    return QByteArray(out.data(), qsizetype(out.size()));
}

// The output is handed over whatever the status is, so it means something only after Ok. A caller
// that passes no pointer wants the status alone.
zipx::Status readBytes(const QByteArray& archive, QByteArray* plain = nullptr)
{
    std::string out;
    const auto st = zipx::readArchive(reinterpret_cast<const unsigned char*>(archive.constData()), std::size_t(archive.size()), &out);
    if (plain)
        *plain = QByteArray(out.data(), qsizetype(out.size()));
    return st;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. The slot ending in _data
// is not a test: it fills the rows with which the slot of the same name is run.
class TestBackupArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerAndRoundTrip();
    void emptyFile();
    void piecewiseReadingMatches();
    void damagedArchivesAreRefused_data();
    void damagedArchivesAreRefused();
    void noSingleBitFlipGivesOtherData();
    void implausibleHeaderIsRefusedBeforeInflating();
    void compressFailureKeepsTheName();
    void archivesOfEveryLevelRestore();
    void largeFilesAreOneZlibStream();
};

void TestBackupArchive::headerAndRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
    const QByteArray plain = sample(1234567);
    writeFile(file, plain);

    const QString archive = CompressFile(file);
    QCOMPARE(archive, file + QStringLiteral(".zipx"));
    const QByteArray bytes = readFile(archive);
    // 1234567 is 0x0012D687, stored with the lowest byte first: 87 D6 12 00.
    QCOMPARE(bytes.left(4), QByteArray::fromHex("87D61200"));
    QCOMPARE(bytes.mid(4, 2), QByteArray::fromHex("78DA")); // zlib header of level 9, 32 KiB window
    QVERIFY(bytes.size() < plain.size() / 2);
    // The backup must be closed to group and others, so masking with their read bits has to leave
    // nothing.
    QCOMPARE(QFile::permissions(archive) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // With the source gone, the content compared below can only come from the archive.
    QVERIFY(QFile::remove(file));
    QCOMPARE(DecompressFile(archive), file);
    QCOMPARE(readFile(file), plain);
    QVERIFY(QFile::exists(archive)); // reading leaves the archive
}

void TestBackupArchive::emptyFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.Dat"));
    writeFile(file, {});
    const QString archive = CompressFile(file);
    // Length 0 in four bytes, the zlib header 78DA, an empty final deflate block 0300, and 1, the
    // Adler-32 checksum of no data.
    QCOMPARE(readFile(archive), QByteArray::fromHex("0000000078DA030000000001"));
    // The old content makes sure that restoring an empty archive really replaces the file by an
    // empty one and does not just leave it alone.
    writeFile(file, "something else");
    QCOMPARE(DecompressFile(archive), file);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(QFileInfo(file).size(), 0);
}

void TestBackupArchive::piecewiseReadingMatches()
{
    const QByteArray plain = sample(200000, 11);
    const QByteArray archive = archiveOf(plain);
    // Pieces of 1 byte split the header at every place, pieces of 3 let it end inside the second
    // piece, and the first piece of 4097 holds the header together with the start of the stream.
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4097)}) {
        QByteArray out;
        zipx::Reader reader(std::uint64_t(archive.size()), [&](const unsigned char* d, std::size_t n) {
            out.append(reinterpret_cast<const char*>(d), qsizetype(n));
            return true;
        });
        zipx::Status st = zipx::Status::Ok;
        // Feeding stops at the first status other than Ok, and finish() is called only after every
        // piece was accepted.
        for (qsizetype at = 0; at < archive.size() && st == zipx::Status::Ok; at += qsizetype(piece))
            st = reader.feed(reinterpret_cast<const unsigned char*>(archive.constData()) + at,
                             std::min<std::size_t>(piece, std::size_t(archive.size() - at)));
        if (st == zipx::Status::Ok)
            st = reader.finish();
        QCOMPARE(int(st), int(zipx::Status::Ok));
        QCOMPARE(out, plain);
    }
}

void TestBackupArchive::damagedArchivesAreRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    const QByteArray good = archiveOf(sample(50000, 3));
    QVERIFY(!good.isEmpty());
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("three bytes") << good.left(3);
    QTest::newRow("header only") << good.left(4);
    QTest::newRow("zlib header only") << good.left(6);
    QTest::newRow("cut in the middle") << good.left(good.size() / 2);
    QTest::newRow("checksum cut off") << good.left(good.size() - 4);
    QTest::newRow("last byte missing") << good.left(good.size() - 1);
    // One variable serves several rows. Each row keeps its own copy of the bytes, so changing the
    // variable later does not alter the rows added before.
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    QTest::newRow("bit flipped in the stream") << flipped;
    flipped = good;
    flipped[good.size() - 1] = char(flipped[good.size() - 1] ^ 0x01);
    QTest::newRow("bit flipped in the checksum") << flipped;
    QByteArray bigger = good;
    // 50000 is 0x0000C350, so the lowest byte 0x50 becomes 0x51 here and 0x4F below, without a
    // carry: the header says 50001 or 49999 while the stream still holds 50000 bytes.
    bigger[0] = char(bigger[0] + 1);
    QTest::newRow("header one byte too long") << bigger;
    QByteArray smaller = good;
    smaller[0] = char(smaller[0] - 1);
    QTest::newRow("header one byte too short") << smaller;
    QTest::newRow("header 4 GiB") << QByteArray::fromHex("FFFFFFFF") + good.mid(4);
    QTest::newRow("trailing bytes") << good + QByteArray("xyz");
    // The header claims 16 bytes, which is a believable size. The refusal has to come from the
    // stream, whose first byte 'S' (0x53) does not name deflate in its low four bits as a zlib
    // header must.
    QTest::newRow("not zlib at all") << QByteArray::fromHex("10000000") + QByteArray("SQLite format 3");
}

void TestBackupArchive::damagedArchivesAreRefused()
{
    QFETCH(QByteArray, archive);
    QVERIFY(readBytes(archive) != zipx::Status::Ok);

    // On disk: an error for the caller, and a file of the target name stays as it was.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x.Dat"));
    writeFile(target, "the earlier file");
    writeFile(target + QStringLiteral(".zipx"), archive);
    // Set only by a backup::Error that carries a text, so both a silent success and an error
    // without a message fail the test.
    bool refused = false;
    try {
        DecompressFile(target + QStringLiteral(".zipx"));
    } catch (const backup::Error& e) {
        refused = !e.text().isEmpty();
    }
    QVERIFY(refused);
    QCOMPARE(readFile(target), QByteArray("the earlier file"));
    // The two files are the target and its archive. Hidden files are listed too, so that a
    // temporary file with a leading dot would be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
}

// Every flipped bit is refused, except padding bits that deflate ignores: those give the very
// same file back.
void TestBackupArchive::noSingleBitFlipGivesOtherData()
{
    const QByteArray original = sample(3000, 5);
    const QByteArray good = archiveOf(original);
    QByteArray plain;
    QCOMPARE(int(readBytes(good, &plain)), int(zipx::Status::Ok));
    QCOMPARE(plain, original);
    int accepted = 0;
    // Each round flips one bit in a fresh copy, so the damage never adds up and every bit of the
    // header, the stream and the checksum is tried alone.
    for (qsizetype i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray bad = good;
            bad[i] = char(bad[i] ^ (1 << bit));
            if (readBytes(bad, &plain) != zipx::Status::Ok)
                continue;
            ++accepted;
            if (plain != original)
                QFAIL(qPrintable(QStringLiteral("flip of bit %1 of byte %2 gave other data").arg(bit).arg(i)));
        }
    // The deflate data is filled up to a whole byte before the checksum, which leaves at most 7
    // unused bits. More accepted flips than that would mean that damage goes unnoticed.
    QVERIFY(accepted < 8);
}

void TestBackupArchive::implausibleHeaderIsRefusedBeforeInflating()
{
    const QByteArray good = archiveOf(QByteArray(100, 'a'));
    // The bytes 00 00 00 40 are 0x40000000, that is 1073741824. Deflate shrinks by at most about
    // 1032 to 1, so a real archive of that length would need about a million bytes, far more than
    // this one has.
    QByteArray bad = QByteArray::fromHex("00000040") + good.mid(4); // claims 1 GiB
    bool sinkCalled = false;
    // The reader is told the size of the whole archive beforehand, which lets it weigh the
    // declared length against it. The sink notes the call and, as the assignment yields true,
    // would let reading go on.
    zipx::Reader reader(std::uint64_t(bad.size()), [&](const unsigned char*, std::size_t) { return sinkCalled = true; });
    QCOMPARE(int(reader.feed(reinterpret_cast<const unsigned char*>(bad.constData()), std::size_t(bad.size()))),
             int(zipx::Status::SizeImplausible));
    QVERIFY(!sinkCalled);

    // The highest ratio deflate reaches is still accepted.
    const QByteArray zeros(8 * 1024 * 1024, '\0');
    QByteArray back;
    QCOMPARE(int(readBytes(archiveOf(zeros), &back)), int(zipx::Status::Ok));
    QCOMPARE(back.size(), zeros.size());
}

void TestBackupArchive::compressFailureKeepsTheName()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.Dat"));
    // Failure is reported by returning the name that was passed in, without the suffix, and not by
    // an exception.
    QCOMPARE(CompressFile(missing), missing);
    QVERIFY(!QFile::exists(missing + QStringLiteral(".zipx")));

    // A name without ".zipx" is not read as an archive.
    const QString plain = dir.filePath(QStringLiteral("x.Dat"));
    writeFile(plain, "abc");
    QVERIFY_THROWS_EXCEPTION(backup::Error, DecompressFile(plain));
    // The suffix in any letter case is.
    QCOMPARE(CompressFile(plain), plain + QStringLiteral(".zipx"));
    QVERIFY(QFile::rename(plain + QStringLiteral(".zipx"), dir.filePath(QStringLiteral("y.DAT.ZIPX"))));
    // Only the suffix is cut off; the rest of the name keeps its letter case.
    QCOMPARE(DecompressFile(dir.filePath(QStringLiteral("y.DAT.ZIPX"))), dir.filePath(QStringLiteral("y.DAT")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("y.DAT"))), QByteArray("abc"));
}

void TestBackupArchive::archivesOfEveryLevelRestore()
{
    // Archives written elsewhere at any level (the level is not part of the format) read back.
    QTemporaryDir dir;
    const QByteArray plain = sample(300000, 5);
    // Level 0 merely stores the data and the other levels start with different zlib header bytes,
    // so the reader must not insist on the 78DA that CompressFile writes.
    for (int level : {0, 1, 6, 9}) {
        QByteArray stream(qsizetype(compressBound(uLong(plain.size()))), '\0');
        // compress2 takes the room in the buffer through this variable and returns the length of
        // the stream in it, hence the truncate afterwards.
        uLongf size = uLongf(stream.size());
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                           uLong(plain.size()), level),
                 Z_OK);
        stream.truncate(qsizetype(size));
        const quint32 n = quint32(plain.size());
        QByteArray header;
        // Writes the length with the lowest byte first: 300000 is 0x000493E0 and becomes E0 93 04
        // 00.
        for (int shift = 0; shift < 32; shift += 8)
            header += char((n >> shift) & 0xFF);
        const QString archive = dir.filePath(QStringLiteral("level%1.Dat.zipx").arg(level));
        writeFile(archive, header + stream);
        QCOMPARE(DecompressFile(archive), dir.filePath(QStringLiteral("level%1.Dat").arg(level)));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("level%1.Dat").arg(level))), plain);
    }
}

// Files of several deflate blocks (a mebibyte each) around the block edges, with matches that
// reach back into the block before: the archive is one zlib stream (zlib's own uncompress, with
// its checksum, reads it) about as small as deflating in one go, and it restores.
void TestBackupArchive::largeFilesAreOneZlibStream()
{
    constexpr qsizetype mib = 1 << 20;
    QTemporaryDir dir;
    // One full block, one byte into a second block, a little into a fourth, and a little into a
    // third.
    for (const qsizetype size : {mib, mib + 1, 3 * mib + 100, 2 * mib + 10}) {
        // The extra byte covers odd sizes: for 1048577 the half is 524289 bytes, doubled 1048578,
        // then cut to the size wanted.
        QByteArray plain = sample(size / 2 + 1, quint32(size));
        plain += plain; // every byte of the second half repeats one of the first
        plain.truncate(size);
        const QByteArray archive = archiveOf(plain);
        QVERIFY(!archive.isEmpty());
        QCOMPARE(archive.mid(4, 2), QByteArray::fromHex("78DA"));
        QByteArray inflated(size, '\0');
        uLongf got = uLongf(size);
        // The first four bytes are the length header, which zlib does not know. The output buffer
        // has exactly the expected size, so a longer result fails as well.
        QCOMPARE(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &got, reinterpret_cast<const Bytef*>(archive.constData()) + 4,
                            uLong(archive.size() - 4)),
                 Z_OK);
        QCOMPARE(qsizetype(got), size);
        QVERIFY(inflated == plain);

        QByteArray whole(qsizetype(compressBound(uLong(size))), '\0');
        uLongf wholeSize = uLongf(whole.size());
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(whole.data()), &wholeSize, reinterpret_cast<const Bytef*>(plain.constData()), uLong(size), 9),
                 Z_OK);
        // Cutting the work into blocks may cost up to one percent against a single call of
        // compress2 at level 9.
        QVERIFY2(double(archive.size() - 4) < double(wholeSize) * 1.01, qPrintable(QStringLiteral("%1 %2").arg(archive.size()).arg(wholeSize)));

        const QString file = dir.filePath(QStringLiteral("big.Dat"));
        writeFile(file, plain);
        // From the second size on, the archive of the round before is still there under this name,
        // so this also checks that it is replaced.
        QCOMPARE(CompressFile(file), file + QStringLiteral(".zipx"));
        QVERIFY(QFile::remove(file));
        QCOMPARE(DecompressFile(file + QStringLiteral(".zipx")), file);
        QVERIFY(readFile(file) == plain);
    }
}

QTEST_GUILESS_MAIN(TestBackupArchive)
#include "tst_backup_archive.moc"
