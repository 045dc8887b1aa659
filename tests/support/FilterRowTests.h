#pragma once
// The filter row under a grid's titles, as the operator uses it: typing into a column's box
// keeps the rows whose text holds what was typed; emptying the box shows them all again.
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace testing {

inline QLineEdit* filterBox(const grid::DataGrid* g, const QString& field)
{
    return g->view()->horizontalHeader()->findChild<QLineEdit*>(QStringLiteral("filter_") + field);
}

// Types text into the field's box and checks the rows shown against the rows the grid held
// before: exactly those whose field holds the text (ignoring case), fewer than all and at least
// one, so the case shows the filter at work. Clearing the box brings every row back.
inline void checkFilterRow(grid::DataGrid* g, const QString& field, const QString& text)
{
    QVERIFY2(g->filterRowVisible(), qPrintable(g->objectName()));
    QLineEdit* box = filterBox(g, field);
    QVERIFY2(box, qPrintable(g->objectName() + u' ' + field));
    const int all = g->rowCount();
    int holding = 0;
    for (int r = 0; r < all; ++r)
        holding += g->value(r, field).toString().contains(text, Qt::CaseInsensitive) ? 1 : 0;
    QVERIFY2(holding > 0 && holding < all, qPrintable(g->objectName() + QStringLiteral(": fixture does not narrow")));

    typeInto(box, text);
    QCOMPARE(g->filterText(field), text);
    QCOMPARE(g->rowCount(), holding);
    for (int r = 0; r < g->rowCount(); ++r)
        QVERIFY(g->value(r, field).toString().contains(text, Qt::CaseInsensitive));

    box->clear();
    QCOMPARE(g->rowCount(), all);
}

} // namespace testing
