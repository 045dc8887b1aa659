#include "FormLines.h"

#include "DataGrid.h"
#include "TextCells.h"

#include <QTableView>

#include <algorithm>
#include <utility>

namespace grid {

void showLines(DataGrid* grid, RowsModel* model, const QStringList& fields, const QList<QVariantList>& rows)
{
    const int keep = currentLine(grid);
    QStringList all = fields;
    all << QStringLiteral("_row");
    QList<QVariantList> withIndex;
    withIndex.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QVariantList r = rows.at(i);
        r << int(i);
        withIndex << r;
    }
    // The grid keeps the current cell on its line across the reload (by "_row").
    grid->setKeyField(QStringLiteral("_row"));
    model->setFields(all);
    model->setRows(withIndex);
    if (grid->sourceModel() != model)
        grid->setModel(model);
    if (grid->rowCount() == 0)
        return;
    // The line that was current, the last one when it went.
    const int wanted = std::min<int>(keep < 0 ? 0 : keep, int(rows.size()) - 1);
    if (currentLine(grid) == wanted)
        return;
    int at = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, QStringLiteral("_row")).toInt() == wanted)
            at = r;
    grid->setCurrentRow(at);
}

int currentLine(const DataGrid* grid)
{
    if (grid->rowCount() == 0 || grid->currentRow() < 0)
        return -1;
    const QVariant v = grid->value(grid->currentRow(), QStringLiteral("_row"));
    return v.isValid() ? v.toInt() : -1;
}

void setCurrentCell(DataGrid* grid, int line, const QString& field)
{
    const QAbstractItemModel* source = grid->sourceModel();
    if (!source)
        return;
    int column = -1;
    for (int c = 0; c < source->columnCount(); ++c)
        if (source->headerData(c, Qt::Horizontal).toString() == field)
            column = c;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->value(r, QStringLiteral("_row")).toInt() == line) {
            if (column < 0)
                grid->setCurrentRow(r);
            else
                grid->view()->setCurrentIndex(grid->view()->model()->index(r, column));
            return;
        }
    }
}

QString nextTypedField(const DataGrid* grid, const QString& field)
{
    const QList<int> shown = grid->visibleColumns();
    bool after = false;
    for (const int c : shown) {
        const Column& column = grid->columns().at(c);
        if (after && column.editable)
            return column.field;
        after = after || column.field == field;
    }
    return {};
}

void typeOverLines(DataGrid* grid, QObject* owner, LineTyped typed, const QStringList& ellipsisFields, LineEllipsis ellipsis)
{
    CellChoice choice;
    if (ellipsis)
        // The typed text is dropped; the choice comes once the editor is gone.
        choice = [grid, owner, ellipsis = std::move(ellipsis)](int row, const QString& field) {
            const QVariant line = grid->value(row, QStringLiteral("_row"));
            if (!line.isValid())
                return;
            QMetaObject::invokeMethod(
                owner, [ellipsis, line = line.toInt(), field] { ellipsis(line, field); }, Qt::QueuedConnection);
        };
    typeAsText(grid, ellipsisFields, std::move(choice));
    // The grid hands the edit over once the editor has closed (before a toolbar action reads the
    // lines), so applying it may reload the rows; the line is named by "_row" whatever its place,
    // and the cursor stays where the operator moved it meanwhile.
    QObject::connect(grid, &DataGrid::cellEdited, owner,
                     [grid, typed = std::move(typed)](int row, const QString& field, const QVariant& value) {
                         const QVariant line = grid->value(row, QStringLiteral("_row"));
                         if (line.isValid())
                             typed(line.toInt(), field, value.toString());
                     });
}

} // namespace grid
