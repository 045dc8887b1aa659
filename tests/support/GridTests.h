#pragma once
// Reading a data grid as the operator sees it.
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QToolButton>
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

// Every cell as the grid shows it, row by row (a row's cells joined by '|'), then the footer.
inline QStringList shownCells(const grid::DataGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g->columnCount(); ++c)
            row << g->displayText(r, c);
        out << row.join(u'|');
    }
    QStringList footer;
    for (int c = 0; c < g->columnCount(); ++c)
        footer << g->footerText(c);
    out << footer.join(u'|');
    return out;
}

// The shown column of a grid titled title; -1 when none.
inline int titled(grid::DataGrid* g, const QString& title)
{
    const QAbstractItemModel* m = g->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// Whether the cells of the column titled title can be typed over (row 0).
inline bool typable(grid::DataGrid* g, const QString& title)
{
    return g->view()->model()->flags(g->view()->model()->index(0, titled(g, title))) & Qt::ItemIsEditable;
}

// Opens the grid's own editor on row r of the column titled title; its text field.
inline QLineEdit* openEditor(grid::DataGrid* g, int r, const QString& title)
{
    QTableView* v = g->view();
    const QModelIndex at = v->model()->index(r, titled(g, title));
    v->setCurrentIndex(at);
    v->edit(at);
    return v->viewport()->findChild<QLineEdit*>();
}

// Types text over the cell through the grid's editor and leaves it with Enter; the form takes
// the edit once the editor has closed (on return here).
inline void typeCell(grid::DataGrid* g, int r, const QString& title, const QString& text)
{
    QLineEdit* e = openEditor(g, r, title);
    QVERIFY(e);
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
    // The editor commits on a queued call, and the form takes the edit on another.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// The "..." of the cell's editor.
inline void clickEllipsis(grid::DataGrid* g, int r, const QString& title)
{
    QVERIFY(openEditor(g, r, title));
    auto* button = g->view()->viewport()->findChild<QToolButton*>(QStringLiteral("EllipsisButton"));
    QVERIFY(button);
    button->click();
    QCoreApplication::processEvents();
}

// The title of the current cell's column.
inline QString currentTitle(grid::DataGrid* g)
{
    return g->view()->model()->headerData(g->view()->currentIndex().column(), Qt::Horizontal).toString();
}

// The titles of the shown columns, in their order.
inline QStringList shownTitles(grid::DataGrid* g)
{
    QStringList out;
    for (const int c : g->visibleColumns())
        out << g->columns().at(c).title;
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
