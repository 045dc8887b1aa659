/*
 * Parses no workbook itself: open() runs the reader program as a child process under resource
 * limits and feeds its standard output to a protocol decoder, whose callbacks fill a local Sheet.
 * The loop there pumps output, asks the progress callback and watches the clock until the child
 * has exited and its pipe is empty, or the read is stopped. The decoder's final state then decides
 * between an error text and moving the Sheet into the members, so a failed read leaves the book
 * closed. cell() answers from those members by a packed row and column key.
 */
#include "platform/excel/ExcelReader.h"

#include "platform/excel/ReaderProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace excel {

namespace {

QString& readerProgramOverride()
{
    static QString path;
    return path;
}

} // namespace

// Empty texts are dropped before the extent is updated, so a sheet whose only text is at row 3,
// column 2 gets rows 3 and cols 2 whatever empty cells follow. A second text for the same cell
// replaces the first.
void Workbook::Sheet::set(int row, int col, const QString& text)
{
    // A cell outside a worksheet's grid (a damaged file's reference) is no cell.
    if (text.isEmpty() || row < 1 || col < 1 || quint32(row) > protocol::kMaxRow || quint32(col) > protocol::kMaxCol)
        return;
    cells.insert(key(row, col), text);
    rows = std::max(rows, row);
    cols = std::max(cols, col);
}

// Leaves m_path and m_error alone, so the reason of a failed open can still be read; open() resets
// those two itself.
void Workbook::close()
{
    m_open = false;
    m_sheetName.clear();
    m_sheetCount = 0;
    m_rows = 0;
    m_cols = 0;
    m_cells.clear();
}

QString Workbook::cell(int row, int col) const
{
    if (!m_open || row < 1 || col < 1)
        return QString();
    return m_cells.value(key(row, col));
}

QString Workbook::readerProgram()
{
    if (!readerProgramOverride().isEmpty())
        return readerProgramOverride();
    const QString env = qEnvironmentVariable("DREVOLA_XLSREAD");
    if (!env.isEmpty())
        return env;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/drevola-xlsread");
}

void Workbook::setReaderProgram(const QString& path) { readerProgramOverride() = path; }

