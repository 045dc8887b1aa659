// Typing over a grid's editable cells as text: the editor holds the cell as shown and the grid
// reports the text exactly as typed (cellEdited), so that the owner reads a number through the one
// number reader and refuses what it cannot read, instead of a spin box cutting or dropping it.
#pragma once

#include <QStringList>

#include <functional>

namespace grid {

class DataGrid;

// A "..." click in the editor of a column that offers a choice: the shown row and the field. It
// comes while the editor still stands; the editor closes right after, its typed text dropped.
using CellChoice = std::function<void(int row, const QString& field)>;

// Puts a plain text editor on every editable cell of grid; the columns in choiceFields also get a
// "..." button beside it. A text left as shown reports nothing.
void typeAsText(DataGrid* grid, const QStringList& choiceFields = {}, CellChoice choice = {});

} // namespace grid
