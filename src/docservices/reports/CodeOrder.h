#pragma once
// Codes (UTF-8) in the order the database gives a NOCASE column, for rows joined in C++ to what
// the database read in another order: a code folded (ASCII letters to lower case) compares as
// bytes, and the first eight of them as one number decide most comparisons. No widgets.
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <string>
#include <string_view>

namespace reports {

inline char foldCodeByte(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// code folded, appended to out.
inline void appendFolded(std::string& out, QByteArrayView code)
{
    const std::size_t at = out.size();
    out.resize(at + std::size_t(code.size()));
    std::transform(code.begin(), code.end(), out.begin() + std::ptrdiff_t(at), &foldCodeByte);
}

// The first eight bytes of a folded code as a number that orders as they do (shorter codes padded
// with zero bytes: equal numbers leave the rest of the codes to decide).
inline quint64 codePrefix(std::string_view folded)
{
    quint64 n = 0;
    for (std::size_t i = 0; i < 8; ++i)
        n = n << 8 | (i < folded.size() ? quint64(uchar(folded[i])) : 0u);
    return n;
}

// The same number of a code as read (folded here).
inline quint64 codePrefixOf(QByteArrayView code)
{
    quint64 n = 0;
    for (qsizetype i = 0; i < 8; ++i)
        n = n << 8 | (i < code.size() ? quint64(uchar(foldCodeByte(code[i]))) : 0u);
    return n;
}

// Two codes as read, a null one before every other: below 0, 0 or above.
inline int compareCodes(QByteArrayView a, QByteArrayView b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = uchar(foldCodeByte(a[i])), y = uchar(foldCodeByte(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A code's hash over its bytes with ASCII letters folded (FNV-1a): codes compareCodes finds equal
// hash alike.
inline quint32 foldedCodeHash(QByteArrayView code)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : code)
        h = (h ^ uchar(foldCodeByte(c))) * 1099511628211ull;
    return quint32(h ^ (h >> 32));
}

} // namespace reports
