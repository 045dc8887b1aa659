// Fuzz target of the decoder of the reader process's frames (what Workbook::open trusts from
// the child): the first byte of an input chooses how the rest is cut into pieces. Checks: no
// crash or sanitizer report; cells reach the handler only after the book frame, inside a
// worksheet and no more than announced; a complete run has every announced cell; the state
// and reason do not depend on the cutting.
#include "platform/excel/ReaderProtocol.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

struct Run {
    excel::protocol::Decoder::State state;
    QString reason;
    quint32 cells;
};

Run decode(const char* data, qsizetype size, qsizetype piece)
{
    bool book = false;
    quint32 announced = 0;
    quint32 cells = 0;
    excel::protocol::Decoder decoder({[&](int sheets, quint32 count, const QString&) {
                                          require(!book && sheets >= 1);
                                          book = true;
                                          announced = count;
                                      },
                                      [&](int row, int col, const QString&) {
                                          require(book && row >= 1 && col >= 1);
                                          require(quint32(row) <= excel::protocol::kMaxRow && quint32(col) <= excel::protocol::kMaxCol);
                                          require(++cells <= announced);
                                      }});
    auto state = excel::protocol::Decoder::State::More;
    // As Workbook::open does: every piece the child writes is fed, also after the end.
    for (qsizetype at = 0; at < size; at += piece)
        state = decoder.feed(data + at, std::min(piece, size - at));
    require(state == decoder.state());
    if (state == excel::protocol::Decoder::State::Done)
        require(cells == announced && decoder.cellsReceived() == announced);
    if (state == excel::protocol::Decoder::State::Failed || state == excel::protocol::Decoder::State::Bad)
        require(!decoder.reason().isEmpty());
    return {state, decoder.reason(), cells};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 61;
    const char* body = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    const Run pieced = decode(body, n, piece);
    const Run whole = decode(body, n, std::max<qsizetype>(n, 1));
    require(pieced.state == whole.state && pieced.reason == whole.reason && pieced.cells == whole.cells);
    return 0;
}
