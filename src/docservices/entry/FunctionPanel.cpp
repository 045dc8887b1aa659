/*
 * Builds a panel of function buttons and text links from a setup table and turns each click into a
 * call of functions::run. The base frame is constructed first, and its widgets are then found by
 * object name to be given hints, extended with shortcuts or replaced by links. Shortcuts and links
 * differ only in looks: both pass a frame and a sender name, with the panel as the last argument.
 * A link reports mouse and keyboard activation through the same clicked signal.
 */
#include "docservices/entry/FunctionPanel.h"

#include "core/Functions.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace docentry {

LinkLabel::LinkLabel(const QString& name, const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    // Tab stops here too; the focused link is framed, and Space or Enter follows it.
    setFocusPolicy(Qt::TabFocus);
    setStyleSheet(QStringLiteral("QLabel{color:#1a4f9c;text-decoration:underline;border:1px solid transparent;}"
                                 "QLabel:focus{border:1px dotted #1a4f9c;}"));
}

void LinkLabel::keyPressEvent(QKeyEvent* e)
{
    // Enter on the numeric keypad arrives with KeypadModifier, so it is accepted too; combinations
    // with Ctrl, Alt or Shift go on to QLabel.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Q_EMIT clicked();
            return;
        }
    }
    QLabel::keyPressEvent(e);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // A press dragged off the label and released outside does not follow the link.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

FunctionPanel::FunctionPanel(const PanelSetup& s, QWidget* parent)
    : TF_FunctionFrame(QString::fromLatin1(s.frame), QString::fromUtf8(s.title), parent)
{
    setObjectName(QString::fromLatin1(s.objectName));
    setStyleSheet(QString::fromLatin1(s.styleName) + QStringLiteral("{background:#eeeeee;}"));
    setAutoFillBackground(true);
    // Either pointer may be null: without the panel the shortcuts become children of this widget,
    // and without a grid they get no cell.
    auto* upper = findChild<QWidget*>(QStringLiteral("RzPanel1"));
    auto* grid = upper ? qobject_cast<QGridLayout*>(upper->layout()) : nullptr;
    // The frame's own buttons carry their hints.
    for (const PanelSetup::Hint& h : s.hints)
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(h.button)))
            button->setToolTip(QString::fromUtf8(h.hint));
    // Shortcuts to other frames' functions.
    int n = upper ? int(upper->findChildren<QToolButton*>().size()) : 0;
    // Numbering continues after the buttons already there, four to a row: with 6 present, the next
    // takes row 1, column 2.
    for (const PanelSetup::Target& t : s.shortcuts) {
        auto* b = new QToolButton(upper ? upper : this);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setText(QString::fromUtf8(t.text));
        b->setToolTip(QString::fromUtf8(t.hint));
        b->setMinimumSize(110, 64);
        b->setCursor(Qt::PointingHandCursor);
        // The handler captures these strings by value, so a later click does not need the setup.
        const QString frame = QString::fromLatin1(t.frame);
        const QString sender = QString::fromLatin1(t.sender);
        connect(b, &QToolButton::clicked, this, [this, frame, sender] { functions::run(frame, sender, this); });
        if (grid)
            grid->addWidget(b, n / 4, n % 4);
        ++n;
    }
    // The text links. A link that carries one of the frame's own functions under that function's
    // name takes the place of the frame's button for it.
    for (const PanelSetup::Target& l : s.links)
        if (qstrcmp(l.frame, s.frame) == 0 && qstrcmp(l.name, l.sender) == 0)
            removeButton(QString::fromLatin1(l.name));
    auto* lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("RzPanel2"));
    auto* lg = new QGridLayout(lower);
    int i = 0;
    for (const PanelSetup::Target& l : s.links) {
        auto* label = new LinkLabel(QString::fromLatin1(l.name), QString::fromUtf8(l.text), lower);
        const QString frame = QString::fromLatin1(l.frame);
        const QString sender = QString::fromLatin1(l.sender);
        connect(label, &LinkLabel::clicked, this, [this, frame, sender] { functions::run(frame, sender, this); });
        lg->addWidget(label, i / 4, i % 4);
        ++i;
    }
    // The links go in just before the layout's last item; with 3 items they take index 2.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(outer->count() - 1, lower, 0, Qt::AlignHCenter);
}

} // namespace docentry
