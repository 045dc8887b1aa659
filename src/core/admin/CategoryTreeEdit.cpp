/*
 * Changes a category table through the row helpers of CategoryWrites and mirrors an addition in
 * the tree widget; each node carries its row's record, whose ID finds the row again for deleting
 * and renaming.
 */
#include "core/admin/CategoryTreeEdit.h"

#include <QTreeWidget>

namespace categorytree {

bool AddChildCategory(const QSqlDatabase& db, const QString& table, const QString& parentCode,
                      QTreeWidgetItem*& node, QTreeWidget* view, QTreeWidgetItem* parent)
{
    node = nullptr;
    const std::optional<TTree_NodeDate> record = addCategoryRow(db, table, parentCode);
    if (!record)
        return false;
    node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view);
    node->setText(0, record->NoteName);
    setNodeData(node, *record);
    return true;
}

void DeleteCategory(const QSqlDatabase& db, const QString& table, const QTreeWidgetItem* node)
{
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        // For A > B > C, a call on A deletes the row of C, then that of B.
        DeleteCategory(db, table, child);
        DeleteCategoryRow(db, table, nodeData(child).ID);
    }
}

bool RenameCategory(const QSqlDatabase& db, const QTreeWidgetItem* node, QTreeWidget* view, const QString& newName,
                    const QString& table)
{
    Q_UNUSED(view);
    // Only the table changes here; the node keeps its old text and record.
    return node && renameCategoryRow(db, table, nodeData(node).ID, newName);
}

} // namespace categorytree
