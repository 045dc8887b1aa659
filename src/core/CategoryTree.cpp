/*
 * Builds a category tree in a tree widget from flat rows and reads it back. Each item carries its
 * record as a list of five values under one data role, written by setNodeData and unpacked by
 * nodeData. GetString relies on that record to collect the codes below a node.
 */
#include "core/CategoryTree.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

namespace categorytree {

namespace {
constexpr int kRecordRole = Qt::UserRole + 1;
}

void LoadCategoryTree(const QString& parentCode, QTreeWidgetItem* parent, const QList<CategoryRow>& rows, QTreeWidget* view)
{
    QHash<QString, QList<int>> children; // parent code -> row indexes in source order
    for (int i = 0; i < rows.size(); ++i)
        children[rows[i].Father_Num].append(i);

    QSet<QString> loaded;
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    // Depth first, pre-order; a code already loaded is not expanded again (a loop in the links).
    std::function<void(const QString&, QTreeWidgetItem*)> load = [&](const QString& code, QTreeWidgetItem* under) {
        // A repeated code still gets its item but no children. A row with Father_Num and Child_Num
        // both "1", loaded from "1", shows once and stops here.
        if (loaded.contains(code))
            return;
        loaded.insert(code);
        for (int i : children.value(code)) {
            const CategoryRow& r = rows[i];
            auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(view);
            item->setText(0, r.NoteName);
            setNodeData(item, {r.ID, r.Child_Num, r.NoteName, r.Folder, r.FileType});
            load(r.Child_Num, item);
        }
    };
    load(parentCode.trimmed(), parent);
    view->setUpdatesEnabled(updates);
}

TTree_NodeDate nodeData(const QTreeWidgetItem* item)
{
    TTree_NodeDate d;
    if (!item)
        return d;
    const QVariantList v = item->data(0, kRecordRole).toList();
    // An item without a complete record yields the default one, with ID 0 and empty texts.
    if (v.size() == 5) {
        d.ID = v[0].toInt();
        d.Child_Num = v[1].toString();
        d.NoteName = v[2].toString();
        d.Folder = v[3].toBool();
        d.FileType = v[4].toInt();
    }
    return d;
}

void setNodeData(QTreeWidgetItem* item, const TTree_NodeDate& d)
{
    item->setData(0, kRecordRole, QVariantList{d.ID, d.Child_Num, d.NoteName, d.Folder, d.FileType});
}

// The result starts with a comma, so the caller must put a first value before it: children A (with
// child A1) and B give ",'A','A1','B'".
QString GetString(const QTreeWidgetItem* node)
{
    QString list;
    if (!node)
        return list;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        QString code = nodeData(child).Child_Num;
        code.replace(u'\'', QStringLiteral("''")); // the list goes into SQL text
        list += QStringLiteral(",'") + code + u'\'';
        list += GetString(child);
    }
    return list;
}

} // namespace categorytree
