#pragma once
// Reading a data grid as the operator sees it.
#include "platform/grid/DataGrid.h"

#include <QStringList>

namespace testing {

// The field's values in the grid's row order.
inline QStringList gridColumn(const grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

} // namespace testing
