/*
 * Builds the widgets of a category tree beside a list and wires the tree's signals to one
 * callback. treeBesideList makes its tree through treeView, bare or under a row of buttons, and
 * returns the pieces for the caller to place; popupOnRightClick can be added to any such tree.
 */
#include "core/TreeList.h"


#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace categorytree {

QTreeWidget* treeView(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("RzTreeView1"));
    tree->setHeaderHidden(true);
    return tree;
}

void popupOnRightClick(QTreeWidget* tree, QMenu* menu)
{
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QWidget::customContextMenuRequested, menu, [tree, menu](const QPoint& p) {
        // A right click on empty space keeps the current node, and the menu still opens.
        if (QTreeWidgetItem* node = tree->itemAt(p))
            tree->setCurrentItem(node);
        // The signal gives the position in viewport coordinates.
        menu->popup(tree->viewport()->mapToGlobal(p));
    });
}

TreeList treeBesideList(QWidget* owner, QWidget* list, const TreeListSpec& spec,
                        std::function<void(QTreeWidgetItem*)> chosen)
{
    TreeList out;
    out.splitter = new QSplitter(Qt::Horizontal, owner);
    if (spec.treeButtons.isEmpty()) {
        out.tree = treeView(owner);
        out.treeSide = out.tree;
    } else {
        out.treeSide = new QWidget(owner);
        out.tree = treeView(out.treeSide);
        auto* box = new QVBoxLayout(out.treeSide);
        box->setContentsMargins(0, 0, 0, 0);
        auto* buttons = new QHBoxLayout;
        for (QWidget* b : spec.treeButtons)
            buttons->addWidget(b);
        buttons->addStretch(1);
        box->addLayout(buttons);
        box->addWidget(out.tree);
    }
    out.splitter->addWidget(out.treeSide);
    out.splitter->addWidget(list);
    out.splitter->setStretchFactor(1, 1);
    if (!spec.sizes.isEmpty())
        out.splitter->setSizes(spec.sizes);

    QTreeWidget* tree = out.tree;
    switch (spec.chooseBy) {
    case ChooseBy::Click:
        // With owner as context, the connection ends when owner is destroyed.
        QObject::connect(tree, &QTreeWidget::itemClicked, owner, [chosen](QTreeWidgetItem* node) { chosen(node); });
        break;
    case ChooseBy::ClickOrEnter:
        QObject::connect(tree, &QTreeWidget::itemClicked, owner, [chosen](QTreeWidgetItem* node) { chosen(node); });
        // Where the platform activates on double click, chosen also runs for that, after the
        // click's own call.
        QObject::connect(tree, &QTreeWidget::itemActivated, owner, [chosen](QTreeWidgetItem* node) { chosen(node); });
        break;
    case ChooseBy::CurrentChange:
        // The signal also carries the previous node; the lambda takes just the new one, null when
        // the tree is cleared.
        QObject::connect(tree, &QTreeWidget::currentItemChanged, owner,
                         [chosen](QTreeWidgetItem* node) { chosen(node); });
        break;
    }
    return out;
}

} // namespace categorytree
