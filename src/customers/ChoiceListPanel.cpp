/*
 * Builds a hidden editor for a drop-down's choices and moves those choices between the box and a
 * memo. A dialog makes the panel once, calls openChoiceList to copy the box's items into the memo,
 * and passes the accepted lines to takeChoices. Until then the box is unchanged, so cancelling
 * only hides the panel.
 */
#include "customers/ChoiceListPanel.h"

#include "platform/forms/FormKit.h"

#include <QComboBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace customers {

ChoiceListPanel makeChoiceListPanel(QWidget* owner, const QString& cancelCaption)
{
    ChoiceListPanel p;
    p.panel = new QFrame(owner);
    p.panel->setObjectName(QStringLiteral("Panel1"));
    p.panel->setFrameShape(QFrame::StyledPanel);
    p.memo = new QPlainTextEdit(p.panel);
    p.memo->setObjectName(QStringLiteral("Memo1"));
    p.memo->setTabChangesFocus(true);
    p.save = formkit::button(p.panel, QStringLiteral("Button3"), formkit::kSave);
    p.cancel = formkit::button(p.panel, QStringLiteral("Button4"), cancelCaption);
    auto* v = new QVBoxLayout(p.panel);
    v->addWidget(p.memo);
    v->addLayout(formkit::buttonRow({p.save, p.cancel}));
    p.panel->hide();
    QObject::connect(p.cancel, &QPushButton::clicked, p.panel, &QWidget::hide);
    return p;
}

void openChoiceList(const ChoiceListPanel& p, const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    p.memo->setPlainText(items.join(u'\n'));
    p.panel->show();
    p.memo->setFocus(Qt::OtherFocusReason);
}

void takeChoices(const ChoiceListPanel& p, QComboBox* box, const QStringList& items)
{
    // Read before clear(), which drops the shown text. An editable box gets it back even when
    // items no longer holds it.
    const QString current = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentText(current);
    p.panel->hide();
}

} // namespace customers
