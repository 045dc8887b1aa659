#pragma once
// The pattern every master-data register follows: a docked list window with search by code,
// name and short name, a box that also shows stopped records, export and print preview of the
// grid, and a modal editor that adds when its code box is enabled and modifies when the opener
// has disabled it, proposes the next code and may stay open for the next record.
#include "masterdata/RegisterCommon.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
struct Column;
}

namespace masterdata {

// The texts and keys that tell one register's list window from another's.
struct ListTexts {
    QString objectName;     // tab name and "Grid.ini" section
    QString caption;
    QString searchCaption;  // before the search box
    QString stoppedCaption; // "显示禁用…"
    QStringList tools;      // add, modify, delete, export, print
    QStringList menu;       // the same in the grid's pop-up menu
    QString printTitle;
    bool functionKeys = false; // F2 to F6 run the tools; the status bar lists the keys
};

class RegisterList : public QWidget {
    Q_OBJECT
public:
    QLineEdit* AdvEdit1;   // search text; Enter searches
    QCheckBox* CheckBox1;  // also the stopped records; a click searches
    QPushButton* BitBtn1;  // "查询"
    grid::DataGrid* DBGridEh1;
    QToolButton* SpeedButton1; // add
    QToolButton* SpeedButton2; // modify
    QToolButton* SpeedButton3; // delete
    QToolButton* SpeedButton4; // export
    QToolButton* SpeedButton5; // print
    QToolButton* SpeedButton6; // exit
    QLabel* StatusBar1 = nullptr;

    // Runs the search and keeps the current row on the record of code when it is listed.
    void search(const QString& code = {});
    // The grid row of code, or -1.
    int rowOf(const QString& code) const;
    // The open list window of objectName, if any.
    static RegisterList* findOpen(const QString& objectName);

    void add();
    void modify();
    void remove();
    void exportGrid();
    void print();

protected:
    RegisterList(const ListTexts& texts, const QList<grid::Column>& columns, QWidget* parent);
    // Called by the subclass's constructor once it can answer the virtuals below.
    void start();

    virtual SearchQuery query(const QString& text, bool showStopped) const = 0;
    virtual QString codeField() const = 0;
    // The editor, filled from row when modifying; true when it closed with OK. The code
    // to move to comes back in code.
    virtual bool openEditor(int row, QString& code) = 0;
    // The deletion of the current row: the refusal, or asks and deletes. True when deleted.
    virtual bool removeRow(int row) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ListTexts m_texts;
};

// The modal editor of a register. Subclasses make the boxes; the base keeps
// "保存后继续添加" (CheckBox3) in "SysSetup.ini" under the editor's object name.
class RegisterEditor : public QDialog {
    Q_OBJECT
public:
    QLineEdit* AdvEdit1 = nullptr;   // the code: enabled adds, disabled modifies
    QCheckBox* CheckBox3 = nullptr;  // "保存后继续添加"
    QPushButton* Button1 = nullptr;  // "保存(F5)"
    QPushButton* Button2 = nullptr;  // "退出(Esc)"
    QString OldName;                 // modify: the name as stored before editing

    bool adding() const;
    // Called by the opener in modify mode: code box disabled, "保存后继续添加" hidden, caption.
    void setModifying(const QString& caption);

protected:
    RegisterEditor(const QString& objectName, const QString& caption, const QString& listName, QWidget* parent);
    // After the boxes exist: the stored "保存后继续添加", F5, the save wiring, the next code.
    void start();

    // Saves the entry; false when refused or failed (the entry stays).
    virtual bool save() = 0;
    virtual QString nextCode() const = 0;
    // Clears the entry for the next record (the code box gets the next code afterwards).
    virtual void clearForNext() = 0;
    // A refusal: the message, then the focus on box.
    void refuse(const Outcome& outcome, QWidget* box);

private:
    void Button1Click();
    QString m_listName;
};

// A deletion: check's refusal, else the question (default No), then remove (which checks again).
// True when the record was deleted.
bool askAndDelete(QWidget* parent, const std::function<Outcome()>& check, const QString& question,
                  const std::function<Outcome()>& remove);

// The opening-amount box: digits, one point with at most two decimals, one leading sign.
void amountKeys(QLineEdit* box);

} // namespace masterdata
