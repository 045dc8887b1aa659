#pragma once
#include <QString>
#include <stdexcept>

namespace backup {

// A backup, restore or archive step that failed; text() is the message for the operator.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace backup
