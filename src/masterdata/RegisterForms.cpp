/*
 * Runs the windows of the master-data registers: a list window over a grid, a modal editor, a
 * one-dialog register with an inline panel, category tree edits and a key filter for amount boxes.
 * The list hands a row to the editor or a code to the delete services, then searches again so that
 * the grid shows the result. The editor and the panel register are built in stages, and their
 * start() must come after the boxes exist because it wires and fills them. Database work goes
 * through the connection of DM(); services report refusals as Outcome values, and failures arrive
 * as exceptions.
 */
#include "masterdata/RegisterForms.h"

#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/admin/CategoryTreeEdit.h"
#include "core/ErrorHandler.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace formkit;

namespace masterdata {

RegisterList::RegisterList(const ListTexts& texts, const ListServices& services, const QList<grid::Column>& columns,
                           QWidget* parent)
    : QWidget(parent), m_texts(texts), m_services(services)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    const QStringList keys{QStringLiteral("(F2)"), QStringLiteral("(F3)"), QStringLiteral("(F4)"), QStringLiteral("(F5)"),
                           QStringLiteral("(F6)")};
    // Pointers to the members let the loop create the buttons in the order of texts.tools and
    // keys, so index 2 is delete in each of them. value(i) gives an empty text when the list is
    // shorter than five.
    QToolButton** tools[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4, &SpeedButton5};
    for (int i = 0; i < 5; ++i) {
        *tools[i] = toolButton(this, QStringLiteral("SpeedButton%1").arg(i + 1), texts.tools.value(i));
        if (texts.functionKeys)
            (*tools[i])->setToolTip(texts.tools.value(i) + keys[i]);
    }
    SpeedButton6 = toolButton(this, QStringLiteral("SpeedButton6"), kExit);
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), texts.stoppedCaption);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFilterRowVisible(true);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6}, {}));
    v->addLayout(row({label(this, QStringLiteral("Label1"), texts.searchCaption), AdvEdit1, CheckBox1, BitBtn1}, {}));
    v->addWidget(DBGridEh1, 1);
    if (texts.functionKeys) {
        StatusBar1 = label(this, QStringLiteral("StatusBar1"),
                           QStringLiteral("F2:%1  F3:%2  F4:%3  F5:%4  F6:%5  Esc:退出")
                               .arg(texts.tools.value(0), texts.tools.value(1), texts.tools.value(2), texts.tools.value(3),
                                    texts.tools.value(4)));
        v->addWidget(StatusBar1);
    }

    QMenu* menu = DBGridEh1->popupMenu();
    // The order must match texts.menu, since entries are paired by index. A shorter menu list
    // simply leaves out the last actions.
    const std::function<void()> actions[] = {[this] { add(); }, [this] { modify(); }, [this] { remove(); },
                                             [this] { exportGrid(); }, [this] { print(); }};
    for (int i = 0; i < texts.menu.size() && i < 5; ++i)
        menu->addAction(texts.menu[i], this, actions[i]);

    connect(SpeedButton1, &QToolButton::clicked, this, &RegisterList::add);
    connect(SpeedButton2, &QToolButton::clicked, this, &RegisterList::modify);
    connect(SpeedButton3, &QToolButton::clicked, this, &RegisterList::remove);
    connect(SpeedButton4, &QToolButton::clicked, this, &RegisterList::exportGrid);
    connect(SpeedButton5, &QToolButton::clicked, this, &RegisterList::print);
    connect(SpeedButton6, &QToolButton::clicked, this, &QWidget::close);
    // A lambda is used because clicked carries a bool, while search() takes the code to move to.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    enterClicks(AdvEdit1, BitBtn1);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &RegisterList::modify);
}

// The layout is read back under the object name, the same key closeEvent() saves it with. Renaming
// the window therefore drops its stored layout.
void RegisterList::start()
{
    search();
    DBGridEh1->restoreLayout(objectName());
}

