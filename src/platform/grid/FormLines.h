#pragma once
// A grid over a form's own lines (picked, typed or read lines the form holds), typed over in
// place: each line named by its index whatever its place in a sorted grid.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QObject;

namespace grid {

class DataGrid;
class RowsModel;

// A grid over the form's own lines: fields in model order plus a hidden "_row" (the line's
// index), so that a sorted grid still names the line.
void showLines(DataGrid* grid, RowsModel* model, const QStringList& fields, const QList<QVariantList>& rows);
// The index of the current line, -1 when none.
int currentLine(const DataGrid* grid);
// Makes the current cell the one of line and field (after a reload the line may stand elsewhere).
void setCurrentCell(DataGrid* grid, int line, const QString& field);
// The next shown column after field that is typed over; empty when none follows.
QString nextTypedField(const DataGrid* grid, const QString& field);

// Typing over a grid of the form's own lines (from showLines): every editable column gets a plain
// text editor holding the cell as shown, so that a number reaches the form as the operator typed
// it; the columns in ellipsisFields also get a "..." button in their editor. A changed text
// reaches typed(line, field, text) and a "..." click ellipsis(line, field), each once the editor
// has closed (the form may then reload the grid).
using LineTyped = std::function<void(int line, const QString& field, const QString& text)>;
using LineEllipsis = std::function<void(int line, const QString& field)>;
void typeOverLines(DataGrid* grid, QObject* owner, LineTyped typed, const QStringList& ellipsisFields = {},
                   LineEllipsis ellipsis = {});

} // namespace grid
