#pragma once
// Reading a data grid as the operator sees it.
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QStringList>
#include <QTableView>
#include <QtTest>

namespace testing {

// The field's values in the grid's row order.
inline QStringList gridColumn(const grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

// Types text over the field's cell of row r as the operator does: the first key, pressed in
// the grid, opens the cell's editor with it; the rest go to the editor, which stays open.
inline void typeOverCell(grid::DataGrid* g, int r, const QString& field, const QString& text)
{
    g->view()->setFocus(Qt::OtherFocusReason);
    g->setCurrentCell(r, field);
    QTest::sendKeyEvent(QTest::Click, g->view(), Qt::Key_unknown, text.left(1), Qt::NoModifier);
    for (const QChar c : text.mid(1))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace testing
