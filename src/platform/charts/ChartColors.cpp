#include "platform/charts/ChartColors.h"

#include <QSet>

namespace charts {

QList<QColor> standardColors()
{
    return {QColor(255, 0, 0), QColor(128, 0, 0), QColor(0, 128, 0),   QColor(255, 0, 255), QColor(128, 0, 128),
            QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 255, 255)};
}

QColor colorAt(const QList<QColor>& colors, int index)
{
    if (colors.isEmpty() || index < 0)
        return QColor(Qt::red);
    return colors[index % colors.size()];
}

QStringList distinctLabels(const QStringList& labels)
{
    QSet<QString> seen;
    seen.reserve(labels.size());
    QStringList out;
    out.reserve(labels.size());
    for (const QString& l : labels) {
        QString text = l.isNull() ? QStringLiteral("") : l; // the axis drops null labels
        // A label may itself end in zero-width spaces: lengthen until it is new.
        while (seen.contains(text))
            text += QChar(0x200B);
        seen.insert(text);
        out << text;
    }
    return out;
}

} // namespace charts
