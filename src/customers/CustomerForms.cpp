/*
 * Builds the customer windows: the editor dialog with its vehicle grid, the count-card top-up
 * dialog and the customer list with its type tree; it also registers form factories by name. The
 * list opens the two dialogs for the current customer or a new one and then reads again what may
 * have changed, with openList as the one path that fills it. The editor gathers its boxes into one
 * input record for saveCustomer, and a refusal is tied back to the box concerned. An open vehicle
 * cell passes Delete on to the grid, where the dialog's event filter acts on it. The editor's
 * vehicle helpers count rows from 1, the grid widget from 0.
 */
#include "customers/CustomerForms.h"

#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "core/TreeList.h"
#include "core/Rights.h"
#include "core/admin/CategoryTreeEdit.h"
#include "customers/ChoiceListPanel.h"
#include "customers/CountCardForms.h"
#include "customers/CountCardService.h"
#include "customers/CustomerImportForm.h"
#include "customers/CustomerRegistration.h"
#include "customers/CustomerService.h"
#include "customers/PointsForms.h"
#include "customers/RemindForms.h"
#include "customers/SmsForms.h"
#include "masterdata/EmployeeForms.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/RegisterForms.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/grid/DateColumns.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace formkit;
using namespace customers;

namespace {

// The ini section shared by writeKind and TF_Set_Customer::add. Both must use the same section and
// key, or a new customer stops opening with the kind chosen last.
const QString kEditorSection = QStringLiteral("F_Set_CustomerAdd");
// The code of the root node of the type tree. takeType refuses it as a customer's type, renameType
// leaves it alone and deleteType passes it on as the root.
const QString kRootType = QStringLiteral("00000001");
// Ties three places together: the header labels, the fields fillForModify copies per vehicle and
// the pointer array in save(). Raising it without extending that array would make save() read past
// its end.
constexpr int kVehicleColumns = 11;
constexpr int kStartRows = 9; // vehicle rows shown at first (under the header)

// Stores true for a parts customer and false for a repair customer. A failed write is shown to the
// operator and goes no further, so the click handlers still switch the dialog.
void writeKind(bool parts, QWidget* parent)
{
    try {
        IniFile(apphome::sysSetupIni()).writeBool(kEditorSection, QStringLiteral("RadioButton1"), parts);
    } catch (const std::exception& e) {
        msg::info(errorText(e), msg::kInfoCaption, parent);
    }
}

// The target is emptied before the source is checked, so a null source leaves an empty tree, not
// the old one.
void copyTreeItems(const QTreeWidget* from, QTreeWidget* to)
{
    to->clear();
    if (!from)
        return;
    // clone() copies a node with its whole subtree. The two trees then own separate items, and
    // closing one window does not take nodes from the other.
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        to->addTopLevelItem(from->topLevelItem(i)->clone());
    // Expansion belongs to the view and not to the item, so copied nodes arrive collapsed and the
    // first root has to be opened again.
    if (to->topLevelItemCount() > 0)
        to->topLevelItem(0)->setExpanded(true);
}

// Finds the tree by its object name among the widgets of the whole application, without a link to
// the window that owns it. The result is null when no such tree exists; addTyped then loads from
// the database and closeEvent skips its copy.
QTreeWidget* mainTypeTree()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("RzTreeView2"))
            if (auto* t = qobject_cast<QTreeWidget*>(w))
                return t;
    return nullptr;
}

// A cell that was never written has no item at all, so a null item reads as empty text.
QString cellText(const QTableWidget* t, int row, int column)
{
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

// The plate box: the first key typed goes after the default plate text instead of replacing it.
class PlateEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // With the default plate "AB" fully selected, a plain line edit would replace it with the
    // first key. Here the selection is dropped and the cursor goes to the end, so typing 1 gives
    // "AB1".
    void keyPressEvent(QKeyEvent* e) override
    {
        // The text must be selected as a whole, as it is when the cell has just opened. A partly
        // selected text is replaced in the usual way, and keys without a printable character, such
        // as the arrows, leave the selection alone.
        if (m_first && !e->text().isEmpty() && e->text().at(0).isPrint() && selectedText() == text()) {
            deselect();
            end(false);
        }
        // Cleared by any first key, also by an arrow. Selecting the whole plate later and typing
        // therefore replaces it.
        m_first = false;
        QLineEdit::keyPressEvent(e);
    }

private:
    bool m_first = true;
};

// The keypad flag is ignored, so Delete and the arrows on the numeric pad count as plain. Shift,
// Ctrl or Alt make a key not plain, which leaves Shift+Delete to the editor.
bool plainKey(const QKeyEvent* k) { return !(k->modifiers() & ~Qt::KeypadModifier); }

// The cells of the vehicle grid: Delete is the grid's key, with a cell's editor open too (it
// clears a date cell or deletes the row), so the editor hands it on instead of deleting a
// character.
class VehicleCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The order matters: deleting() runs while the editor is still open, then the key goes to the
    // grid, which may remove the row under it. Returning true keeps the line edit from deleting a
    // character as well.
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Delete && plainKey(k)) {
                deleting(static_cast<QWidget*>(editor));
                toGrid(k);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

protected:
    // Before the grid takes Delete.
    virtual void deleting(QWidget*) {}
    // A key the editor leaves to the grid, as a key a text cell's editor does not take.
    void toGrid(QKeyEvent* k) const
    {
        // The grid is found as the delegate's parent, so a delegate must be created with the grid
        // as its parent or the key is dropped. sendEvent delivers at once and passes through the
        // dialog's event filter on the grid, which leads to vehicleKey.
        if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
            QCoreApplication::sendEvent(view, k);
    }
};

// A new PlateEdit is made for each opening of a cell, so its first-key rule starts afresh every
// time.
class PlateDelegate : public VehicleCellDelegate {
public:
    using VehicleCellDelegate::VehicleCellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new PlateEdit(parent);
        e->setFrame(false);
        return e;
    }
};

// Date cells of the vehicle grid: a date picker, showing today in an empty cell. The cell takes
// a date the operator typed or picked in it (today's too); passed through with Enter, Tab, a
// click or an arrow, it keeps what it held, an empty date staying empty: in an empty cell not
// yet typed into, the arrows up and down, the page keys and the mouse wheel move as in a text
// cell instead of stepping the date shown. Delete closes the editor unwritten and the grid clears
// the cell.
class VehicleDateDelegate : public VehicleCellDelegate {
public:
    using VehicleCellDelegate::VehicleCellDelegate;
    // Works in three steps: the wheel over an untouched empty cell goes to the grid, keys are
    // sorted into leaving, moving and changing the date, and on leaving the typed date is checked.
    // What remains goes to the base class, which handles Delete and then the usual commit and
    // close.
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        // The wheel over an empty cell not yet typed into scrolls the grid, as over a text cell.
        if (event->type() == QEvent::Wheel && untouchedEmpty(editor)) {
            // Returning true keeps the date editor from stepping, and the ignored event then
            // travels on to the parent widget, which scrolls.
            event->ignore();
            return true;
        }
        bool leaving = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab: leaving = true; break;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // An untouched empty cell gives the key to the grid and so moves the cursor. In a
                // cell that holds a date, or with a modifier held, the case falls through and the
                // key counts as a change of the date.
                if (plainKey(k) && untouchedEmpty(editor)) {
                    toGrid(k);
                    return true;
                }
                [[fallthrough]];
            default:
                // The mark is set before the editor handles the key. Typing today's date into an
                // empty cell is thus recorded, although the shown date does not change.
                if (changesDate(k))
                    editor->setProperty(kTouched, true);
                break;
            }
        }
        if (leaving) {
            // A date that does not exist is refused and the cell stays open, as a box does.
            auto* box = qobject_cast<widgets::DateEdit*>(editor);
            // Opening the calendar popup or switching to another window also takes the focus, but
            // the operator is not leaving the cell, so no check is made then. The leaving keys
            // carry no focus reason and get a neutral one, so for them the check does run.
            const auto reason = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
            if (box && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !box->takeTyped())
                return true;
        }
        return VehicleCellDelegate::eventFilter(editor, event);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new widgets::DateEdit(parent);
        // Has to come before calendarWidget() below, which returns null while the calendar popup
        // is off.
        e->setCalendarPopup(true);
        e->setFrame(false);
        // A day picked in the calendar is taken, also the one already shown.
        const auto picked = [e] { e->setProperty(kTouched, true); };
        // Both signals are needed: clicked reports a mouse click on a day, activated also a day
        // confirmed with Enter. With the editor as context, the connections end together with it.
        connect(e->calendarWidget(), &QCalendarWidget::clicked, e, picked);
        connect(e->calendarWidget(), &QCalendarWidget::activated, e, picked);
        return e;
    }
    // Prepares the editor for setModelData. For an empty cell it shows today, remembers today as
    // the shown date and marks the cell as empty and untouched; leaving it then finds nothing to
    // write. Text that cannot be parsed as a date is treated like an empty cell.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* e = static_cast<QDateEdit*>(editor);
        const QDate stored = datetext::parse(index.data().toString()).date();
        e->setDate(stored.isValid() ? stored : QDate::currentDate());
        e->setProperty(kShown, e->date());
        e->setProperty(kEmpty, !stored.isValid());
        e->setProperty(kTouched, false);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* e = static_cast<QDateEdit*>(editor);
        // Two tests, since either alone misses a case. The touched mark catches the shown date
        // typed or picked again; the comparison catches a date changed without a marked key, such
        // as by the wheel over a filled cell. If neither holds, the cell keeps its old text
        // exactly, even in another date format.
        if (e->property(kTouched).toBool() || e->date() != e->property(kShown).toDate())
            model->setData(index, e->date().toString(QStringLiteral("yyyy-MM-dd")));
    }

