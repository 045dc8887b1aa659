#pragma once
// A category tree beside a list: the shape of the customer list, the parts catalogue and the
// customer picker (and the windows to come that list records under a type tree). The tree stands
// under an optional row of edit buttons, in a horizontal splitter whose list side takes the spare
// width; choosing a node calls back with it.
#include <QList>

#include <functional>

class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace categorytree {

// A tree view as every category tree has it: "RzTreeView1", no header.
QTreeWidget* treeView(QWidget* parent);

// The menu pops up on a right click, the node under the pointer made current first.
void popupOnRightClick(QTreeWidget* tree, QMenu* menu);

// What chooses a node: a click, a click or Enter, or any change of the current node.
enum class ChooseBy { Click, ClickOrEnter, CurrentChange };

struct TreeListSpec {
    QList<QWidget*> treeButtons; // a row above the tree; none puts the tree straight into the splitter
    QList<int> sizes;            // starting widths, tree first; empty keeps the splitter's own
    ChooseBy chooseBy = ChooseBy::Click;
};

struct TreeList {
    QSplitter* splitter = nullptr;
    QWidget* treeSide = nullptr; // the tree with its buttons (the tree itself when it has none)
    QTreeWidget* tree = nullptr;
};

// Builds the tree and the splitter (both children of owner) with list on the right. chosen gets
// the chosen node (may be null on a current-node change to nothing).
TreeList treeBesideList(QWidget* owner, QWidget* list, const TreeListSpec& spec,
                        std::function<void(QTreeWidgetItem*)> chosen);

} // namespace categorytree
