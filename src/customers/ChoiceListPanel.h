#pragma once
// The hidden panel of a dialog that edits the choices of a drop-down as the lines of a memo:
// its "保存" stores them (the dialog connects it), its other button hides the panel.
#include <QStringList>

class QComboBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace customers {

struct ChoiceListPanel {
    QFrame* panel;        // Panel1
    QPlainTextEdit* memo; // Memo1
    QPushButton* save;    // Button3
    QPushButton* cancel;  // Button4
};
ChoiceListPanel makeChoiceListPanel(QWidget* owner, const QString& cancelCaption);
// Shows the panel with the box's choices, one a line.
void openChoiceList(const ChoiceListPanel& p, const QComboBox* box);
// The box offers items, keeping the text it shows; the panel hides.
void takeChoices(const ChoiceListPanel& p, QComboBox* box, const QStringList& items);

} // namespace customers