protected:
    // closeEditor without commitData before it: the view drops the editor and setModelData is not
    // called. The Delete sent to the grid next then clears the cell with no late write from the
    // editor.
    void deleting(QWidget* editor) override { Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint); }

private:
    // These are names of dynamic properties set on the editor widget. The delegate serves a whole
    // column and its create and set methods are const, so the state of one edit lives on the
    // editor and ends with it.
    static constexpr const char* kTouched = "touched"; // a date typed or picked, the one shown too
    static constexpr const char* kShown = "shown";     // the date the editor opened on
    static constexpr const char* kEmpty = "empty";     // the cell held no date when it opened
    static bool untouchedEmpty(const QObject* editor)
    {
        return editor->property(kEmpty).toBool() && !editor->property(kTouched).toBool();
    }
    // A key that types into the date or steps it (digits, separators, the arrows up and down); a
    // stray letter or space touches nothing.
    static bool changesDate(const QKeyEvent* k)
    {
        // The keys that step the date come first because they carry no text. The others count when
        // they yield a single character that the date box accepts as typing.
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return k->text().size() == 1 && widgets::DateTyping::typesInto(k->text().at(0), false);
        }
    }
};

// The mileage cell: digits and one decimal point.
class VehicleNumberDelegate : public VehicleCellDelegate {
public:
    using VehicleCellDelegate::VehicleCellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // Up to 12 digits, then optionally a point and up to 3 decimals: 12345.678 can be typed,
        // while the fourth decimal of 1.2345 and a minus sign are refused as they are typed. An
        // empty cell is accepted.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,3})?")), e));
        return e;
    }
};

// fillForModify uses 3 places for the discounts and 2 for points and opening balance. The discount
// and points boxes start as 1.000 and 0.00, so a loaded customer looks like a new one.
QString moneyText(const QVariant& v, int places) { return money::Money::fromVariant(v).toString(places); }

} // namespace

// ------------------------------------------------------------------------------ editor

