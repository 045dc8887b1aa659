#pragma once
// Rows found by part code as the database compares codes (NOCASE: ASCII letters folded), for
// services that read a table in one pass and merge another into it in memory. No widgets.
#include <QHash>
#include <QString>

namespace inventory::detail {

inline QString foldCode(QString code)
{
    for (QChar& c : code)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return code;
}

// Code to row position; a code seen twice keeps its first row. find() remembers its last answer,
// so grouped rows of one part cost one lookup.
class PartIndex {
public:
    void reserve(qsizetype n) { m_at.reserve(n); }
    // The position of code, added at `at` when new.
    int add(const QString& code, int at)
    {
        QString key = foldCode(code);
        auto it = m_at.constFind(key);
        if (it == m_at.constEnd())
            it = m_at.insert(std::move(key), at);
        return *it;
    }
    int find(const QString& code)
    {
        if (m_hasLast && code == m_lastCode)
            return m_last;
        m_hasLast = true;
        m_lastCode = code;
        m_last = m_at.value(foldCode(code), -1);
        return m_last;
    }
    qsizetype size() const { return m_at.size(); }

private:
    QHash<QString, int> m_at;
    QString m_lastCode;
    int m_last = -1;
    bool m_hasLast = false;
};

} // namespace inventory::detail
