#pragma once
// What the list and report windows share: the toolbar "导出" / "打印" / "退出", Esc closing the
// window, the grids' pop-up items, export and print of a grid, and grid layouts kept in
// "Grid.ini" under the window's name. A toolbar button made with a key carries the hint that
// names it ("快捷键是：F2") and is clicked by it: the hint and the binding are one description.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QToolButton;
namespace grid {
class DataGrid;
}

namespace reportkit {

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    // objectName is the window's name (the "Grid.ini" section), caption its tab text.
    ReportWindow(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    // A toolbar button with its hint.
    QToolButton* tool(QWidget* parent, const QString& name, const QString& text, const QString& hint = {});
    // A toolbar button with its key: the hint "快捷键是：<key>" names it, and the key pressed
    // anywhere in the window (before the control that has the focus) clicks it while it is
    // enabled and on the page shown.
    QToolButton* tool(QWidget* parent, const QString& name, const QString& text, Qt::Key key);
    // The hint that names key ("快捷键是：F2", "快捷键是：Esc").
    static QString keyHint(Qt::Key key);
    // The button key clicks; null when none.
    QAbstractButton* keyButton(Qt::Key key) const;
    // "导出" (F2), "打印" (F3) and "退出" (Esc), which closes the window; the caller connects the
    // first two.
    struct Tools {
        QToolButton* exportButton;
        QToolButton* printButton;
        QToolButton* exitButton;
    };
    Tools standardTools(QWidget* parent, const QString& exportName, const QString& printName, const QString& exitName);
    // The same under the windows' usual names SpeedButton10, SpeedButton12 and SpeedButton13.
    void standardTools(QWidget* parent, QToolButton*& exportButton, QToolButton*& printButton, QToolButton*& exitButton);

    // Appends "导出" and "打印" to the grid's pop-up menu (after "设置显示列"), clicking the
    // given toolbar buttons.
    static void addExportPrint(grid::DataGrid* grid, QToolButton* exportButton, QToolButton* printButton,
                               const QString& exportText = QStringLiteral("导出"),
                               const QString& printText = QStringLiteral("打印"));

    // Export of a grid as the windows offer it: nothing when it shows no row, else the save
    // dialog, the .xlsx file and "导出完成！". The file written, empty when none.
    static QString exportGrid(grid::DataGrid* grid);
    // The print preview of a grid, fitted to the page width, with the title line and the page
    // footer "第N页/共M页     打印时间：…".
    static void printGrid(grid::DataGrid* grid, const QString& title);

    // The grids' layouts: restored from "Grid.ini" now, saved there when the window closes, in
    // one write for every grid kept. The section is the window's name unless one is given.
    void keepLayouts(const QList<grid::DataGrid*>& grids, const QString& section = {});

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window sees its keys before its controls (a list's F4 included).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Clicks the button of the key pressed; true when one took it.
    bool boundKey(const QKeyEvent* event);

private:
    void watchKeys(QObject* from);

    QList<QPair<QPointer<grid::DataGrid>, QString>> m_kept; // a grid and its section
    struct KeyBinding {
        Qt::Key key;
        QPointer<QAbstractButton> button;
    };
    QList<KeyBinding> m_keys;
};

} // namespace reportkit