TF_Set_CustomerAdd::TF_Set_CustomerAdd(QWidget* parent)
    : RegisterEditor(kEditorSection, QStringLiteral("添加客户"), QStringLiteral("F_Set_Customer"), parent)
{
    // The boxes in two columns (the contact on the left, money and points on the right), the
    // remark across both under them: a parts customer's dialog stays low.
    auto* boxes = new QGridLayout;
    // The grid has seven columns: caption, box and button in 0 to 2 for the left half and in 4 to
    // 6 for the right, with column 3 as the gap. The box columns 1 and 5 take the spare width.
    boxes->setColumnMinimumWidth(3, 16);
    boxes->setColumnStretch(1, 1);
    boxes->setColumnStretch(5, 1);
    int rowOf[2] = {0, 0};
    // Puts a caption and a box on the next free row of one half. For the right half c is 4, so the
    // caption goes to column 4 and the box to 5; without a button the box also covers column 6,
    // which keeps the right edges in line.
    const auto add = [&](int column, const QString& caption, QWidget* box, QWidget* after = nullptr) {
        const int r = rowOf[column]++, c = column * 4;
        boxes->addWidget(new QLabel(caption, this), r, c);
        boxes->addWidget(box, r, c + 1, 1, after ? 1 : 2);
        if (after)
            boxes->addWidget(after, r, c + 2);
    };
    const auto edit = [&](int column, const char* name, const QString& caption) {
        QLineEdit* e = formkit::edit(this, QString::fromLatin1(name));
        add(column, caption, e);
        return e;
    };
    AdvEdit1 = edit(0, "AdvEdit1", QStringLiteral("客户编号："));
    AdvEdit2 = edit(0, "AdvEdit2", QStringLiteral("客户名称："));
    AdvEditBtn1 = formkit::edit(this, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1Button = toolButton(this, QStringLiteral("AdvEditBtn1Button"), QStringLiteral(">"));
    add(0, QStringLiteral("客户类型："), AdvEditBtn1, AdvEditBtn1Button);
    AdvEdit3 = edit(0, "AdvEdit3", QStringLiteral("联系人："));
    AdvEdit4 = edit(0, "AdvEdit4", QStringLiteral("联系电话："));
    AdvEdit5 = edit(0, "AdvEdit5", QStringLiteral("联系地址："));
    AdvEdit6 = edit(1, "AdvEdit6", QStringLiteral("期初建账："));
    AdvEdit8 = formkit::edit(this, QStringLiteral("AdvEdit8"));
    AdvEdit9 = formkit::edit(this, QStringLiteral("AdvEdit9"));
    for (QLineEdit* e : {AdvEdit8, AdvEdit9}) {
        // The validator admits any number of up to two digits, so 45 can be typed as a month.
        // Whether month and day form a birthday is decided on saving, where BadBirthday leads back
        // to the month box.
        e->setValidator(new QIntValidator(0, 99, e));
        e->setMaxLength(2);
        e->setMaximumWidth(48);
        e->setText(QStringLiteral("0"));
    }
    auto* birthday = new QWidget(this);
    AdvEdit8->setParent(birthday);
    AdvEdit9->setParent(birthday);
    auto* bl = row({AdvEdit8, label(birthday, QStringLiteral("Label8"), QStringLiteral("月")), AdvEdit9,
                    label(birthday, QStringLiteral("Label9"), QStringLiteral("日"))},
                   {});
    bl->setContentsMargins(0, 0, 0, 0);
    birthday->setLayout(bl);
    add(1, QStringLiteral("客户生日："), birthday);
    AdvEdit10 = edit(1, "AdvEdit10", QStringLiteral("配件折扣："));
    AdvEdit11 = edit(1, "AdvEdit11", QStringLiteral("维修折扣："));
    for (QLineEdit* e : {AdvEdit10, AdvEdit11}) {
        auto* v = new QDoubleValidator(0, 999, 3, e);
        // Standard notation refuses input such as 1e2. The C locale makes the point the decimal
        // sign whatever the system's regional settings are, in line with the texts "1.000" and
        // "0.00" set in code.
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale::c());
        e->setValidator(v);
        e->setText(QStringLiteral("1.000"));
    }
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("…"));
    SpeedButton4->setToolTip(QStringLiteral("编辑单位"));
    add(1, QStringLiteral("业务员："), AdvComboBox1, SpeedButton4);
    AdvEdit12 = formkit::edit(this, QStringLiteral("AdvEdit12"));
    {
        // Points may be negative here, unlike the discounts above.
        auto* v = new QDoubleValidator(-1e9, 1e9, 2, AdvEdit12);
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale::c());
        AdvEdit12->setValidator(v);
    }
    AdvEdit12->setText(QStringLiteral("0.00"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("编辑积分设置"));
    add(1, QStringLiteral("客户积分："), AdvEdit12, SpeedButton1);
    // The first row under the taller half. Both halves have six rows now, so the remark goes to
    // row 6, the kind buttons to row 7 and the vehicles to row 8; a box added to either half moves
    // them down by itself.
    const int below = std::max(rowOf[0], rowOf[1]);
    AdvEdit7 = formkit::edit(this, QStringLiteral("AdvEdit7"));
    boxes->addWidget(new QLabel(QStringLiteral("备    注："), this), below, 0);
    boxes->addWidget(AdvEdit7, below, 1, 1, 6);
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("是否禁用该客户"));
    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("默认客户"));
    RadioButton1 = new QRadioButton(QStringLiteral("配件销售客户"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("维修客户"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    boxes->addLayout(row({RadioButton1, RadioButton2, CheckBox1, CheckBox2}, {}), below + 1, 1, 1, 6);

    // The type panel, hidden until ">": it floats over the boxes under the type, so the dialog
    // keeps its size (and fits the screen) while it shows.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // A plain child widget paints no background of its own, so the boxes beneath would show
    // through the floating panel.
    Panel1->setAutoFillBackground(true);
    RzTreeView1 = categorytree::treeView(Panel1);
    SpeedButton2 = toolButton(Panel1, QStringLiteral("SpeedButton2"), kConfirm);
    SpeedButton3 = toolButton(Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("取消"));
    auto* pv = new QVBoxLayout(Panel1);
    pv->addWidget(RzTreeView1);
    pv->addLayout(buttonRow({SpeedButton2, SpeedButton3}));
    Panel1->hide();

    // The vehicles.
    GroupBox1 = new QGroupBox(QStringLiteral("客户车辆信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdvStringGrid1 = new QTableWidget(0, kVehicleColumns, GroupBox1);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels({QStringLiteral("车牌号码"), QStringLiteral("品牌车型"), QStringLiteral("发动机号"),
                                               QStringLiteral("车架号码"), QStringLiteral("生产年份"), QStringLiteral("里程(公里)"),
                                               QStringLiteral("保险到期"), QStringLiteral("年审到期"), QStringLiteral("司机姓名"),
                                               QStringLiteral("司机电话"), QStringLiteral("其它信息")});
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setMinimumHeight(200);
    // A cell opens its editor as soon as it is clicked or becomes current. Keys therefore mostly
    // reach an editor first, which is why the delegates hand Delete on and why vehicleKey has to
    // reckon with an open editor.
    AdvStringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    setVehicleRowCount(kStartRows);
    // The general delegate serves the text columns; a delegate set for a column takes precedence
    // over it. All of them get the grid as parent, which toGrid relies on.
    AdvStringGrid1->setItemDelegate(new VehicleCellDelegate(AdvStringGrid1));
    AdvStringGrid1->setItemDelegateForColumn(0, new PlateDelegate(AdvStringGrid1));
    // Production year, insurance and inspection dates. vehicleKey names the same three columns to
    // clear a cell instead of deleting the row, so both lists have to change together.
    for (int c : {4, 6, 7})
        AdvStringGrid1->setItemDelegateForColumn(c, new VehicleDateDelegate(AdvStringGrid1));
    AdvStringGrid1->setItemDelegateForColumn(5, new VehicleNumberDelegate(AdvStringGrid1));
    // Brings the grid's key presses to eventFilter and so to vehicleKey, both those typed on the
    // grid and those sent on by a delegate.
    AdvStringGrid1->installEventFilter(this);
    auto* gv = new QVBoxLayout(GroupBox1);
    gv->addWidget(label(GroupBox1, QStringLiteral("Label20"),
                        QStringLiteral("每个客户可以添加多个车辆信息。Delete键删除当前一行。")));
    gv->addWidget(AdvStringGrid1);
    boxes->addWidget(GroupBox1, below + 2, 0, 1, 7);
    layOut(boxes);

    AdvEdit6->setText(QStringLiteral("0"));
    masterdata::amountKeys(AdvEdit6);
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEditBtn1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit8, AdvEdit9,
                         AdvEdit10, AdvEdit11, AdvEdit12})
        enterMovesTo(e);
    enterMovesTo(AdvComboBox1, AdvEdit7);
    enterClicks(AdvEdit7, Button1);

    try {
        const QSqlDatabase db = DM()->ADOConnection1();
        // The blank entry at index 0 stands for no salesman, and fillForModify falls back on it.
        // If the database fails, the dialog still opens, at worst without names and without a
        // default plate.
        AdvComboBox1->addItem(QString());
        AdvComboBox1->addItems(masterdata::activeEmployeeNames(db));
        m_defaultPlate = defaultPlate(db);
    } catch (const db::DbError&) {
        // an empty list of salesmen
    }

    // clicked and not toggled: the handlers check their own button again in code, which emits
    // toggled on a change but no clicked, so neither handler sets off the other.
    connect(RadioButton1, &QRadioButton::clicked, this, &TF_Set_CustomerAdd::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TF_Set_CustomerAdd::RadioButton2Click);
    connect(AdvEditBtn1Button, &QToolButton::clicked, this, &TF_Set_CustomerAdd::openTypePanel);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Set_CustomerAdd::takeType);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        // The focus moves before the panel hides, as in takeType; otherwise Qt would choose the
        // next box when the focused tree disappears.
        AdvEditBtn1->setFocus(Qt::OtherFocusReason);
        Panel1->hide();
    });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_Set_CustomerAdd::takeType);
    enterClicks(RzTreeView1, SpeedButton2);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        TF_Set_PersonnelAdd editor(this);
        editor.CheckBox3->setChecked(false);
        editor.CheckBox3->hide();
        if (editor.exec() != QDialog::Accepted)
            return;
        // The new employee's name is taken from the closed editor's box and added to the list
        // directly, so the names are not read from the database again.
        const QString name = editor.AdvEdit2->text().trimmed();
        AdvComboBox1->addItem(name);
        AdvComboBox1->setCurrentIndex(AdvComboBox1->count() - 1);
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        // The points settings form is looked up by name, and if it is not registered the button
        // does nothing. The form gets this dialog as parent, but the unique_ptr deletes it when
        // the handler ends, so repeated clicks do not pile up hidden forms.
        if (const functions::FormFactory f = functions::Registry::instance().form(QStringLiteral("TF_jfsz"))) {
            std::unique_ptr<QWidget> w(f(this));
            if (auto* d = qobject_cast<QDialog*>(w.get()))
                d->exec();
        }
    });
    connect(AdvStringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row < 0)
            return;
        // Keeps a free row under the cursor. With 9 rows, entering index 8 makes 10 and entering
        // index 9 makes 11; moving in the rows above changes nothing. The second test keeps a grid
        // shorter than the starting size from growing here.
        if (row >= AdvStringGrid1->rowCount() - 1 && row >= kStartRows - 1)
            setVehicleRowCount(AdvStringGrid1->rowCount() + 1);
        // The default plate is written as soon as an empty plate cell becomes current, before a
        // key is pressed, so PlateEdit opens on it. The grid's row counts from 0 and
        // setVehicleCell's from 1, hence row + 1.
        if (column == 0 && cellText(AdvStringGrid1, row, 0).isEmpty() && !m_defaultPlate.isEmpty())
            setVehicleCell(row + 1, 0, m_defaultPlate);
    });
    // Matches the button checked above. It calls setKind and not the click handler, so building
    // the dialog does not overwrite the stored kind.
    setKind(true);
    start();
}

