#pragma once
// The nine colours the analysis charts give their bars and points in turn, and chart labels
// kept apart when texts repeat.
#include <QColor>
#include <QList>
#include <QStringList>

namespace charts {

// Red, maroon, green, fuchsia, purple, blue, lime, yellow, aqua.
QList<QColor> standardColors();
// The colour of the index-th bar or point (from 0): colours[index mod count].
QColor colorAt(const QList<QColor>& colors, int index);
// The labels as given, each repeat of an earlier one made distinct by trailing zero-width
// spaces: it reads the same, and a category axis keeps one place per label.
QStringList distinctLabels(const QStringList& labels);

} // namespace charts
