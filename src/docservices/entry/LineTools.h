#pragma once
// What the entry bodies' line boxes share: the line buttons and the items a body puts before the
// grid's own menu items.
#include "platform/forms/FormKit.h"

#include <QAction>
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

} // namespace docentry