void TF_Set_CustomerAdd::setKind(bool parts)
{
    GroupBox1->setVisible(!parts);
    setMinimumWidth(parts ? 0 : 720);
    // The layout takes the group's change now: the dialog's least height follows it before the
    // dialog takes the height of its boxes (a least height left from the vehicles kept it tall).
    layout()->activate();
    adjustSize();
    // Centres the resized dialog in the part of the screen free of taskbars. With 1920 by 1040
    // available and a dialog of 800 by 600 the centres are (959, 519) and (399, 299), so it moves
    // to (560, 220).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Called from code as well as by the button, so it checks the button itself. Each call also stores
// the kind: opening a parts customer to modify makes parts the kind the next new customer starts
// with.
void TF_Set_CustomerAdd::RadioButton1Click()
{
    RadioButton1->setChecked(true);
    writeKind(true, this);
    setKind(true);
}

void TF_Set_CustomerAdd::RadioButton2Click()
{
    RadioButton2->setChecked(true);
    writeKind(false, this);
    setKind(false);
}

void TF_Set_CustomerAdd::copyTree(const QTreeWidget* from) { copyTreeItems(from, RzTreeView1); }

// Opens the editor on a repair customer already typed elsewhere. The kind is set first, which
// shows the vehicle grid, and the typed vehicle goes to its first row.
void TF_Set_CustomerAdd::addTyped(const customers::TypedRepairCustomer& typed)
{
    RadioButton2Click();
    // The tree of the main window is copied when there is one, which spares a query; otherwise the
    // types are read from the database.
    if (const QTreeWidget* master = mainTypeTree())
        copyTree(master);
    else
        DM()->LoadTree(RzTreeView1, categorytree::CategoryTable::Customer_Type);
    // Hidden, not cleared: the stored choice stays for the customer list.
    CheckBox3->hide();
    AdvEdit2->setText(typed.name);
    AdvEdit3->setText(typed.linkman);
    AdvEdit4->setText(typed.tel);
    setVehicleCell(1, 0, typed.plate.trimmed());
    setVehicleCell(1, 1, typed.model);
    setVehicleCell(1, 2, typed.engineNo);
    setVehicleCell(1, 3, typed.frameNo);
    // Column 5 is the mileage. Column 4, the production year, is skipped because nothing is filled
    // in for it here.
    setVehicleCell(1, 5, typed.mileage);
}

// Reads the boxes as they stand, not a stored result. clearForNext empties the name, contact and
// phone, so the values have to be fetched before it runs.
customers::SavedCustomer TF_Set_CustomerAdd::saved() const
{
    return {AdvEdit1->text().trimmed(), AdvEdit2->text(), AdvEdit3->text(), AdvEdit4->text()};
}

// The row header numbers the rows itself (1 up), also after a row is deleted.
void TF_Set_CustomerAdd::setVehicleRowCount(int rows) { AdvStringGrid1->setRowCount(rows); }

// The row counts from 1, so row 1 is the grid's row 0. Row 0 and columns outside the grid are
// ignored, and a row past the end enlarges the grid: row 12 in a grid of 9 gives 12 rows. An
// existing item keeps its object and gets new text; an empty cell gets a new item.
void TF_Set_CustomerAdd::setVehicleCell(int row, int column, const QString& text)
{
    if (row < 1 || column < 0 || column >= kVehicleColumns)
        return;
    if (row > AdvStringGrid1->rowCount())
        setVehicleRowCount(row);
    if (QTableWidgetItem* item = AdvStringGrid1->item(row - 1, column))
        item->setText(text);
    else
        AdvStringGrid1->setItem(row - 1, column, new QTableWidgetItem(text));
}

QString TF_Set_CustomerAdd::vehicleCell(int row, int column) const { return cellText(AdvStringGrid1, row - 1, column); }

int TF_Set_CustomerAdd::vehicleRows() const { return AdvStringGrid1->rowCount(); }

// Selects the type that matches the text in the box, then lays the panel over the dialog and gives
// the tree the focus, so Enter can confirm at once.
void TF_Set_CustomerAdd::openTypePanel()
{
    const QString text = AdvEditBtn1->text();
    QTreeWidgetItem* found = nullptr;
    if (!text.isEmpty()) {
        // Searches all levels for the exact name and takes the first hit, so with two types of the
        // same name the one found first is selected. Without a hit the tree's current node stays
        // as it was.
        const auto hits = RzTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty())
            found = hits.first();
    }
    if (found)
        RzTreeView1->setCurrentItem(found);
    else if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    // Under the type box, as wide as its row, as high as the dialog leaves room for.
    const QPoint at = AdvEditBtn1->mapTo(this, QPoint(0, AdvEditBtn1->height()));
    const int right = AdvEditBtn1Button->mapTo(this, QPoint(AdvEditBtn1Button->width(), 0)).x();
    // At most 260 high and 4 pixels clear of the dialog's lower edge, but not under 120. In a
    // dialog 300 high with the type box ending at 100 that is min(260, 196) = 196; with little
    // room left, the 120 wins.
    const int height = std::min(260, this->height() - at.y() - 4);
    Panel1->setGeometry(at.x(), at.y(), std::max(right - at.x(), 240), std::max(height, 120));
    // The vehicle group was created after the panel and so lies above it until the panel is
    // raised.
    Panel1->raise();
    Panel1->show();
    RzTreeView1->setFocus(Qt::OtherFocusReason);
}

// Reached from the confirm button, a double click and Enter in the tree. Without a current node,
// or on the root, it does nothing and the panel stays open for another choice.
void TF_Set_CustomerAdd::takeType()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node)
        return;
    const categorytree::TTree_NodeDate d = categorytree::nodeData(node);
    if (d.Child_Num == kRootType)
        return;
    // The name and the code are set together because save() sends both.
    AdvEditBtn1->setText(node->text(0));
    CustomerTypeCode = d.Child_Num;
    // The focus goes on to the box after the type before the tree that holds it hides.
    AdvEdit3->setFocus(Qt::TabFocusReason);
    Panel1->hide();
}

// The fields are read by position, so the numbers below depend on the column order of
// customerRecord. A column inserted there shifts every box after it.
void TF_Set_CustomerAdd::fillForModify(const QString& code)
{
    modifyFrom(code, customerRecord(DM()->ADOConnection1(), code), QStringLiteral("修改客户"), [this, &code](const QSqlRecord& q) {
                   AdvEdit2->setText(q.value(0).toString());
                   AdvEdit3->setText(q.value(1).toString());
                   AdvEdit4->setText(q.value(2).toString());
                   AdvEdit5->setText(q.value(3).toString());
                   AdvEdit7->setText(q.value(4).toString());
                   CustomerTypeCode = q.value(5).toString();
                   AdvEditBtn1->setText(q.value(6).toString());
                   AdvEdit10->setText(moneyText(q.value(7), 3));
                   AdvEdit11->setText(moneyText(q.value(8), 3));
                   AdvEdit12->setText(moneyText(q.value(9), 2));
                   // Points are locked for an existing customer, together with the settings button
                   // beside them. The opening balance further down is locked or not by what
                   // customerOpeningEditable finds.
                   AdvEdit12->setEnabled(false);
                   SpeedButton1->setEnabled(false);
                   // A salesman missing from the list of active employees gives -1 from findText;
                   // max turns that into 0, the blank entry.
                   AdvComboBox1->setCurrentIndex(std::max(0, AdvComboBox1->findText(q.value(10).toString())));
                   AdvEdit6->setText(moneyText(q.value(11), 2));
                   AdvEdit6->setEnabled(customerOpeningEditable(DM()->ADOConnection1(), code));
                   CheckBox1->setChecked(q.value(12).toBool());
                   CheckBox2->setChecked(q.value(13).toBool());
                   const QString birthday = q.value(14).toString();
                   // Month and day are cut from fixed places: "03-15" gives 3 and 15, and toInt
                   // drops the leading zero. A shorter text leaves the boxes at their starting 0.
                   if (birthday.size() >= 5) {
                       AdvEdit8->setText(QString::number(birthday.mid(0, 2).toInt()));
                       AdvEdit9->setText(QString::number(birthday.mid(3, 2).toInt()));
                   }
                   // Keeps the name as it was loaded; save() sends it as oldName beside the name
                   // now in the box.
                   OldCustomerName = q.value(0).toString();
                   // Any kind other than the repair kind is shown as a parts customer, and its
                   // vehicles are not read.
                   if (q.value(15).toString() != QString::fromUtf8(kRepairKind)) {
                       RadioButton1Click();
                       return;
                   }
                   RadioButton2Click();
                   // Counts the vehicles from 1 as setVehicleCell expects, and serves afterwards
                   // for the free row: 2 vehicles keep the 9 starting rows, 12 vehicles give
                   // max(12, 13) = 13.
                   int r = 0;
                   for (const QStringList& car : customerVehicles(DM()->ADOConnection1(), code)) {
                       ++r;
                       // value(c) yields an empty string past the end of the list, so a vehicle
                       // with fewer fields fills the remaining cells with blanks.
                       for (int c = 0; c < kVehicleColumns; ++c)
                           setVehicleCell(r, c, car.value(c));
                   }
                   // Every vehicle shows, with one free row under them.
                   setVehicleRowCount(std::max(AdvStringGrid1->rowCount(), r + 1));
               });
}