void RegisterList::search(const QString& code)
{
    WaitCursor wait;
    fill(*DBGridEh1, DM()->ADOConnection1(), m_services.search(AdvEdit1->text(), CheckBox1->isChecked()));
    // Like a dataset just opened, the list stands on its first row unless code is found.
    const int row = code.isEmpty() ? -1 : rowOf(code);
    // When the search text or the stopped box filters out the wanted code, rowOf() gives -1 and
    // max turns that into row 0. An empty grid gets no current row at all.
    if (row >= 0 || DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(std::max(row, 0));
}

// Scans from the top and returns the first exact text match, so "42" does not find "00042".
int RegisterList::rowOf(const QString& code) const
{
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (codeAt(r) == code)
            return r;
    return -1;
}

QString RegisterList::codeAt(int row) const { return DBGridEh1->value(row, m_texts.codeField).toString(); }

RegisterList* RegisterList::findOpen(const QString& objectName)
{
    // The name is compared first, but other widgets may carry the same object name, so the cast
    // decides whether it really is a list window.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == objectName)
            if (auto* list = qobject_cast<RegisterList*>(w))
                return list;
    return nullptr;
}

void RegisterList::add()
{
    QString code;
    // Row -1 stands for adding. The search runs only when something was saved, so leaving the
    // editor without saving keeps the current row where it is.
    if (openEditor(-1, code))
        search(code);
}

void RegisterList::modify()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    QString code;
    if (openEditor(DBGridEh1->currentRow(), code))
        search(code);
}

void RegisterList::remove()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // askAndDelete() shows its own messages, so false needs no handling here. After a deletion the
    // search gets no code and the list goes to its first row.
    if (askAndDelete(this, m_services.deletable, m_texts.deleteQuestion, m_services.remove,
                     codeAt(DBGridEh1->currentRow())))
        search();
}

void RegisterList::exportGrid() { DBGridEh1->exportInteractive(); }

void RegisterList::print() { DBGridEh1->printPreview({m_texts.printTitle}); }

