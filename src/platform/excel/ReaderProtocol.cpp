/*
 * Builds the frames the reader process sends and decodes them again on the receiving side.
 * Decoder::feed collects bytes in m_buffer, cuts off each complete frame and hands it to
 * Decoder::frame, which checks it against what came before and calls the handlers. The book frame
 * must precede the cells, and its cell count must be met exactly before a done frame is accepted.
 * Once the state has left More, no further frame is decoded.
 */
#include "platform/excel/ReaderProtocol.h"

namespace excel::protocol {

namespace {

void put32(QByteArray& b, quint32 v)
{
    const char bytes[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
    b.append(bytes, 4);
}

quint32 get32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The length covers the payload only, not the 5 header bytes: a done frame is 'D' and four zero
// bytes, and a cell holding "A" has length 9 and takes 14 bytes.
QByteArray frameOf(char tag, const QByteArray& payload)
{
    QByteArray f;
    f.reserve(5 + payload.size());
    f.append(tag);
    put32(f, quint32(payload.size()));
    f.append(payload);
    return f;
}

} // namespace

QByteArray bookFrame(int sheetCount, quint32 cellCount, const QString& name)
{
    QByteArray p;
    put32(p, quint32(sheetCount));
    put32(p, cellCount);
    p.append(name.toUtf8().left(4096));
    return frameOf('B', p);
}

QByteArray cellFrame(int row, int col, const QString& text)
{
    QByteArray p;
    put32(p, quint32(row));
    put32(p, quint32(col));
    p.append(text.toUtf8());
    return frameOf('C', p);
}

QByteArray errorFrame(const QString& reason) { return frameOf('E', reason.toUtf8().left(4096)); }

QByteArray doneFrame() { return frameOf('D', QByteArray()); }

// Clearing the buffer invalidates the payload pointer that frame was given, so nothing may read
// the payload after this call.
Decoder::State Decoder::bad(const QString& why)
{
    m_reason = why;
    m_buffer.clear();
    return m_state = State::Bad;
}

Decoder::State Decoder::frame(char tag, const char* p, quint32 n)
{
    switch (tag) {
    case 'B': {
        // A second book frame would reset the expected count in the middle of a run, so it is
        // refused.
        if (m_book || n < 8)
            return bad(QStringLiteral("工作簿信息重复或不完整"));
        const quint32 sheets = get32(p);
        m_cellsExpected = get32(p + 4);
        if (sheets < 1 || sheets > 65535)
            return bad(QStringLiteral("工作表数目无效"));
        m_book = true;
        if (m_handler.book)
            m_handler.book(int(sheets), m_cellsExpected, QString::fromUtf8(p + 8, qsizetype(n - 8)));
        return State::More;
    }
    case 'C': {
        if (!m_book || n < 8)
            return bad(QStringLiteral("单元格数据无效"));
        const quint32 row = get32(p);
        const quint32 col = get32(p + 4);
        if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
            return bad(QStringLiteral("单元格位置无效"));
        // Counted before comparing: with 2 cells announced, the third is refused and never reaches
        // the handler.
        if (++m_cells > m_cellsExpected)
            return bad(QStringLiteral("单元格数目与记录不符"));
        if (m_handler.cell)
            m_handler.cell(int(row), int(col), QString::fromUtf8(p + 8, qsizetype(n - 8)));
        return State::More;
    }
    case 'E':
        // Accepted even before a book frame or between cells, since reading can fail at any point.
        m_reason = QString::fromUtf8(p, qsizetype(n));
        if (m_reason.isEmpty())
            m_reason = QStringLiteral("无法读取工作簿");
        return m_state = State::Failed;
    case 'D':
        if (!m_book || n != 0 || m_cells != m_cellsExpected)
            return bad(QStringLiteral("读取未完成"));
        return m_state = State::Done;
    default:
        return bad(QStringLiteral("未知的数据"));
    }
}

Decoder::State Decoder::feed(const char* data, qsizetype size)
{
    // An empty piece after the end changes nothing, but further bytes turn Done or Failed into
    // Bad. A run already Bad keeps its first reason.
    if (m_state != State::More)
        return size > 0 && m_state != State::Bad ? bad(QStringLiteral("结束之后还有数据")) : m_state;
    m_buffer.append(data, size);
    qsizetype at = 0;
    while (m_state == State::More && m_buffer.size() - at >= 5) {
        const char tag = m_buffer[at];
        const quint32 n = get32(m_buffer.constData() + at + 1);
        // Checked as soon as the header is there, so an oversized length is refused without
        // waiting for its payload.
        if (n > kMaxFrame)
            return bad(QStringLiteral("数据块太大"));
        // The frame is incomplete and stays buffered: with length 9 and 12 bytes at hand, only 7
        // belong to the payload.
        if (m_buffer.size() - at - 5 < qsizetype(n))
            break;
        frame(tag, m_buffer.constData() + at + 5, n);
        if (m_state == State::Bad)
            return m_state;
        at += 5 + qsizetype(n);
    }
    // Catches extra bytes that arrived in the same piece as the final frame.
    if (m_state != State::More && at < m_buffer.size())
        return bad(QStringLiteral("结束之后还有数据"));
    // Consumed frames are removed together after the loop, which keeps at valid and avoids
    // shifting the buffer for every frame.
    m_buffer.remove(0, at);
    return m_state;
}

} // namespace excel::protocol