QString TF_Set_CustomerAdd::nextCode() const { return nextCustomerCode(DM()->ADOConnection1()); }

// Copies the boxes into one record, stops at the first number that cannot be read and hands the
// rest of the checking to saveCustomer. Nothing is written before the numbers have passed.
bool TF_Set_CustomerAdd::save()
{
    // An emptied opening balance counts as 0. The box is corrected too, so the operator sees what
    // is saved.
    if (AdvEdit6->text().trimmed().isEmpty())
        AdvEdit6->setText(QStringLiteral("0"));
    CustomerInput in;
    in.adding = adding();
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.oldName = OldCustomerName;
    in.linkman = AdvEdit3->text();
    in.tel = AdvEdit4->text();
    in.address = AdvEdit5->text();
    in.remark = AdvEdit7->text();
    in.typeCode = CustomerTypeCode;
    in.typeName = AdvEditBtn1->text();
    in.repair = RadioButton2->isChecked();
    in.birthMonth = AdvEdit8->text().toInt();
    in.birthDay = AdvEdit9->text().toInt();
    in.salesman = AdvComboBox1->currentText();
    in.stopped = CheckBox1->isChecked();
    in.isDefault = CheckBox2->isChecked();
    // Pairs each number box with its target field and message. The order of the entries is the
    // order in which errors are reported, one at a time, with the focus put on the box concerned.
    const struct {
        QLineEdit* box;
        money::Money* value;
        const char* message;
    } numbers[] = {
        {AdvEdit6, &in.opening, "期初建账输入错误，请重新输入！"},
        {AdvEdit10, &in.partsDiscount, "配件折扣输入错误，请重新输入！"},
        {AdvEdit11, &in.labourDiscount, "维修折扣输入错误，请重新输入！"},
        {AdvEdit12, &in.points, "客户积分输入错误，请重新输入！"},
    };
    for (const auto& n : numbers) {
        bool ok = false;
        *n.value = money::Money::fromString(n.box->text().trimmed(), &ok);
        if (!ok) {
            msg::info(QString::fromUtf8(n.message), msg::kInfoCaption, this);
            n.box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A parts customer is sent with an empty vehicle list, even if rows were typed before the kind
    // was switched.
    if (in.repair) {
        for (int r = 1; r <= AdvStringGrid1->rowCount(); ++r) {
            Vehicle v;
            // The pointers stand in the grid's column order, so column c fills *cells[c]. A column
            // moved in the header has to move here as well, in fillForModify's source and in
            // addTyped.
            QString* cells[] = {&v.plate,   &v.carType,    &v.engineNo,      &v.shelfNo,    &v.produceDate, &v.mileage,
                                &v.insuranceDate, &v.censorDate, &v.driverName, &v.driverTel, &v.remark};
            for (int c = 0; c < kVehicleColumns; ++c)
                *cells[c] = vehicleCell(r, c);
            // Rows are handed over as they are, blank ones included; no row is filtered out here.
            in.vehicles << v;
        }
    }
    // The pairs name the widget that belongs to each problem saveCustomer can report. Several
    // vehicle problems share the grid, as the pairs do not tell which row is meant.
    return settle([&] { return saveCustomer(DM()->ledgerContext(), in); },
                  {{Problem::EmptyName, AdvEdit2},
                   {Problem::EmptyType, AdvEditBtn1},
                   {Problem::BadBirthday, AdvEdit8},
                   {Problem::SecondDefault, CheckBox2},
                   {Problem::DuplicatePlate, AdvStringGrid1},
                   {Problem::BadDate, AdvStringGrid1}});
}

// Readies the dialog for another customer. The type with its code, the salesman and the kind are
// not reset here, so customers of one type can be entered in a row.
void TF_Set_CustomerAdd::clearForNext()
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7})
        e->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    AdvEdit6->setText(QStringLiteral("0"));
    AdvEdit8->setText(QStringLiteral("0"));
    AdvEdit9->setText(QStringLiteral("0"));
    AdvEdit10->setText(QStringLiteral("1.000"));
    AdvEdit11->setText(QStringLiteral("1.000"));
    AdvEdit12->setText(QStringLiteral("0.00"));
    // Going to 0 rows first throws the old cells away. Setting the starting count alone would keep
    // the text in the rows that remain.
    AdvStringGrid1->setRowCount(0);
    setVehicleRowCount(kStartRows);
}

// Only key presses on the grid itself are looked at. A key vehicleKey does not mark as handled
// goes on to the base class and from there to the grid.
bool TF_Set_CustomerAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvStringGrid1 && event->type() == QEvent::KeyPress) {
        bool handled = false;
        vehicleKey(static_cast<QKeyEvent*>(event)->key(), &handled);
        if (handled)
            return true;
    }
    return RegisterEditor::eventFilter(watched, event);
}

// Handles Enter, which walks the cells from left to right and row by row, and Delete, which clears
// a date cell or removes the row. Without a current cell it leaves the key unhandled.
void TF_Set_CustomerAdd::vehicleKey(int key, bool* handled)
{
    const int row = AdvStringGrid1->currentRow();
    const int column = AdvStringGrid1->currentColumn();
    if (row < 0 || column < 0)
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        *handled = true;
        // An open cell editor has queued its own commit and close on this Enter: the move waits
        // for them, so the editor is neither committed again once gone nor left half-done.
        QMetaObject::invokeMethod(
            this,
            [this, row, column] {
                // Row and column were copied when the key arrived, so the move starts from the
                // cell where Enter was pressed. From column 9 it goes to 10, from 10 to column 0
                // of the next row; on the last of 9 rows the grid first grows to row + 2 = 10.
                if (column + 1 < kVehicleColumns) {
                    AdvStringGrid1->setCurrentCell(row, column + 1);
                    return;
                }
                if (row + 1 >= AdvStringGrid1->rowCount())
                    setVehicleRowCount(row + 2);
                AdvStringGrid1->setCurrentCell(row + 1, 0);
            },
            Qt::QueuedConnection);
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    *handled = true;
    // Only the date is cleared and no question is asked. The helper counts rows from 1, hence row
    // + 1.
    if (column == 4 || column == 6 || column == 7) {
        setVehicleCell(row + 1, column, QString());
        return;
    }
    // A refused question still leaves the key marked as handled, so Delete has no second effect on
    // the grid.
    if (!msg::ask(QStringLiteral("是否要删除该行的车辆信息吗?"), msg::kQuestionCaption, this))
        return;
    AdvStringGrid1->removeRow(row);
    // Removing a row shrinks the grid, so a blank row is added at the bottom whenever fewer than 9
    // are left.
    if (AdvStringGrid1->rowCount() < kStartRows)
        setVehicleRowCount(kStartRows);
}

// ------------------------------------------------------------------------------ count-card top-up