void RegisterList::keyPressEvent(QKeyEvent* event)
{
    // Only unmodified keys are taken; a combination such as Ctrl+F4 goes on to the base class.
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        // The key codes F2 to F6 are consecutive, so the difference from F2 is the index: F4 gives
        // 2, which is SpeedButton3. Going through click() makes the key behave like the button,
        // including doing nothing while the button is disabled.
        if (m_texts.functionKeys && event->key() >= Qt::Key_F2 && event->key() <= Qt::Key_F6) {
            QToolButton* tools[] = {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5};
            tools[event->key() - Qt::Key_F2]->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void RegisterList::closeEvent(QCloseEvent* event)
{
    try {
        DBGridEh1->saveLayout(objectName());
    } catch (const std::exception&) {
        // a layout that cannot be written is not worth keeping the window open
    }
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------------------------ editor

RegisterEditor::RegisterEditor(const QString& objectName, const QString& caption, const QString& listName, QWidget* parent)
    : QDialog(parent), m_listName(listName)
{
    // The object name is also the section under which start() reads and writes CheckBox3, so a new
    // name loses the operator's stored choice.
    setObjectName(objectName);
    setWindowTitle(caption);
}

// Creates CheckBox3 and Button1, which start() uses without a check, so it has to run before
// start().
void RegisterEditor::layOut(QLayout* boxes)
{
    CheckBox3 = check(this, QStringLiteral("CheckBox3"), QStringLiteral("保存后继续添加"));
    Button1 = button(this, QStringLiteral("Button1"), kSaveF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(boxes);
    v->addLayout(row({CheckBox3}, {Button1, Button2}));
}

// The mode is kept nowhere else: entry() passes this value on to the services. Disabling the code
// box for another reason would turn an add into a modify.
bool RegisterEditor::adding() const { return AdvEdit1->isEnabled(); }

void RegisterEditor::setModifying(const QString& caption)
{
    AdvEdit1->setEnabled(false);
    CheckBox3->hide();
    setWindowTitle(caption);
}

void RegisterEditor::start()
{
    // Set before the signal is connected, so restoring the choice does not write it back to the
    // file. Without a stored value the box starts checked.
    CheckBox3->setChecked(IniFile(apphome::sysSetupIni()).readBool(objectName(), QStringLiteral("CheckBox3"), true));
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        try {
            IniFile(apphome::sysSetupIni()).writeBool(objectName(), QStringLiteral("CheckBox3"), on);
        } catch (const std::exception& e) {
            // A choice that cannot be stored is only reported; the box keeps its new state and the
            // editor stays usable.
            msg::info(errorText(e), msg::kInfoCaption, this);
        }
    });
    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    connect(Button1, &QPushButton::clicked, this, &RegisterEditor::Button1Click);
    try {
        // This is only a proposal for adding; modifyFrom() later overwrites it with the code of
        // the record being modified.
        AdvEdit1->setText(nextCode());
    } catch (const db::DbError&) {
        // the code box stays empty
    }
}

void RegisterEditor::modifyFrom(const QString& code, const std::optional<QSqlRecord>& record, const QString& caption,
                                const std::function<void(const QSqlRecord&)>& fill)
{
    if (!record)
        return;
    AdvEdit1->setText(code);
    // The parameter fill hides the free function of the same name, so this call fills the editor's
    // boxes and not a grid.
    fill(*record);
    // Read by position, so the service's query must select the name as its first column. entry()
    // hands the value on as oldName.
    OldName = record->value(0).toString();
    setModifying(caption);
}

void RegisterEditor::Button1Click()
{
    if (!takeEdit(this))
        return;
    if (!save())
        return;
    // Taken now because the next code proposal replaces the text of the box further down.
    m_lastSaved = AdvEdit1->text().trimmed();
    // isVisibleTo() asks whether the box itself was hidden, whatever the state of the dialog.
    // setModifying() hides it, so a modify closes after saving even though the box may still be
    // checked.
    if (!CheckBox3->isVisibleTo(this) || !CheckBox3->isChecked()) {
        accept();
        return;
    }
    const QString saved = m_lastSaved;
    clearForNext();
    try {
        AdvEdit1->setText(nextCode());
    } catch (const db::DbError&) {
        // Without a proposal the box must not keep the code just saved, or the next record would
        // be entered under it.
        AdvEdit1->clear();
    }
    AdvEdit1->setFocus(Qt::OtherFocusReason);
    // The open list shows what was just saved, also when it was empty.
    if (RegisterList* list = RegisterList::findOpen(m_listName))
        list->search(saved);
}

// ------------------------------------------------------------------------------ panel register

PanelRegister::PanelRegister(const PanelTexts& texts, const QList<grid::Column>& columns, RecordStep deletable,
                             RecordStep remove, QWidget* parent)
    : QDialog(parent), m_list(texts.list), m_keyField(texts.keyField), m_deleteQuestion(texts.deleteQuestion),
      m_deletable(deletable), m_remove(remove)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), texts.tools.value(0));
    SpeedButton2 = button(this, QStringLiteral("SpeedButton2"), texts.tools.value(1));
    SpeedButton3 = button(this, QStringLiteral("SpeedButton3"), texts.tools.value(2));
    SpeedButton4 = exitButton(this, QStringLiteral("SpeedButton4"), kExit);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFilterRowVisible(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The name row is made first and the rows stay open for the subclass, which adds its boxes
    // through panelRows(). start() then closes the panel with the buttons.
    m_rows = std::make_unique<Rows>(Panel1);
    AdvEdit1 = m_rows->edit(QStringLiteral("AdvEdit1"), texts.nameCaption);
}

PanelRegister::~PanelRegister() = default;

Rows& PanelRegister::panelRows() { return *m_rows; }

void PanelRegister::start()
{
    Button1 = button(Panel1, QStringLiteral("Button1"), kSave);
    Button2 = button(Panel1, QStringLiteral("Button2"), kExit);
    // Appended as the last row, so boxes a subclass adds after start() would end up below the
    // buttons.
    m_rows->across(buttonRow({Button1, Button2}));
    Panel1->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3}, {SpeedButton4}));
    v->addWidget(DBGridEh1, 1);
    v->addWidget(Panel1);

    connect(SpeedButton1, &QPushButton::clicked, this, &PanelRegister::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &PanelRegister::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &PanelRegister::SpeedButton3Click);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &PanelRegister::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &PanelRegister::Button1Click);
    // Leaving the panel only hides it. The entry needs no reset, because both tools that open the
    // panel set up the boxes again.
    connect(Button2, &QPushButton::clicked, Panel1, &QWidget::hide);
    // The watch reads no member: focus moves while the window is being destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [panel = QPointer<QWidget>(Panel1), self = static_cast<QWidget*>(this)](QWidget*, QWidget* now) {
        // now is null when the application loses the focus, and it lies in another window when a
        // message box opens; the panel stays in both cases. It hides only when the focus goes to a
        // widget of this window outside the panel, such as the grid. The guarded pointer covers
        // the time after the panel is destroyed.
        if (panel && panel->isVisible() && now && now->window() == self && !panel->isAncestorOf(now))
            panel->hide();
    });
    list();
}

