#pragma once
// The texts of one read kept in one buffer, each named by where it starts and its length (or NULL):
// a row keeps a few bytes per text instead of a string of its own. No widgets.
#include <QByteArrayView>
#include <QtGlobal>

#include <string>

namespace reports {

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

} // namespace reports
