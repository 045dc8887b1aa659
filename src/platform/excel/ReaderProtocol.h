#pragma once
// What the workbook reader process writes on its standard output: frames of one tag byte, a
// 4-byte little-endian length and that many bytes of payload.
//   'B' book:  u32 sheet count, u32 number of cell frames that follow, UTF-8 sheet name
//   'C' cell:  u32 row, u32 column (both from 1), UTF-8 text
//   'E' error: UTF-8 reason (the file cannot be read)
//   'D' done
// A run ends with 'D' after the cells, or with 'E'.
#include <QByteArray>
#include <QString>

#include <functional>

namespace excel::protocol {

inline constexpr quint32 kMaxFrame = 64u * 1024 * 1024;
inline constexpr quint32 kMaxRow = 1048576;
inline constexpr quint32 kMaxCol = 16384;

QByteArray bookFrame(int sheetCount, quint32 cellCount, const QString& name);
QByteArray cellFrame(int row, int col, const QString& text);
QByteArray errorFrame(const QString& reason);
QByteArray doneFrame();

// Takes the reader's output in pieces of any size and checks every frame.
class Decoder {
public:
    struct Handler {
        std::function<void(int sheetCount, quint32 cellCount, const QString& name)> book;
        std::function<void(int row, int col, const QString& text)> cell;
    };
    enum class State { More, Done, Failed, Bad };

    explicit Decoder(Handler handler) : m_handler(std::move(handler)) {}
    // More: waiting for frames; Done: a complete run; Failed: the reader gave its reason
    // (reason()); Bad: the output breaks the rules (reason() says how).
    State feed(const char* data, qsizetype size);
    State state() const { return m_state; }
    const QString& reason() const { return m_reason; }
    quint32 cellsExpected() const { return m_cellsExpected; }
    quint32 cellsReceived() const { return m_cells; }

private:
    State bad(const QString& why);
    State frame(char tag, const char* p, quint32 n);

    Handler m_handler;
    QByteArray m_buffer;
    State m_state = State::More;
    QString m_reason;
    bool m_book = false;
    quint32 m_cellsExpected = 0;
    quint32 m_cells = 0;
};

} // namespace excel::protocol