void PanelRegister::list()
{
    WaitCursor wait;
    m_list(*DBGridEh1, DM()->ADOConnection1());
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void PanelRegister::SpeedButton1Click()
{
    // The flag outlives this click: saveEntry() can ask modifying() later to tell an add from a
    // modify, so each opening tool has to set it.
    m_modifying = false;
    AdvEdit1->clear();
    clearForAdd();
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void PanelRegister::SpeedButton2Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    m_modifying = true;
    fillForModify();
    // Needed even if the panel was open: a tool that takes the focus when clicked makes the focus
    // watch hide the panel before this handler runs.
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void PanelRegister::SpeedButton3Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // The key comes from the grid's current row, not from AdvEdit1, which may still hold an
    // earlier entry.
    if (askAndDelete(this, m_deletable, m_deleteQuestion, m_remove, DBGridEh1->currentValue(m_keyField).toString()))
        list();
}

void PanelRegister::Button1Click()
{
    if (!takeEdit(this))
        return;
    // No boxes are listed by problem, so each refusal puts the focus on the name. The panel stays
    // open with the entry, since the lines below are not reached.
    if (!settleSave(this, [this] { return saveEntry(); }, AdvEdit1))
        return;
    list();
    Panel1->hide();
}

// The part of settleSave() that does not depend on the outcome type. The message comes before
// setFocus() because the focus should land on the box after the message has been closed.
bool settled(QWidget* window, bool ok, const QString& message, QWidget* focus)
{
    if (ok)
        return true;
    msg::info(message, msg::kInfoCaption, window);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

bool deleteCategoryNode(QWidget* window, QTreeWidget* tree, const QString& table, const QString& rootCode,
                        CategoryUse use, const CategoryDeleteTexts& texts)
{
    QTreeWidgetItem* node = tree->currentItem();
    if (!node || !msg::ask(texts.question, msg::kQuestionCaption, window))
        return false;
    const QString caption = QStringLiteral("信息提示");
    const categorytree::TTree_NodeDate d = categorytree::nodeData(node);
    // Checked before the root, so a root that still has children is refused with the hasChildren
    // text and only a childless one reaches the next check.
    if (node->childCount() > 0) {
        msg::info(texts.hasChildren, caption, window);
        return false;
    }
    if (d.Child_Num == rootCode) {
        msg::info(QStringLiteral("该类型不能删除!"), caption, window);
        return false;
    }
    const QSqlDatabase db = DM()->ADOConnection1();
    // Looks for records that name this node's code in the one column that belongs to use; the
    // refusal comes before anything is written.
    if (categoryInUse(db, use, d.Child_Num)) {
        msg::info(texts.inUse, msg::kInfoCaption, window);
        return false;
    }
    if (!guardedSave(window, [&] {
            // Both deletions share one transaction. If either throws, commit() is not reached and
            // the item stays in the tree.
            db::Transaction t(db);
            categorytree::DeleteCategory(db, table, node);
            categorytree::DeleteCategoryRow(db, table, d.ID);
            t.commit();
        }))
        return false;
    // Deleting the item also takes it out of the tree. It has to wait until the commit, because
    // DeleteCategory() works with the item and the tree should keep matching the table after a
    // failure.
    delete node;
    return true;
}

bool addCategoryNode(QWidget* window, QTreeWidget* tree, const QString& table, const QString& emptyTree,
                     const QString& failed)
{
    const QString caption = QStringLiteral("信息提示");
    if (tree->topLevelItemCount() == 0) {
        msg::show({caption, emptyTree, QMessageBox::Critical}, window);
        return false;
    }
    QTreeWidgetItem* parent = tree->currentItem();
    if (!parent)
        return false;
    QTreeWidgetItem* node = nullptr;
    {
        // Inserting the item and changing its flags would raise itemChanged, which renameOnEdit()
        // answers with a rename in the table. The block ends with this scope, so the selection
        // change and the operator's edit below are signalled normally.
        const QSignalBlocker quiet(tree);
        if (!categorytree::AddChildCategory(DM()->ADOConnection1(), table, categorytree::nodeData(parent).Child_Num, node,
                                            tree, parent)) {
            msg::show({caption, failed, QMessageBox::Critical}, window);
            return false;
        }
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    // Editing starts only now, with the item editable and signals on again, so that the typed name
    // reaches renameOnEdit().
    tree->setCurrentItem(node);
    tree->editItem(node, 0);
    return true;
}

void editCategoryNode(QTreeWidget* tree, const QString& rootCode)
{
    QTreeWidgetItem* node = tree->currentItem();
    if (!node || categorytree::nodeData(node).Child_Num == rootCode)
        return;
    {
        // Setting the flag counts as an item change too; unblocked, it would trigger a rename
        // before the operator has typed anything.
        const QSignalBlocker quiet(tree);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    tree->editItem(node, 0);
}

void renameOnEdit(QWidget* window, QTreeWidget* tree, const QString& table, const QString& failed,
                  const std::function<void()>& edited)
{
    // itemChanged reports any change to an item, not just a finished edit, so code that alters
    // items must block the tree's signals first. With window as the context object, the connection
    // ends when the window is destroyed.
    QObject::connect(tree, &QTreeWidget::itemChanged, window, [=](QTreeWidgetItem* node, int) {
        if (!categorytree::RenameCategory(DM()->ADOConnection1(), node, tree, node->text(0), table))
            msg::show({QStringLiteral("信息提示"), failed, QMessageBox::Critical}, window);
        // Runs after a failed rename as well; an empty function is skipped.
        if (edited)
            edited();
    });
}

bool askAndDelete(QWidget* parent, RecordStep deletable, const QString& question, RecordStep remove, const QString& key)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    try {
        // The question is asked only about a record that may be deleted. remove() can still refuse
        // afterwards, since the record may have come into use while the question was open; both
        // refusals then share the message below.
        Outcome out = deletable(db, key);
        if (out.ok() && !msg::ask(question, msg::kQuestionCaption, parent))
            return false;
        if (out.ok())
            out = remove(db, key);
        if (!out.ok()) {
            // A refusal without a text ends silently, but still returns false so that the caller
            // does not reload its list.
            if (!out.message.isEmpty())
                msg::info(out.message, msg::kInfoCaption, parent);
            return false;
        }
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------ amount box

namespace {

// Filters typed characters one at a time by judging the text they would produce, so the box never
// has to correct itself after a key.
class AmountKeys : public QObject {
public:
    explicit AmountKeys(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An amount left empty becomes 0.00. The event still goes on, so the box finishes its own
        // handling of the focus loss.
        if (event->type() == QEvent::FocusOut && m_box->text().isEmpty())
            m_box->setText(QStringLiteral("0.00"));
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.size() != 1 || !typed[0].isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false; // editing and moving keys, Enter, Backspace
        // Returning true stops the key before the box sees it, hence the negation.
        return !accepts(typed[0]);
    }

private:
    bool accepts(QChar c) const
    {
        // Typing replaces the selection: judge the text without it, the caret at its start.
        QString text = m_box->text();
        // With "2.5" selected in "12.50", the text judged is "10" with the caret at 1. The old
        // point is gone, so a new one is accepted and gives "1.0".
        int caret = m_box->cursorPosition();
        if (m_box->hasSelectedText()) {
            caret = m_box->selectionStart();
            text.remove(caret, m_box->selectedText().size());
        }
        const bool hasSign = text.startsWith(u'-') || text.startsWith(u'+');
        const int point = text.indexOf(u'.');
        if (c == u'+' || c == u'-')
            return caret == 0 && !hasSign;
        // What stands right of the caret becomes the decimals: in "1234" a point at caret 2 gives
        // "12.34", while at caret 1 it would leave three and is refused. It may not go in front of
        // a sign either.
        if (c == u'.')
            return point < 0 && !(caret == 0 && hasSign) && text.size() - caret <= 2;
        if (c.isDigit()) {
            if (caret == 0 && hasSign)
                return false;
            // In "12.5" one decimal exists, so another digit fits; in "12.50" a digit is refused
            // after the point but accepted up to it, where it extends the whole number.
            return point < 0 || caret <= point || text.size() - point - 1 < 2;
        }
        return false;
    }

    QLineEdit* m_box;
};

} // namespace

// Nothing keeps the pointer because the box is the filter's parent and deletes it along with
// itself. Call this once per box, since each call installs another filter.
void amountKeys(QLineEdit* box) { new AmountKeys(box); }

} // namespace masterdata
