/*
 * Builds the shared pieces of a drop-down lookup: first the row with the box, then an empty panel,
 * and last the panel's layout once its content and buttons exist.
 */
#include "docservices/reports/LookupParts.h"

#include "platform/forms/FormKit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

QToolButton* lookupRow(QWidget* owner, QLineEdit* box, const QString& caption)
{
    // Names come from the box, which must already have its own: "AdvEditBtn2" gives
    // "AdvEditBtn2Button" and "AdvEditBtn2Label".
    QToolButton* button = formkit::toolButton(owner, box->objectName() + QStringLiteral("Button"), QStringLiteral(">"));
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(formkit::label(owner, box->objectName() + QStringLiteral("Label"), caption));
    row->addWidget(box);
    row->addWidget(button);
    return button;
}

QFrame* dropPanel(QWidget* host, const QString& name)
{
    auto* panel = new QFrame(host);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    // Without a filled background the controls beneath the floating panel would show through.
    panel->setAutoFillBackground(true);
    return panel;
}

void finishPanel(QFrame* panel, QWidget* content, QPushButton* ok, QPushButton* cancel)
{
    auto* v = new QVBoxLayout(panel);
    v->addWidget(content, 1);
    v->addLayout(formkit::buttonRow({ok, cancel}));
    // An explicit hide keeps the panel closed when its host is shown; otherwise Qt would show it
    // along with the other children.
    panel->hide();
}

} // namespace reports
