/*
 * Shows the chosen category in a read-only box and lets the user pick another from a tree in a
 * drop-down panel. A pick sets the box text and the list of codes for the whole subtree, then
 * emits chosen(); an empty list means no restriction. Setting the choice from code changes the
 * same two values but sends no signal.
 */
#include "docservices/reports/PartTypeFilter.h"

#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "docservices/reports/LookupParts.h"
#include "platform/forms/FormKit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// Goes depth first and leaves out the starting node, so a leaf adds nothing.
void collectDescendants(const QTreeWidgetItem* node, QStringList& out)
{
    for (int i = 0; i < node->childCount(); ++i) {
        out << categorytree::nodeData(node->child(i)).Child_Num;
        collectDescendants(node->child(i), out);
    }
}

} // namespace

// Members not set here, such as the box and panel names, keep the defaults of Names.
PartTypeFilter::Names PartTypeFilter::customerTypes()
{
    Names n;
    n.caption = QStringLiteral("客户类型：");
    n.allText = QStringLiteral("所有客户");
    n.tree = QStringLiteral("RzTreeView2");
    n.table = categorytree::CategoryTable::Customer_Type;
    return n;
}

PartTypeFilter::PartTypeFilter(QWidget* host, const Names& names) : QWidget(host), m_host(host), m_allText(names.allText)
{
    m_box = formkit::edit(this, names.box);
    // Typing is barred so that the text cannot drift from the codes behind it.
    m_box->setReadOnly(true);
    m_box->setText(m_allText);
    m_button = lookupRow(this, m_box, names.caption);

    // The panel belongs to the host and not to this small widget, whose edges would clip it.
    m_panel = dropPanel(host, names.panel);
    m_tree = new QTreeWidget(m_panel);
    m_tree->setObjectName(names.tree);
    m_tree->setHeaderHidden(true);
    m_ok = formkit::button(m_panel, names.panel + QStringLiteral("Ok"), formkit::kConfirm);
    m_cancel = formkit::button(m_panel, names.panel + QStringLiteral("Cancel"), QStringLiteral("取消"));
    finishPanel(m_panel, m_tree, m_ok, m_cancel);
    // Loaded once, at construction; categories added later do not appear in this tree.
    DM()->LoadTree(m_tree, names.table);
    if (m_tree->topLevelItemCount() > 0)
        m_tree->topLevelItem(0)->setExpanded(true);

    connect(m_button, &QToolButton::clicked, this, &PartTypeFilter::showPanel);
    connect(m_ok, &QPushButton::clicked, this, &PartTypeFilter::takeSelected);
    connect(m_cancel, &QPushButton::clicked, m_panel, &QWidget::hide);
    // takeSelected() reads the current item, so the clicked one is made current first.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_tree->setCurrentItem(item);
        takeSelected();
    });
}

// The tree keeps its current item, and no signal is sent.
void PartTypeFilter::reset()
{
    m_box->setText(m_allText);
    m_codes.clear();
}

void PartTypeFilter::choose(const QString& text, const QStringList& codes)
{
    m_box->setText(text);
    m_codes = codes;
}

void PartTypeFilter::showPanel()
{
    const QPoint at = m_box->mapTo(m_host, QPoint(0, m_box->height()));
    // The space below the box, held between 200 and 360: in a host 500 high, a box ending at 100
    // gives 360, at 250 gives 250, and at 350 gives 200.
    const int height = std::min(360, std::max(200, m_host->height() - at.y()));
    m_panel->setGeometry(at.x(), at.y(), 300, height);
    m_panel->raise();
    m_panel->show();
    m_tree->setFocus(Qt::OtherFocusReason);
}

void PartTypeFilter::takeSelected()
{
    m_codes.clear();
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    m_box->setText(node->text(0));
    // The root stands for every type, whatever it is called: choosing it lifts the restriction,
    // so parts of no known type are not dropped.
    if (node->parent() && node->text(0) != m_allText)
        m_codes = subtreeCodes(node);
    m_panel->hide();
    // Sent last, so that listeners find the new text and codes in place.
    Q_EMIT chosen();
}

QStringList PartTypeFilter::subtreeCodes(const QTreeWidgetItem* node)
{
    QStringList out;
    if (!node)
        return out;
    // Descendants come first and the node's own code last: 01 with children 0101 and 0102 gives
    // 0101, 0102, 01. Including its own code keeps parts filed directly under the node.
    collectDescendants(node, out);
    out << categorytree::nodeData(node).Child_Num;
    return out;
}

} // namespace reports