TF_jcjf::TF_jcjf(QWidget* parent) : QDialog(parent)
{
    // The three labels start empty. The caller has to set the customer's code, name and type
    // before exec(), since Button1Click takes the customer from these labels.
    setObjectName(QStringLiteral("F_jcjf"));
    setWindowTitle(QStringLiteral("计次交费"));
    Rows rows(this, Rows::Nested);
    Label2 = label(this, QStringLiteral("Label2"), {});
    Label4 = label(this, QStringLiteral("Label4"), {});
    Label6 = label(this, QStringLiteral("Label6"), {});
    rows.add(QStringLiteral("客户编号："), Label2);
    rows.add(QStringLiteral("客户名称："), Label4);
    rows.add(QStringLiteral("客户类型："), Label6);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    // Editable, so a card name that is not in the list can be typed; Button1Click reads the text
    // and not the chosen entry.
    AdvComboBox1->setEditable(true);
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("…"));
    rows.add(QStringLiteral("计次名称："), AdvComboBox1, SpeedButton4);
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("可用次数："));
    AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("收费金额："));
    AdvEdit4 = rows.edit(QStringLiteral("AdvEdit4"), QStringLiteral("备注说明："));
    AdvEdit2->setText(QStringLiteral("10.00"));
    AdvEdit3->setText(QStringLiteral("0.00"));
    m_names = makeChoiceListPanel(this, QStringLiteral("取消"));
    Panel1 = m_names.panel;
    Memo1 = m_names.memo;
    Button3 = m_names.save;
    Button4 = m_names.cancel;
    rows.across(Panel1);
    Button1 = button(this, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"), kExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(buttonRow({Button1, Button2}));

    try {
        AdvComboBox1->addItems(cardNames(DM()->ADOConnection1()));
    } catch (const db::DbError&) {
        // no names to offer
    }
    // Adding the first items makes one of them current. Going back to -1 leaves the box empty, so
    // the operator has to choose a name and cannot top up the first card by accident.
    AdvComboBox1->setCurrentIndex(-1);
    enterMovesTo(AdvComboBox1, AdvEdit2);
    enterMovesTo(AdvEdit2, AdvEdit3);
    enterMovesTo(AdvEdit3, AdvEdit4);
    enterClicks(AdvEdit4, Button1);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { openChoiceList(m_names, AdvComboBox1); });
    connect(Button3, &QPushButton::clicked, this, &TF_jcjf::saveNames);
    connect(Button1, &QPushButton::clicked, this, &TF_jcjf::Button1Click);
}

// Saves the memo's lines as the card names and then refills the box from the same text, without
// another query. On a failed save the panel is left as it is, with the typed text.
void TF_jcjf::saveNames()
{
    const QString text = Memo1->toPlainText();
    if (!guardedSave(this, [&] { saveCardNames(DM()->ADOConnection1(), text); }))
        return;
    // Blank lines are dropped from the choices offered here, while saveCardNames got the text
    // whole.
    takeChoices(m_names, AdvComboBox1, text.split(u'\n', Qt::SkipEmptyParts));
}

// Checks the name and the two numbers, posts the top-up and closes the dialog on success. On any
// failure it stays open with the input kept.
void TF_jcjf::Button1Click()
{
    TopUp t;
    t.customerId = Label2->text();
    t.customerName = Label4->text();
    t.cardName = AdvComboBox1->currentText().trimmed();
    if (t.cardName.isEmpty()) {
        msg::info(QStringLiteral("请输入计次名称！"), msg::kInfoCaption, this);
        AdvComboBox1->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool okCount = false;
    bool okAmount = false;
    const money::Money count = money::Money::fromString(AdvEdit2->text().trimmed(), &okCount);
    t.amount = money::Money::fromString(AdvEdit3->text().trimmed(), &okAmount);
    // One message serves both numbers. The focus goes to the count when that is wrong, also when
    // both are, and to the amount when the count is right.
    if (!okCount || !okAmount) {
        msg::info(QStringLiteral("请输入正确的数字！"), msg::kInfoCaption, this);
        (okCount ? AdvEdit3 : AdvEdit2)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A top-up counts whole uses: 10.00 becomes 10, and 10.75 becomes 10 as well.
    t.count = count.truncated();
    t.amountText = AdvEdit3->text();
    t.remark = AdvEdit4->text();
    Outcome out;
    // Two kinds of failure are kept apart: guardedSave returns false when the call itself failed,
    // while out carries a refusal by topUpCard, which is shown below.
    if (!guardedSave(this, [&] { out = topUpCard(DM()->ledgerContext(), t); }))
        return;
    if (!out.ok()) {
        msg::info(out.message, msg::kInfoCaption, this);
        return;
    }
    // Announced only after a successful top-up, so windows that follow postings, such as the
    // customer list, do not read again for nothing.
    DM()->notifyDocumentPosted(QStringLiteral("计次充值"), {});
    accept();
}

// ------------------------------------------------------------------------------ list

QList<grid::Column> customers::customerColumns()
{
    using grid::Column;
    // The first argument is the field name and has to match what the list queries deliver. C_ID,
    // C_Name and NoteName are also read by name for the current customer and the top-up. The first
    // two columns are frozen in the list, so a column put before them changes which ones stay in
    // view.
    return {Column(QStringLiteral("C_ID"), QStringLiteral("客户编号")).withWidth(70).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(150).footerCount(),
            Column(QStringLiteral("NoteName"), QStringLiteral("客户类型")).withWidth(80),
            Column(QStringLiteral("C_ZT"), QStringLiteral("客户状态")).withWidth(80),
            Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")).withWidth(100),
            Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")).withWidth(70),
            Column(QStringLiteral("c_jf"), QStringLiteral("客户积分"), 2).withWidth(70).footerSum(2),
            Column(QStringLiteral("C_Money"), QStringLiteral("客户预付款"), 2).withWidth(80).footerSum(2),
            Column(QStringLiteral("PJ_zk"), QStringLiteral("配件折扣"), 3).withWidth(60),
            Column(QStringLiteral("WX_zk"), QStringLiteral("维修折扣"), 3).withWidth(60),
            Column(QStringLiteral("C_Personnel_Name"), QStringLiteral("业务员")).withWidth(70),
            Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")).withWidth(100),
            Column(QStringLiteral("C_Address"), QStringLiteral("联系地址")).withWidth(150),
            Column(QStringLiteral("mr"), QStringLiteral("默认客户")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("C_Stop"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("C_Birthday"), QStringLiteral("客户生日")).withWidth(60),
            Column(QStringLiteral("C_BZ"), QStringLiteral("备注")).withWidth(150)};
}

namespace {

QList<grid::Column> cardColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("jcmc"), QStringLiteral("计次名称")).withWidth(120).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("rq"), QStringLiteral("交费时间")).withWidth(grid::dateTimeWidth()).footerCount(),
            Column(QStringLiteral("cs"), QStringLiteral("可用次数")).withWidth(70).footerSum(),
            Column(QStringLiteral("je"), QStringLiteral("交费金额"), 2).withWidth(80).footerSum(2),
            Column(QStringLiteral("sycs"), QStringLiteral("剩余次数")).withWidth(70).footerSum(),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150),
            Column(QStringLiteral("u_name"), QStringLiteral("操作员")).withWidth(70)};
}

} // namespace

