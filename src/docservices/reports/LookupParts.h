#pragma once
// The parts the report windows' drop-down lookups (supplier, part type) are made of.
class QFrame;
class QLineEdit;
class QPushButton;
class QString;
class QToolButton;
class QWidget;

namespace reports {

// Lays out "caption [box] [>]" across owner: the caption is named box + "Label", the ">"
// button (returned) box + "Button".
QToolButton* lookupRow(QWidget* owner, QLineEdit* box, const QString& caption);
// The lookup's drop-down panel, floating over host.
QFrame* dropPanel(QWidget* host, const QString& name);
// Lays out the panel's content over its two buttons, and hides the panel.
void finishPanel(QFrame* panel, QWidget* content, QPushButton* ok, QPushButton* cancel);

} // namespace reports
