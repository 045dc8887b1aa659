#pragma once
// The open cell editors of the grids that take typing. No action of a window reads a grid's rows
// while a cell of it is being typed over: before a button is pressed, a menu opens, a shortcut
// fires or a function key is pressed in the editor, the grids of that window commit their open
// editors and hand over what was typed (DataGrid::commitEdit); a press, shortcut or function key
// whose hand-over showed a refusal goes no further. One filter on the application watches for
// these while any such grid exists.
#include <QObject>
#include <QList>
#include <QPointer>

class QWidget;

namespace grid {

class DataGrid;

class OpenEditors : public QObject {
    Q_OBJECT
public:
    // Watches grid (once; a grid gone is forgotten).
    static void watch(DataGrid* grid);
    // Commits the editors of the watched grids inside window (null: every watched grid).
    static void commitIn(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OpenEditors(QObject* parent) : QObject(parent) {}
    static OpenEditors* instance();
    // The grid whose rows hold w (an editor or a widget in it); null when none.
    DataGrid* gridHolding(const QWidget* w) const;

    QList<QPointer<DataGrid>> m_grids;
};

} // namespace grid
