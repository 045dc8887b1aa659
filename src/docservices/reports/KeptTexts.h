#pragma once
// The texts of one read kept in one buffer, so that a row keeps a few bytes per text instead of a
// string of its own. No widgets.
#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace reports {

// Each text named by where it starts and its length (or NULL).
struct KeptText {
    quint32 at = 0;
    quint32 size : 31 = 0;
    quint32 null : 1 = 1;
};

class KeptTexts {
public:
    KeptText keep(QByteArrayView v)
    {
        if (v.isNull())
            return {};
        KeptText t;
        t.at = quint32(m_bytes.size());
        t.size = quint32(v.size());
        t.null = 0;
        m_bytes.append(v.data(), std::size_t(v.size()));
        return t;
    }
    QByteArrayView view(const KeptText& t) const
    {
        return t.null ? QByteArrayView() : QByteArrayView(m_bytes.data() + t.at, qsizetype(t.size));
    }

private:
    std::string m_bytes;
};

// The same with each text named by four bytes: its place, where its length stands before its bytes;
// kNoText for NULL.
class PrefixedTexts {
public:
    static constexpr quint32 kNoText = quint32(-1);
    quint32 keep(QByteArrayView v)
    {
        if (v.isNull())
            return kNoText;
        const auto at = quint32(m_bytes.size());
        const auto size = quint32(v.size());
        m_bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        m_bytes.append(v.data(), std::size_t(v.size()));
        return at;
    }
    // Room for bytes of texts and their lengths: a store that never outgrows it is never moved.
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    QByteArrayView at(quint32 at) const
    {
        if (at == kNoText)
            return {};
        quint32 size;
        std::memcpy(&size, m_bytes.data() + at, sizeof size);
        return {m_bytes.data() + at + sizeof size, qsizetype(size)};
    }

private:
    std::string m_bytes;
};

} // namespace reports
