#pragma once
// "商品类型：" [box] [>]: the category filter of the report windows, over the vehicle-model tree
// (Part_Class) or the customer-type tree (Customer_Type). ">" shows a drop-down panel with a copy
// of the tree (first node expanded); "确定" or a double click takes
// the selected node: the box shows its text and codes() becomes the codes of its descendants
// followed by its own, except for the root (or a node reading allText), which lifts the
// restriction. Then the panel hides and chosen is sent.
#include "core/CategoryTree.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports {

class PartTypeFilter : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString box = QStringLiteral("AdvEditBtn1");
        QString panel = QStringLiteral("Panel2");
        QString tree = QStringLiteral("RzTreeView1");
        QString caption = QStringLiteral("商品类型：");
        QString allText = QStringLiteral("所有类型");
        categorytree::CategoryTable table = categorytree::CategoryTable::Part_Class;
    };
    // The customer-type tree: "客户类型：", "所有客户", RzTreeView2 over Customer_Type; the
    // query compares the customer-type column with codes().
    static Names customerTypes();
    // The panel floats over host (the window), under the box.
    PartTypeFilter(QWidget* host, const Names& names);
    explicit PartTypeFilter(QWidget* host) : PartTypeFilter(host, Names{}) {}

    QLineEdit* box() const { return m_box; }
    QToolButton* button() const { return m_button; }   // ">"
    QFrame* panel() const { return m_panel; }
    QTreeWidget* tree() const { return m_tree; }
    QPushButton* okButton() const { return m_ok; }       // "确定"
    QPushButton* cancelButton() const { return m_cancel; } // "取消"

    // The category codes the query keeps; empty: no restriction.
    const QStringList& codes() const { return m_codes; }
    // Back to allText and no restriction.
    void reset();
    // Shows text and restricts to codes, as a jump from a window's own row sets it (no signal).
    void choose(const QString& text, const QStringList& codes);

    void showPanel();
    // "确定": the selected node; nothing without one.
    void takeSelected();

    // The codes of node's descendants (each child followed by its own descendants) and then
    // node's own code.
    static QStringList subtreeCodes(const QTreeWidgetItem* node);

Q_SIGNALS:
    void chosen();

private:
    QWidget* m_host;
    QString m_allText;
    QLineEdit* m_box;
    QToolButton* m_button;
    QFrame* m_panel;
    QTreeWidget* m_tree;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QStringList m_codes;
};

} // namespace reports
