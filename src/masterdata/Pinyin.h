#pragma once
// Pinyin short names: the first letters of the readings of a name, taken on its GBK bytes.
#include <QByteArray>
#include <QString>

namespace pinyin {

// Bits of the flags argument.
enum Flag {
    WholeSyllable = 1, // an ideograph gives its whole syllable, not only the first letter
    MarkUnknown = 2,   // a character without a reading gives "?"
    KeepOthers = 4,    // every single-byte and full-width character is kept
};

// The conversion on GBK bytes; the result is GBK bytes cut to maxLength. Negative flags give "".
QByteArray ConvertToPinyin(const QByteArray& gbk, int flags, int maxLength);

// The short name of a text: encoded to GBK, converted, decoded back. Callers store it beside the
// name on every save (flags 0, maxLength 50).
QString GetPinyinCode(const QString& text, int flags = 0, int maxLength = 50);

} // namespace pinyin
