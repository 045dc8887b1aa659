#pragma once
// The pattern every master-data register follows: a docked list window with search by code,
// name and short name, a box that also shows stopped records, export and print preview of the
// grid, and a modal editor that adds when its code box is enabled and modifies when the opener
// has disabled it, proposes the next code and may stay open for the next record. Small
// registers of names keep grid and editor in one dialog with an inline panel.
#include "masterdata/RegisterCommon.h"
#include "platform/forms/FormKit.h"

#include <QDialog>
#include <QSqlRecord>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QCheckBox;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
namespace formkit {
class Rows;
}
namespace grid {
class DataGrid;
struct Column;
}

namespace masterdata {

// A service step on one record: may it be deleted, or delete it.
// The problem type of the outcome a save returns.
template <class Work>
using ProblemOf = decltype(std::declval<std::invoke_result_t<const Work&>>().problem);

using RecordStep = Outcome (*)(const QSqlDatabase& db, const QString& key);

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
    QString codeField;         // the grid column of the record's code
    QString deleteQuestion;
};

// The services behind a list window.
struct ListServices {
    SearchQuery (*search)(const QString& text, bool showStopped);
    RecordStep deletable;
    RecordStep remove;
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
    // The code on the grid row.
    QString codeAt(int row) const;
    // The open list window of objectName, if any.
    static RegisterList* findOpen(const QString& objectName);

    void add();
    void modify();
    void remove();
    void exportGrid();
    void print();

protected:
    RegisterList(const ListTexts& texts, const ListServices& services, const QList<grid::Column>& columns,
                 QWidget* parent);
    // Called by the subclass's constructor once it can open its editor.
    void start();

    // The editor, filled from row when modifying; true when it saved a record, also when it
    // then closed with Esc. The code to move to comes back in code.
    virtual bool openEditor(int row, QString& code) = 0;
    // openEditor with an editor of type Editor (one with fillForModify(code)).
    template <class Editor>
    bool editWith(int row, QString& code);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ListTexts m_texts;
    ListServices m_services;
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
    // The code of the last record this editor saved; empty when it saved none. With
    // "保存后继续添加" records may be saved although the editor ends with Esc.
    QString lastSaved() const { return m_lastSaved; }
    // Called by the opener in modify mode: code box disabled, "保存后继续添加" hidden, caption.
    void setModifying(const QString& caption);

protected:
    RegisterEditor(const QString& objectName, const QString& caption, const QString& listName, QWidget* parent);
    // Makes "保存后继续添加", "保存(F5)" and "退出(Esc)" and lays them out under boxes.
    void layOut(QLayout* boxes);
    // After the boxes exist: the stored "保存后继续添加", F5, the save wiring, the next code.
    void start();
    // Modify mode for the record of code a service has read (the name first); fill puts the rest
    // into the boxes. Nothing changes when the record is gone.
    void modifyFrom(const QString& code, const std::optional<QSqlRecord>& record, const QString& caption,
                    const std::function<void(const QSqlRecord&)>& fill);
    // An input of the services with the mode, the code and the old name filled in.
    template <class Input>
    Input entry() const
    {
        Input in;
        in.adding = adding();
        in.code = AdvEdit1->text();
        in.oldName = OldName;
        return in;
    }

    // Saves the entry; false when refused or failed (the entry stays).
    virtual bool save() = 0;
    virtual QString nextCode() const = 0;
    // Clears the entry for the next record (the code box gets the next code afterwards).
    virtual void clearForNext() = 0;
    // settleSave with the code box as the fallback.
    template <class Work>
    bool settle(const Work& work, std::initializer_list<std::pair<ProblemOf<Work>, QWidget*>> boxes);

private:
    void Button1Click();
    QString m_listName;
    QString m_lastSaved;
};

template <class Editor>
bool RegisterList::editWith(int row, QString& code)
{
    Editor editor(this);
    if (row >= 0)
        editor.fillForModify(codeAt(row));
    editor.exec();
    code = editor.lastSaved();
    return !code.isEmpty();
}

// The texts and keys of a register kept in one dialog.
struct PanelTexts {
    QString objectName;
    QString caption;
    QStringList tools;      // add, modify, delete
    QString nameCaption;    // before AdvEdit1
    void (*list)(db::RowSink& into, const QSqlDatabase& db) = nullptr; // the register's rows
    QString keyField;       // the grid column that names the record to delete
    QString deleteQuestion;
};