bool Workbook::open(const QString& path)
{
    close();
    m_path = path;
    m_error.clear();

    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_error = QStringLiteral("文件不存在：") + path;
        return false;
    }
    if (info.isDir()) {
        m_error = QStringLiteral("不是文件：") + path;
        return false;
    }
    if (!info.isReadable()) {
        // Opened only to fail, so that errorString() gives the system's reason.
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("无法读取文件：") + probe.errorString();
        return false;
    }

    Sheet sheet;
    protocol::Decoder decoder({[&](int sheets, quint32 cells, const QString& name) {
                                   sheet.sheetCount = sheets;
                                   sheet.name = name;
                                   // The count is only what the reader announces, so the space set
                                   // aside ahead is capped at 4194304 entries; a larger sheet
                                   // still fits, as the hash grows while it fills.
                                   sheet.cells.reserve(qsizetype(std::min<quint32>(cells, 4u * 1024 * 1024)));
                               },
                               [&](int row, int col, const QString& text) { sheet.set(row, col, text); }});

    const ReaderLimits limits = m_limits;
    QProcess proc;
    proc.setProgram(readerProgram());
    proc.setArguments({QFileInfo(path).absoluteFilePath()});
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.setStandardErrorFile(QProcess::nullDevice());
    proc.setChildProcessModifier([limits] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        const auto cap = [](int resource, rlim_t value) {
            struct rlimit r{value, value};
            ::setrlimit(resource, &r);
        };
#ifdef DREVOLA_SANITIZE
        // The sanitizer build: the shadow memory needs the address space, and the reader's
        // sanitizer reports are written to files.
        cap(RLIMIT_FSIZE, rlim_t(64) * 1024 * 1024);
#else
        cap(RLIMIT_AS, rlim_t(limits.memoryBytes));
        // Standard output is a pipe, which the file size limit does not touch: at 0 the child can
        // still send cells but cannot make a regular file grow.
        cap(RLIMIT_FSIZE, 0);
#endif
        // The soft limit sends SIGXCPU; the hard one a second later SIGKILL.
        struct rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        cap(RLIMIT_CORE, 0);
    });
    proc.start(QIODevice::ReadOnly);
    if (!proc.waitForStarted(10000)) {
        m_error = QStringLiteral("无法启动读取程序：") + readerProgram() + QStringLiteral("（") + proc.errorString() + QStringLiteral("）");
        return false;
    }

    QString stopped; // why the reader was stopped by us
    qint64 received = 0;
    QElapsedTimer clock;
    clock.start();
    const auto pump = [&] {
        const QByteArray chunk = proc.readAllStandardOutput();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        if (received > limits.outputBytes) {
            stopped = QStringLiteral("读取的内容超过%1 MB").arg(limits.outputBytes / (1024 * 1024));
            return;
        }
        decoder.feed(chunk.constData(), chunk.size());
    };
    for (;;) {
        // Exit is sampled before the pipe is read: output written just before the exit is still
        // collected, and the loop ends normally only in a round that began with the child gone and
        // left nothing unread.
        const bool exited = proc.state() == QProcess::NotRunning || proc.waitForFinished(0);
        proc.waitForReadyRead(exited ? 0 : 100);
        pump();
        if (!stopped.isEmpty() || decoder.state() == protocol::Decoder::State::Bad)
            break;
        // Asked after every piece, the last one too: a cancel is honoured however the
        // reader's output arrives, even when all of it came at once.
        if (m_progress && !m_progress(decoder.cellsReceived(), decoder.cellsExpected())) {
            stopped = QStringLiteral("已取消");
            break;
        }
        if (exited && proc.bytesAvailable() == 0)
            break;
        if (clock.elapsed() > qint64(limits.wallSeconds) * 1000) {
            stopped = QStringLiteral("读取超时（超过%1秒）").arg(limits.wallSeconds);
            break;
        }
    }
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }

    const auto fail = [&](const QString& why) {
        m_error = QStringLiteral("无法读取工作簿：") + why;
        return false;
    };
    // Looked at before the decoder's state, because a cancel at the last cell can come when the
    // decoder is already Done.
    if (!stopped.isEmpty())
        return fail(stopped);
    switch (decoder.state()) {
    case protocol::Decoder::State::Done:
        break;
    case protocol::Decoder::State::Failed:
        // The reader's own message, shown without the prefix that fail() adds.
        m_error = decoder.reason();
        return false;
    case protocol::Decoder::State::Bad:
        return fail(QStringLiteral("读取程序的输出无效（") + decoder.reason() + QStringLiteral("）"));
    // The output broke off before its end, so even exit code 0 is a failure here; the exit status
    // only picks the message.
    case protocol::Decoder::State::More:
        if (proc.exitStatus() == QProcess::CrashExit) {
            // QProcess gives the signal as the exit code of a crash.
            const int sig = proc.exitCode();
            if (sig == SIGXCPU)
                return fail(QStringLiteral("读取超时（CPU时间超过%1秒），文件可能已损坏").arg(limits.cpuSeconds));
            if (sig == SIGKILL)
                return fail(QStringLiteral("读取程序被终止（超出时间或内存限制），文件可能已损坏"));
            return fail(QStringLiteral("读取程序异常结束（信号%1），文件可能已损坏").arg(sig));
        }
        return fail(QStringLiteral("读取程序异常结束（代码%1），文件可能已损坏").arg(proc.exitCode()));
    }
    m_cells = std::move(sheet.cells);
    m_rows = sheet.rows;
    m_cols = sheet.cols;
    m_sheetName = sheet.name;
    m_sheetCount = sheet.sheetCount;
    m_open = true;
    return true;
}

} // namespace excel