// Builds the tree, the two grids and their menus, then loads the tree and runs a first search with
// an empty search box. Connections come before the loading. The saved column layout is restored
// last but one, and only then does the window begin to follow postings.
TF_Set_Customer::TF_Set_Customer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Set_Customer"));
    setWindowTitle(QStringLiteral("客户信息"));
    SpeedButton5 = toolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("添加"));
    SpeedButton7 = toolButton(this, QStringLiteral("SpeedButton7"), QStringLiteral("修改"));
    SpeedButton8 = toolButton(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("计次交费"));
    SpeedButton6 = toolButton(this, QStringLiteral("SpeedButton6"), QStringLiteral("预付款"));
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("导入"));
    SpeedButton10 = toolButton(this, QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = toolButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), kExit);
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("显示禁用客户"));

    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("增加"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("修改"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("删除"));

    auto* gridSide = new QSplitter(Qt::Vertical, this);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), gridSide);
    DBGridEh1->setColumns(customerColumns());
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), gridSide);
    DBGridEh2->setColumns(cardColumns());
    // Fitted to the width: each column keeps its width (the payment time shows whole), the last
    // takes what is left.
    DBGridEh2->view()->horizontalHeader()->setStretchLastSection(true);
    gridSide->addWidget(DBGridEh1);
    gridSide->addWidget(DBGridEh2);
    gridSide->setStretchFactor(0, 3);
    gridSide->setStretchFactor(1, 1);

    // Enter chooses the current type as a click does.
    const categorytree::TreeList split =
        categorytree::treeBesideList(this, gridSide,
                                     {{SpeedButton1, SpeedButton2, SpeedButton3}, {180, 800}, categorytree::ChooseBy::ClickOrEnter},
                                     [this](QTreeWidgetItem* node) { filterByType(node); });
    RzTreeView1 = split.tree;

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton11, SpeedButton4, SpeedButton6, SpeedButton10, SpeedButton12,
                      SpeedButton13},
                     {}));
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("客户编号或车牌号码：")), AdvEdit1, BitBtn1,
                      CheckBox1},
                     {}));
    v->addWidget(split.splitter, 1);

    // Both grids get the same menu and the same double click, and the actions concern the current
    // customer even when started from the count cards. Top-up, export and print go through the
    // buttons' click(), so one handler serves the button and the menu.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2}) {
        QMenu* menu = g->popupMenu();
        menu->addAction(QStringLiteral("添加客户"), this, &TF_Set_Customer::add);
        menu->addAction(QStringLiteral("修改客户"), this, &TF_Set_Customer::modify);
        menu->addAction(QStringLiteral("删除客户"), this, &TF_Set_Customer::remove);
        menu->addAction(QStringLiteral("计次交费"), SpeedButton4, &QToolButton::click);
        menu->addAction(QStringLiteral("导    出"), SpeedButton10, &QToolButton::click);
        menu->addAction(QStringLiteral("打    印"), SpeedButton12, &QToolButton::click);
        menu->addAction(QStringLiteral("设置显示列"), DBGridEh1, [this] { DBGridEh1->SeTtitle(); });
        connect(g->view(), &QTableView::doubleClicked, this, &TF_Set_Customer::modify);
    }
    auto* treeMenu = new QMenu(RzTreeView1);
    treeMenu->addAction(QStringLiteral("增加子类型"), this, &TF_Set_Customer::addType);
    treeMenu->addAction(QStringLiteral("修改类型"), this, &TF_Set_Customer::renameType);
    treeMenu->addAction(QStringLiteral("删除类型"), this, &TF_Set_Customer::deleteType);
    categorytree::popupOnRightClick(RzTreeView1, treeMenu);

    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Set_Customer::add);
    connect(SpeedButton7, &QToolButton::clicked, this, &TF_Set_Customer::modify);
    connect(SpeedButton8, &QToolButton::clicked, this, &TF_Set_Customer::remove);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_Set_Customer::prepayment);
    // The list is not requeried after an import.
    connect(SpeedButton11, &QToolButton::clicked, this, [this] {
        TF_InputCustomer import(this);
        import.exec();
    });
    // The labels are filled before exec() because the top-up reads the customer from them. Without
    // a current customer no dialog opens.
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        if (currentCode().isEmpty())
            return;
        TF_jcjf topUp(this);
        topUp.Label2->setText(currentCode());
        topUp.Label4->setText(DBGridEh1->currentValue(QStringLiteral("C_Name")).toString());
        topUp.Label6->setText(DBGridEh1->currentValue(QStringLiteral("NoteName")).toString());
        if (topUp.exec() == QDialog::Accepted)
            loadCards();
    });
    // The grid's export says "导出完成！" itself.
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { DBGridEh1->exportInteractive(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { DBGridEh1->printPreview({QStringLiteral("客户信息表")}); });
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Set_Customer::addType);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Set_Customer::renameType);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Set_Customer::deleteType);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    enterClicks(AdvEdit1, BitBtn1);
    // addType and renameType open the in-place editor and store no name themselves; the finished
    // edit is dealt with by what is set up here.
    masterdata::renameOnEdit(this, RzTreeView1, QStringLiteral("Customer_Type"), QStringLiteral("修改类型失败!"), {});
    // The count cards follow the current customer, however the row moves.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadCards(); });

    loadTree();
    search();
    DBGridEh1->restoreLayout(objectName());
    // Balances, points and count cards follow what is posted: the rows listed read again, the
    // current customer kept.
    followPostings(this, [this] { reopen(currentCode()); });
}

void TF_Set_Customer::loadTree()
{
    DM()->LoadTree(RzTreeView1, categorytree::CategoryTable::Customer_Type);
}

// An empty string means that there is no customer. modify, remove and the top-up stop on it, and
// loadCards passes it on to get an empty grid.
QString TF_Set_Customer::currentCode() const
{
    return DBGridEh1->rowCount() > 0 ? DBGridEh1->currentValue(QStringLiteral("C_ID")).toString() : QString();
}

int TF_Set_Customer::rowOf(const QString& code) const
{
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("C_ID")).toString() == code)
            return r;
    return -1;
}

// Every load of the list runs through here: it remembers the query, clears the filters unless told
// to keep them, fills the grid and puts the cursor on the wanted customer. If the code is empty or
// no longer listed, rowOf's -1 becomes row 0; an empty list gets no current row.
void TF_Set_Customer::openList(const std::function<void(db::RowSink&, const QSqlDatabase&)>& load, const QString& code,
                               bool keepFilters)
{
    WaitCursor wait;
    // Kept so that reopen can repeat the query. On a reopen, load refers to m_lastLoad itself, and
    // assigning a std::function to itself leaves it unchanged.
    m_lastLoad = load;
    if (!keepFilters)
        DBGridEh1->clearFilters();
    load(*DBGridEh1, DM()->ADOConnection1());
    const int r = code.isEmpty() ? -1 : rowOf(code);
    if (r >= 0 || DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(std::max(r, 0));
    // Called directly, because the row signal does not come when the current row stays the same or
    // the list is empty.
    loadCards();
}

// Repeats the last query, be it a search or a type, with the filters kept. Before the first load
// there is nothing to repeat.
void TF_Set_Customer::reopen(const QString& code)
{
    if (m_lastLoad)
        openList(m_lastLoad, code, true);
}

void TF_Set_Customer::search(const QString& code)
{
    const QString text = AdvEdit1->text();
    const bool stopped = CheckBox1->isChecked();
    // Text and check box are captured by value. A later reopen thus asks for the same list again,
    // even if the operator has typed something else without searching.
    openList([text, stopped](db::RowSink& into, const QSqlDatabase& db) { customerList(into, db, text, stopped); }, code);
}

// Lists the customers of the chosen type. The search text plays no part, and the type query
// replaces the search as the one reopen repeats.
void TF_Set_Customer::filterByType(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const QString type = categorytree::nodeData(node).Child_Num;
    const bool stopped = CheckBox1->isChecked();
    openList([type, stopped](db::RowSink& into, const QSqlDatabase& db) { customerTypeList(into, db, type, stopped); }, {});
}

void TF_Set_Customer::loadCards()
{
    // With no customer the query is kept open on no rows, so the titles and footers stay.
    const QString code = currentCode();
    customerCards(*DBGridEh2, DM()->ADOConnection1(), code);
}

void TF_Set_Customer::add()
{
    TF_Set_CustomerAdd editor(this);
    // Starts with the kind stored last, or with a parts customer when none is stored. The click
    // handler sets the button and the boxes together and writes the same value back.
    if (IniFile(apphome::sysSetupIni()).readBool(kEditorSection, QStringLiteral("RadioButton1"), true))
        editor.RadioButton1Click();
    else
        editor.RadioButton2Click();
    editor.copyTree(RzTreeView1);
    // An empty list stays as it was until the next search.
    const bool listed = DBGridEh1->sourceModel() && DBGridEh1->sourceModel()->rowCount() > 0;
    editor.exec();
    // lastSaved() decides here and not the dialog's result, so a customer saved before the dialog
    // was cancelled still appears, and becomes current if the last query finds it.
    if (listed && !editor.lastSaved().isEmpty())
        reopen(editor.lastSaved());
}

// Fills a new editor with the current customer and, once accepted, repeats the last query with the
// same customer current. A cancelled dialog costs no query.
void TF_Set_Customer::modify()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    TF_Set_CustomerAdd editor(this);
    editor.copyTree(RzTreeView1);
    editor.fillForModify(code);
    if (editor.exec() == QDialog::Accepted)
        reopen(code);
}

