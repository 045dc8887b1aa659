/*
 * Loads a workbook in the requested format and writes the result to a descriptor as protocol
 * frames. Frames pass through Out, which gathers them into large writes and sends the rest when it
 * is destroyed. The exit code is 0 for a complete run, 1 when loading fails or another standard
 * exception is caught, 2 when writing fails and 3 when memory runs out.
 */
#include "platform/excel/ReaderRun.h"

#include "platform/excel/Loaders.h"
#include "platform/excel/ReaderProtocol.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <unistd.h>

namespace excel::reader {

namespace {

class Out {
public:
    explicit Out(int fd) : m_fd(fd) {}
    ~Out() { flush(); }
    bool put(const QByteArray& frame)
    {
        m_buf.append(frame);
        return m_buf.size() < 256 * 1024 || flush();
    }
    bool flush()
    {
        const char* p = m_buf.constData();
        qsizetype left = m_buf.size();
        while (left > 0) {
            const ssize_t w = ::write(m_fd, p, size_t(left));
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (w < 0 && errno == EINTR)
                continue;
            // The unsent bytes are dropped so that the destructor does not try them again, and
            // m_ok stays false for later calls.
            if (w <= 0) {
                m_buf.clear();
                return m_ok = false;
            }
            p += w;
            left -= w;
        }
        m_buf.clear();
        return m_ok;
    }

private:
    int m_fd;
    QByteArray m_buf;
    bool m_ok = true;
};

} // namespace

int run(const QString& path, int outFd, Format format)
{
    // Declared outside the try block so that the handlers can still use it; its destructor sends
    // the error frames on return.
    Out out(outFd);
    try {
        Workbook::Sheet sheet;
        QString error;
        bool ok = false;
        switch (format) {
        case Format::ByContent:
            ok = detail::loadFile(path, sheet, error);
            break;
        case Format::Xls:
            ok = detail::loadXls(path, sheet, error);
            break;
        case Format::Xlsx:
        case Format::Ods: {
            QByteArray content;
            // Each step runs only if the one before succeeded, so orcus sees only content that
            // passed checkZip.
            ok = detail::readWhole(path, content, error) && detail::checkZip(content, error)
                && detail::loadOrcus(content, format == Format::Ods, sheet, error);
            break;
        }
        }
        if (!ok) {
            out.put(protocol::errorFrame(error.isEmpty() ? QStringLiteral("无法读取工作簿") : error));
            return 1;
        }
        // The clamp keeps the sheet count within what Decoder accepts, and the cell count must
        // match the number of frames the loop sends.
        out.put(protocol::bookFrame(std::clamp(sheet.sheetCount, 1, 65535), quint32(sheet.cells.size()), sheet.name));
        for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it)
            if (!out.put(protocol::cellFrame(int(it.key() >> 32), int(it.key() & 0xFFFFFFFFu), it.value())))
                return 2;
        out.put(protocol::doneFrame());
        // Flushed here rather than left to the destructor, so that a failed last write shows in
        // the exit code.
        return out.flush() ? 0 : 2;
    } catch (const std::bad_alloc&) {
        out.put(protocol::errorFrame(QStringLiteral("内存不足，文件太大或已损坏")));
        return 3;
    } catch (const std::exception& e) {
        out.put(protocol::errorFrame(QStringLiteral("读取出错：") + QString::fromLocal8Bit(e.what())));
        return 1;
    }
}

} // namespace excel::reader