// A small register kept in one dialog: three tools over the grid and an inline panel, under
// it, that adds or modifies the record named in AdvEdit1. The panel hides as soon as the focus
// goes to another box of the window.
class PanelRegister : public QDialog {
    Q_OBJECT
public:
    grid::DataGrid* DBGridEh1;
    QPushButton* SpeedButton1; // add
    QPushButton* SpeedButton2; // modify
    QPushButton* SpeedButton3; // delete
    QPushButton* SpeedButton4; // "退出"
    QFrame* Panel1;            // the inline panel
    QLineEdit* AdvEdit1;       // the name
    QPushButton* Button1 = nullptr; // "保存"
    QPushButton* Button2 = nullptr; // "退出": hides the panel

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Button1Click();

    ~PanelRegister() override;

protected:
    PanelRegister(const PanelTexts& texts, const QList<grid::Column>& columns, RecordStep deletable, RecordStep remove,
                  QWidget* parent);
    // The panel's rows, for boxes under the name; then start() adds the buttons and lists.
    formkit::Rows& panelRows();
    void start();

    bool modifying() const { return m_modifying; }
    // The boxes other than the name, for adding and from the current row for modifying.
    virtual void clearForAdd() {}
    virtual void fillForModify() = 0;
    // Adds or modifies from the panel.
    virtual Outcome saveEntry() = 0;

private:
    void list();
    void (*m_list)(db::RowSink&, const QSqlDatabase&);
    QString m_keyField;
    QString m_deleteQuestion;
    RecordStep m_deletable;
    RecordStep m_remove;
    std::unique_ptr<formkit::Rows> m_rows;
    bool m_modifying = false;
};

// The end of settleSave: true when ok, else message under "系统信息" and the focus on focus.
bool settled(QWidget* window, bool ok, const QString& message, QWidget* focus);

// Runs a save (work returns an outcome with problem, message and ok()) through guardedSave:
// true when it went through without a problem; else the refusal under "系统信息", then the focus
// on the box listed for its problem or on fallback.
template <class Work>
bool settleSave(QWidget* window, const Work& work, QWidget* fallback,
                std::initializer_list<std::pair<ProblemOf<Work>, QWidget*>> boxes = {})
{
    std::invoke_result_t<const Work&> out;
    if (!formkit::guardedSave(window, [&] { out = work(); }))
        return false;
    QWidget* focus = fallback;
    for (const auto& [problem, box] : boxes)
        if (problem == out.problem) {
            focus = box;
            break;
        }
    return settled(window, out.ok(), out.message, focus);
}

template <class Work>
bool RegisterEditor::settle(const Work& work, std::initializer_list<std::pair<ProblemOf<Work>, QWidget*>> boxes)
{
    return settleSave(this, work, AdvEdit1, boxes);
}

// A deletion of the record key: deletable's refusal, else the question (default No), then remove
// (which checks again). True when the record was deleted.
bool askAndDelete(QWidget* parent, RecordStep deletable, const QString& question, RecordStep remove, const QString& key);

// The texts of deleting a category node.
struct CategoryDeleteTexts {
    QString question;    // asked first, default No
    QString hasChildren; // a node with children
    QString inUse;       // a node that records still name
};
// Deletes tree's current node of the category table: after the question, refused (under
// "信息提示") while the node has children or is the root rootCode, and (under "系统信息") while
// a record names the node (use); the rows go in one transaction, then the node.
// True when deleted.
bool deleteCategoryNode(QWidget* window, QTreeWidget* tree, const QString& table, const QString& rootCode,
                        CategoryUse use, const CategoryDeleteTexts& texts);

// Adds a child "新类型" of tree's current node to the category table and puts it into in-place
// editing, so the operator names it at once (the rename goes through renameOnEdit). An empty tree
// shows emptyTree, a failed insert failed (both under "信息提示", error icon). True when added.
bool addCategoryNode(QWidget* window, QTreeWidget* tree, const QString& table, const QString& emptyTree,
                     const QString& failed);
// Begins in-place editing of tree's current node, refused for the root rootCode.
void editCategoryNode(QTreeWidget* tree, const QString& rootCode);
// From now on an edit in place renames the node in the table; a failure shows failed under
// "信息提示"; edited runs after each rename.
void renameOnEdit(QWidget* window, QTreeWidget* tree, const QString& table, const QString& failed,
                  const std::function<void()>& edited = {});

// The opening-amount box: digits, one point with at most two decimals, one leading sign.
void amountKeys(QLineEdit* box);

} // namespace masterdata