void TF_Set_Customer::remove()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Asked before the question, so the operator is not made to confirm a deletion that is then
    // refused.
    if (const Outcome out = customerDeletable(DM()->ADOConnection1(), code); !out.ok()) {
        msg::info(out.message, msg::kInfoCaption, this);
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该客户信息吗?"), msg::kQuestionCaption, this))
        return;
    // The row after it becomes current (the one before when it is the last).
    const int at = DBGridEh1->currentRow();
    // With 5 rows, deleting row 2 leads to row 3, and deleting the last, row 4, leads to row 3.
    // With a single row the result is -1 and the code stays empty. The code is read now because
    // row numbers shift once the customer is gone.
    const int next = at + 1 < DBGridEh1->rowCount() ? at + 1 : at - 1;
    const QString nextCode = next >= 0 ? DBGridEh1->value(next, QStringLiteral("C_ID")).toString() : QString();
    Outcome out;
    if (!guardedSave(this, [&] { out = deleteCustomer(DM()->ledgerContext(), code); }))
        return;
    // deleteCustomer can still refuse after the check above, and then the list stays untouched.
    if (!out.ok()) {
        msg::info(out.message, msg::kInfoCaption, this);
        return;
    }
    reopen(nextCode);
}

// Opens the receipt form by its registered name, so the receipt's class need not be known here.
// The operator needs the right first.
void TF_Set_Customer::prepayment()
{
    if (!rights::check(rights::U_Sale, 7, this))
        return;
    // The registry entry is wanted for its caption alone, used when no factory is registered and a
    // placeholder form takes its place.
    const functions::Function* f = nullptr;
    for (const functions::Function& fn : functions::Registry::instance().all())
        if (fn.formClass == QStringLiteral("TF_SK_SKD"))
            f = &fn;
    const functions::FormFactory factory = functions::Registry::instance().form(QStringLiteral("TF_SK_SKD"));
    const QString code = currentCode();
    std::unique_ptr<QWidget> form;
    if (factory) {
        form.reset(factory(this));
    } else {
        functions::Function stand;
        stand.objectName = QStringLiteral("F_SK_SKD");
        stand.formCaption = f ? f->formCaption : QStringLiteral("客户收款");
        form.reset(functions::placeholder(stand));
    }
    // The receipt takes the customer (empty with an empty list) before it is shown.
    form->setProperty("CustomerId", code);
    // A dialog runs on its own, and an accepted receipt reads the list again with the customer
    // kept. Any other widget is shown inside the box built below, and the list is not read again
    // there.
    if (auto* d = qobject_cast<QDialog*>(form.get())) {
        if (d->exec() == QDialog::Accepted)
            reopen(code);
        return;
    }
    QDialog box(this);
    box.setObjectName(QStringLiteral("F_SK_SKD_Box"));
    box.setWindowTitle(form->windowTitle());
    auto* v = new QVBoxLayout(&box);
    form->setParent(&box);
    // The layout's parent dialog owns the form from here on. release() has to give it up, or the
    // unique_ptr and the box would both delete it.
    v->addWidget(form.release());
    v->addLayout(buttonRow({exitButton(&box, QStringLiteral("Button2"), kExit)}));
    box.exec();
}

void TF_Set_Customer::addType()
{
    if (RzTreeView1->topLevelItemCount() == 0) {
        msg::info(QStringLiteral("请先添加根类型!"), QStringLiteral("信息提示"), this);
        return;
    }
    // The new type goes under the current node, or under the first root when none is current.
    QTreeWidgetItem* parent = RzTreeView1->currentItem() ? RzTreeView1->currentItem() : RzTreeView1->topLevelItem(0);
    QTreeWidgetItem* node = nullptr;
    // Holds back the tree's signals until the method ends, so neither the new node, its flags nor
    // the change of current node reaches a handler. editItem returns at once; when the operator
    // finishes typing, the blocker is gone and that edit is signalled.
    const QSignalBlocker quiet(RzTreeView1);
    if (!categorytree::AddChildCategory(DM()->ADOConnection1(), QStringLiteral("Customer_Type"),
                                        categorytree::nodeData(parent).Child_Num, node, RzTreeView1, parent)) {
        msg::show({QStringLiteral("信息提示"), QStringLiteral("添加类型失败!"), QMessageBox::Critical}, this);
        return;
    }
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    RzTreeView1->setCurrentItem(node);
    RzTreeView1->editItem(node, 0);
}

// Makes the node editable just before opening the editor. The root keeps its name, and with no
// current node nothing happens.
void TF_Set_Customer::renameType()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node || categorytree::nodeData(node).Child_Num == kRootType)
        return;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    RzTreeView1->editItem(node, 0);
}

void TF_Set_Customer::deleteType()
{
    // The texts go by position: the question, the refusal for a type with subtypes and the refusal
    // for a type still used by customers.
    masterdata::deleteCategoryNode(this, RzTreeView1, QStringLiteral("Customer_Type"), kRootType,
                                   masterdata::CategoryUse::CustomerType,
                                   {QStringLiteral("是否要删除该类型?"), QStringLiteral("该类型下有子类型不能删除!"),
                                    QStringLiteral("该类型下有客户，不能删除！")});
}

void TF_Set_Customer::keyPressEvent(QKeyEvent* event)
{
    if (!formkit::closedOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

// Carries the tree as edited here back to the main window's tree, if there is one, so new, renamed
// and deleted types show there without a query.
void TF_Set_Customer::closeEvent(QCloseEvent* event)
{
    if (QTreeWidget* master = mainTypeTree())
        copyTreeItems(RzTreeView1, master);
    try {
        // Stored under the object name that the constructor uses for restoreLayout; the two have
        // to stay alike for the columns to come back.
        DBGridEh1->saveLayout(objectName());
    } catch (const std::exception&) {
        // a layout that cannot be written is not worth keeping the window open
    }
    QWidget::closeEvent(event);
}

namespace customers {

// The strings are the keys by which other code asks for a form, as the editor does with TF_jfsz,
// so renaming a class does not allow renaming its key. Each factory makes a new widget per call
// with the parent it is given.
void registerCustomers(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_Set_Customer"), [](QWidget* p) { return new TF_Set_Customer(p); });
    r.registerForm(QStringLiteral("TF_Set_CustomerAdd"), [](QWidget* p) { return new TF_Set_CustomerAdd(p); });
    r.registerForm(QStringLiteral("TF_jcjf"), [](QWidget* p) { return new TF_jcjf(p); });
    r.registerForm(QStringLiteral("TF_jcxf"), [](QWidget* p) { return new TF_jcxf(p); });
    r.registerForm(QStringLiteral("TF_InputCustomer"), [](QWidget* p) { return new TF_InputCustomer(p); });
    r.registerForm(QStringLiteral("TF_jfgl"), [](QWidget* p) { return new TF_jfgl(p); });
    r.registerForm(QStringLiteral("TF_jfsz"), [](QWidget* p) { return new TF_jfsz(p); });
    r.registerForm(QStringLiteral("TF_Integral_Add"), [](QWidget* p) { return new TF_Integral_Add(p); });
    r.registerForm(QStringLiteral("TF_Integral_Dec"), [](QWidget* p) { return new TF_Integral_Dec(p); });
    r.registerForm(QStringLiteral("TF_Remind"), [](QWidget* p) { return new TF_Remind(p); });
    r.registerForm(QStringLiteral("TF_SMS"), [](QWidget* p) { return new TF_SMS(p); });
}

} // namespace customers
