#pragma once
// What the entry bodies share beside the save flow: the line buttons, the items a body puts before
// the grid's own menu items, the line keys, the date change a renumbering refused, and the number
// shown redrawn to the one the posting stores.
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <initializer_list>
#include <utility>

namespace docentry {

// "添加配件" (F8), "修改配件" (F9), "删除配件" (F10) and "打印单据" on box, as SpeedButton2 to
// SpeedButton5.
inline void makeLineButtons(QWidget* box, QPushButton*& add, QPushButton*& modify, QPushButton*& remove, QPushButton*& print)
{
    add = formkit::button(box, QStringLiteral("SpeedButton2"), QStringLiteral("添加配件"));
    add->setToolTip(QStringLiteral("快捷键F8"));
    modify = formkit::button(box, QStringLiteral("SpeedButton3"), QStringLiteral("修改配件"));
    modify->setToolTip(QStringLiteral("快捷键F9"));
    remove = formkit::button(box, QStringLiteral("SpeedButton4"), QStringLiteral("删除配件"));
    remove->setToolTip(QStringLiteral("快捷键F10"));
    print = formkit::button(box, QStringLiteral("SpeedButton5"), QStringLiteral("打印单据"));
}

using MenuItems = std::initializer_list<std::pair<QString, std::function<void()>>>;

// The items, in their order, before the menu's action before; each runs on owner.
inline void insertItems(QMenu* menu, QAction* before, QObject* owner, MenuItems items)
{
    for (const auto& [text, fn] : items) {
        auto* a = new QAction(text, menu);
        QObject::connect(a, &QAction::triggered, owner, fn);
        menu->insertAction(before, a);
    }
}

// The line keys of a body with a line panel (Panel3): Esc hides the panel or closes the body, F5
// saves, F8 to F10 add, modify and delete a line. False when the key is none of them.
template <class Body>
bool lineKey(Body* body, const QKeyEvent* e)
{
    return formkit::runKey(e, {{Qt::Key_Escape, [body] { body->Panel3->isVisible() ? body->hidePanel() : void(body->close()); }},
                               {Qt::Key_F5, [body] { body->save(); }},
                               {Qt::Key_F8, [body] { body->addLines(); }},
                               {Qt::Key_F9, [body] { body->modifyLine(); }},
                               {Qt::Key_F10, [body] { body->deleteLine(); }}});
}

// The lines could not move to the new date's number: the date box back to date (filling set
// meanwhile, so the body takes it for no change) and the error shown.
inline void refuseDateChange(QDateEdit* box, const QDate& date, bool& filling, const QString& error, QWidget* parent)
{
    filling = true;
    box->setDate(date);
    filling = false;
    msg::info(QStringLiteral("更改日期失败：") + error, msg::kInfoCaption, parent);
}

// The number a body shows (shown) against the one its posting would store now (toPost(shown): its
// service's numberToPost, the shown number while no document carries it, else the day's next
// free one): when they differ, take(now) moves the body's lines to it and shows it. A body runs
// this when it is shown again, before a save and before the print before saving, so a number
// taken meanwhile by another window or copy of the program is never what it shows. A date the
// posting refuses, or lines that cannot follow, leave the body as it is: the save says so.
template <class ToPost, class Take>
void redrawTakenNumber(const QString& shown, ToPost toPost, Take take)
{
    try {
        if (const QString now = toPost(shown); now != shown)
            take(now);
    } catch (const db::DbError&) {
    }
}

} // namespace docentry
