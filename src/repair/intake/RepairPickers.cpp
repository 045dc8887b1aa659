/*
 * Drives two modal search dialogs, one that collects labour lines and one that picks an employee.
 * Both use the same helpers: runSearch refills a grid and makes its first row current, and
 * searchBoxKey turns keys in the search box into a search, a pick or a cursor move. In the labour
 * dialog a picked row is copied into m_item and the line panel, confirmPanel adds it to m_lines,
 * and reloadLines redraws the lower grid from m_lines, which also takes the edits typed there.
 * Saving first puts m_lines into the grid's shown order. In the employee dialog the result is the
 * grid's current row.
 */
#include "repair/intake/RepairPickers.h"

#include "repair/intake/JobLines.h"

#include "core/DataModule.h"
#include "core/Rights.h"
#include "masterdata/EmployeeForms.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/RepairItemForms.h"
#include "repair/intake/RepairSheetParts.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

using namespace repairintake;
using money::Fixed4;
using money::Money;

namespace {

// The field names for the values of a chosen line, in the order reloadLines lists them. A field
// added or moved here needs the same change there, or values land under the wrong column.
const QStringList kChosenFields{QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("sl"),
                                QStringLiteral("dzl"),  QStringLiteral("ze"),     QStringLiteral("bz")};

// Enter, Space, Up and Down in a picker's search box.
enum class SearchKey { None, Enter, Space, Up, Down };
SearchKey searchKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return SearchKey::None;
    auto* k = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad arrives with KeypadModifier set, so that one is masked out
    // before the test. With Ctrl, Shift or Alt held the key is left to the edit box.
    if (k->modifiers() & ~Qt::KeypadModifier)
        return SearchKey::None;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return SearchKey::Enter;
    case Qt::Key_Space:
        return SearchKey::Space;
    case Qt::Key_Up:
        return SearchKey::Up;
    case Qt::Key_Down:
        return SearchKey::Down;
    default:
        return SearchKey::None;
    }
}

// Unlike searchKey this accepts Enter with modifiers held. The type test comes first because the
// cast to QKeyEvent is valid only for key events.
bool isEnter(QEvent* event)
{
    return event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                 static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
}

void moveRow(grid::DataGrid* grid, int step)
{
    // With no rows the upper bound below would be -1, under the lower bound 0, and std::clamp is
    // undefined for such a range.
    if (grid->rowCount() == 0)
        return;
    // The cursor stops at both ends instead of wrapping: in a list of 5 rows, Down on row 4 gives
    // 5, which is held to 4, and Up on row 0 gives -1, held to 0.
    grid->setCurrentRow(std::clamp(grid->currentRow() + step, 0, grid->rowCount() - 1));
}

// The grid itself is the row sink the loader writes into. The loader runs before this function
// returns, so callers may pass lambdas that capture their locals by reference.
void runSearch(grid::DataGrid* grid, const std::function<void(db::RowSink&, const QSqlDatabase&)>& load)
{
    formkit::WaitCursor wait;
    load(*grid, DM()->ADOConnection1());
    // A current row is set at once so that Space or F8 can take the first hit without moving into
    // the list.
    if (grid->rowCount() > 0)
        grid->setCurrentRow(0);
}

// Codes are compared without regard to case, and the first match wins. The result is -1 when the
// code is not in the list, which happens when the search text does not cover it.
int rowOf(const grid::DataGrid* grid, const QString& field, const QString& code)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, field).toString().compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// The search box's keys in both pickers: Enter searches (nothing found selects the text, one hit
// is taken, several move to the list), Space takes the current row, Up and Down move in the list.
// False for any other event.
bool searchBoxKey(QEvent* event, QLineEdit* box, grid::DataGrid* grid, const std::function<void()>& search,
                  const std::function<void()>& take)
{
    switch (searchKey(event)) {
    case SearchKey::Enter:
        // The search has to run before the row count is read, since the count decides between
        // retyping, taking the single hit and moving to the list.
        search();
        if (grid->rowCount() == 0)
            box->selectAll();
        else if (grid->rowCount() == 1)
            take();
        else
            grid->view()->setFocus(Qt::OtherFocusReason);
        return true;
    case SearchKey::Space:
        // Space is consumed here, so a plain blank cannot be typed into the search box.
        take();
        return true;
    case SearchKey::Up:
        moveRow(grid, -1);
        return true;
    case SearchKey::Down:
        moveRow(grid, 1);
        return true;
    case SearchKey::None:
        break;
    }
    return false;
}

QFrame* labelled(QWidget* parent, const QString& caption, QWidget* box)
{
    auto* f = new QFrame(parent);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(caption, f));
    // Adding the box to this layout makes the frame its parent. The frame is itself a child of the
    // panel, so the box still counts as inside the panel for the focus watch.
    h->addWidget(box);
    return f;
}

} // namespace

// ------------------------------------------------------------------------------ repair items

TF_SelectItems::TF_SelectItems(QWidget* parent) : QDialog(parent)
{
    // The object name is also the key under which the grid layouts are saved and restored, so
    // changing it cuts the dialog off from layouts already stored.
    setObjectName(QStringLiteral("F_SelectItems"));
    setWindowTitle(QStringLiteral("选择维修项目"));
    setWindowState(windowState() | Qt::WindowMaximized);

    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入维修编号、名称或名称简拼查询"));
    SpeedButton6 = formkit::button(this, QStringLiteral("SpeedButton6"), QStringLiteral("查询"));
    SpeedButton1 = formkit::button(this, QStringLiteral("SpeedButton1"), QStringLiteral("选中"));
    SpeedButton2 = formkit::button(this, QStringLiteral("SpeedButton2"), QStringLiteral("新增"));
    SpeedButton2->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton7 = formkit::button(this, QStringLiteral("SpeedButton7"), formkit::kSave);
    SpeedButton3 = formkit::button(this, QStringLiteral("SpeedButton3"), formkit::kExit);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
    // of them. Enter is needed for searching, picking and walking through the panel.
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton7, SpeedButton3})
        b->setAutoDefault(false);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    using grid::Column;
    DBGridEh1->setColumns({Column(QStringLiteral("R_ID"), QStringLiteral("维修项目代码")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("R_Name"), QStringLiteral("维修项目名称")).withWidth(180).footerCount(),
                           Column(QStringLiteral("R_NameShort"), QStringLiteral("维修简拼")).withWidth(90),
                           Column(QStringLiteral("Man_Haur"), QStringLiteral("标准工时"), 2).withWidth(70),
                           Column(QStringLiteral("R_Expense"), QStringLiteral("每工时收费"), 2).withWidth(80),
                           Column(QStringLiteral("R_BZ"), QStringLiteral("备注")).withWidth(180)});
    DBGridEh1->setFilterRowVisible(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* chosen = new QWidget(PageControl1);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), chosen);
    m_lineRows = new grid::RowsModel(this);
    auto* cv = new QVBoxLayout(chosen);
    cv->addWidget(DBGridEh2, 1);
    PageControl1->addTab(chosen, QStringLiteral("已选择的维修项目"));

    // The line panel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    AdvEdit2 = new widgets::FixedEdit(2, Panel1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit3 = new widgets::MoneyEdit(Panel1);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit4 = new widgets::QtyEdit(Panel1);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    AdvEdit4->setValue(Fixed4::fromInt(1));
    AdvEdit5 = formkit::edit(Panel1, QStringLiteral("AdvEdit5"));
    // The amount is derived by recompute alone. Read only and without focus, it stays out of the
    // way of typing and of the Tab order.
    AdvEdit5->setReadOnly(true);
    AdvEdit5->setFocusPolicy(Qt::NoFocus);
    SpeedButton4 = formkit::button(Panel1, QStringLiteral("SpeedButton4"), formkit::kConfirm);
    SpeedButton5 = formkit::button(Panel1, QStringLiteral("SpeedButton5"), QStringLiteral("取消"));
    auto* ph = new QHBoxLayout(Panel1);
    ph->addWidget(labelled(Panel1, QStringLiteral("标准工时："), AdvEdit2));
    ph->addWidget(labelled(Panel1, QStringLiteral("每工时收费："), AdvEdit3));
    ph->addWidget(labelled(Panel1, QStringLiteral("折扣率："), AdvEdit4));
    ph->addWidget(labelled(Panel1, QStringLiteral("工时费："), AdvEdit5));
    ph->addWidget(SpeedButton4);
    ph->addWidget(SpeedButton5);
    Panel1->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(formkit::row({formkit::label(this, QStringLiteral("Label1"), QStringLiteral("维修编号或名称：")), AdvEdit1, SpeedButton6,
                               SpeedButton1, SpeedButton2},
                              {SpeedButton7, SpeedButton3}));
    v->addWidget(DBGridEh1, 3);
    v->addWidget(Panel1);
    v->addWidget(PageControl1, 2);

    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectItems::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectItems::pick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectItems::newItem);
    connect(SpeedButton7, &QPushButton::clicked, this, &TF_SelectItems::save);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectItems::confirmPanel);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_SelectItems::hidePanel);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_SelectItems::pick);
    formkit::onKey(this, QKeySequence(Qt::Key_F5), [this] { save(); });
    formkit::onKey(this, QKeySequence(Qt::Key_F8), [this] { pick(); });
    formkit::onKey(this, QKeySequence(Qt::Key_F9), [this] { newItem(); });
    AdvEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    // textChanged also fires when code sets a value, so the amount follows both typing and the
    // values pick and holdRate write. The event filter gives these boxes their Enter order.
    for (widgets::FixedEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4}) {
        connect(e, &QLineEdit::textChanged, this, &TF_SelectItems::recompute);
        e->installEventFilter(this);
    }
    connect(AdvEdit4, &widgets::FixedEdit::valueEdited, this, &TF_SelectItems::holdRate);
    // Leaving the panel for another part of the window hides it. The watch reads no member:
    // focus moves while the window is being destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [panel = QPointer<QWidget>(Panel1), self = static_cast<QWidget*>(this)](QWidget*, QWidget* now) {
        if (panel && !panel->isHidden() && now && now->window() == self && !panel->isAncestorOf(now))
            panel->hide();
    });

    typeOverLines(DBGridEh2, this, [this](int line, const QString& field, const QString& text) { lineTyped(line, field, text); });
    DBGridEh2->popupMenu()->addAction(QStringLiteral("删除该项目"), this, &TF_SelectItems::deleteLine);
    // Delete on a chosen line does what "删除该项目" does (a cell being typed over keeps its key).
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), DBGridEh2);
    // The keyboard focus sits in the table inside the grid widget, so the shortcut has to cover
    // the children. Limiting it to this grid leaves Delete in the search box free to delete text.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &TF_SelectItems::deleteLine);
    DBGridEh1->restoreLayout(objectName());
    // This call is what gives the lower grid its columns, restored layout and first fill. It has
    // to come after the fee and rate boxes, the grid and m_lineRows have been created, because it
    // uses them all.
    setPriceLock(false);
}

TF_SelectItems::~TF_SelectItems() = default;

// QDialog passes accept, reject and closing the window through done, so the layouts are written
// whether the lines were saved or given up.
void TF_SelectItems::done(int r)
{
    try {
        grid::DataGrid::saveLayouts(objectName(), {DBGridEh1, DBGridEh2});
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the picker open
    }
    QDialog::done(r);
}

// May be called again at any time before the dialog is shown or while it is open: it rebuilds the
// lower grid's columns and refills it from m_lines. Hours and remark stay open to typing under the
// lock; fee and rate do not.
void TF_SelectItems::setPriceLock(bool locked)
{
    m_locked = locked;
    AdvEdit3->setEnabled(!locked);
    AdvEdit4->setEnabled(!locked);
    // The fee and rate columns are locked wherever a restored layout puts them.
    using grid::Column;
    // Takes the column by value and returns it unchanged when locked, so the fee and rate columns
    // stay visible and lose only their editing.
    const auto typed = [locked](Column c) { return locked ? c : c.asEditable(); };
    DBGridEh2->setColumns({Column(QStringLiteral("p_id"), QStringLiteral("维修项目代码")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("r_name"), QStringLiteral("维修项目名称")).withWidth(180).footerCount(),
                           typed(Column(QStringLiteral("dj"), QStringLiteral("每工时收费"), 2)),
                           Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).asEditable().footerSum(2),
                           typed(Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3)),
                           Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(2),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(180).asEditable()});
    // Setting the columns replaced the earlier set, so the user's stored layout has to be applied
    // again before the rows are drawn.
    DBGridEh2->restoreLayout(objectName());
    reloadLines();
}

// Searches with the text as it stands. It is public so that a caller can fill the list before the
// dialog appears.
void TF_SelectItems::SpeedButton6Click() { 
    const QString text = AdvEdit1->text();
    runSearch(DBGridEh1, [&](db::RowSink& into, const QSqlDatabase& db) { itemPickerList(into, db, text); });
}

void TF_SelectItems::pick()
{
    const int row = DBGridEh1->currentRow();
    if (DBGridEh1->rowCount() == 0 || row < 0)
        return;
    // The row is copied rather than remembered by number, so the panel keeps its item even if the
    // list is searched again or sorted before the line is confirmed.
    m_item.clear();
    for (const char* f : {"R_ID", "R_Name", "Man_Haur", "R_Expense"})
        m_item.insert(QString::fromLatin1(f), DBGridEh1->value(row, QString::fromLatin1(f)));
    // Hours and fee are cut to the two decimals their boxes work with, so a finer stored value
    // enters the line as it was shown in the panel.
    AdvEdit2->setValue(Fixed4::fromVariant(m_item.value(QStringLiteral("Man_Haur"))).rounded(2));
    AdvEdit3->setValue(Fixed4::fromVariant(m_item.value(QStringLiteral("R_Expense"))).rounded(2));
    // The proposed rate goes through the same labourRate reading as a typed one, so both follow
    // one rule.
    AdvEdit4->setValue(labourRate(DiscountRate).rate);
    // Needed besides the textChanged connections: when the new values equal those already in the
    // boxes, no text changes and no signal comes.
    recompute();
    // The panel has to be visible before the focus is set, since a hidden widget cannot receive
    // it. The hours are selected so that typing replaces them.
    Panel1->show();
    QLineEdit* first = AdvEdit2->isEnabled() ? static_cast<QLineEdit*>(AdvEdit2) : AdvEdit3;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

void TF_SelectItems::recompute()
{
    try {
        // The order of arguments is fee, hours, rate, while the panel shows hours first.
        AdvEdit5->setText(money::moneyText(lineAmount(AdvEdit3->value(), AdvEdit2->value(), AdvEdit4->value())));
    } catch (const money::OutOfRange&) {
        // Half-typed input can go out of range. An empty amount shows that, and the exception does
        // not escape into Qt's event loop, which cannot handle it.
        AdvEdit5->clear();
    }
}

// Replaces the typed rate by the one labourRate reads from it. A rate that cannot be accepted is
// left as typed for m_lines.add to judge, and an equal rate is not written again.
void TF_SelectItems::holdRate()
{
    const RateReading r = labourRate(AdvEdit4->value());
    if (r.ok() && r.rate != AdvEdit4->value())
        AdvEdit4->setValue(r.rate);
}

void TF_SelectItems::confirmPanel()
{
    // hidePanel leaves m_item filled, so the hidden test is what stops the same line from being
    // added again once the panel is closed.
    if (Panel1->isHidden() || m_item.isEmpty())
        return;
    // Held once more here because the confirm button can be reached without Enter in the rate box;
    // the line must get the held rate.
    holdRate();
    const QString problem = m_lines.add(m_item.value(QStringLiteral("R_ID")).toString(), m_item.value(QStringLiteral("R_Name")).toString(),
                                        AdvEdit3->value(), AdvEdit2->value(), AdvEdit4->value());
    // A non-empty text is the reason the line was refused. The panel then stays open with its
    // values, and the rate is selected for retyping.
    if (!problem.isEmpty()) {
        msg::info(problem, msg::kInfoCaption, this);
        AdvEdit4->setFocus(Qt::OtherFocusReason);
        AdvEdit4->selectAll();
        return;
    }
    reloadLines();
    hidePanel();
}

// Closes the panel without touching m_lines and returns to the search box, ready for the next
// item. Confirming ends here as well as cancelling.
void TF_SelectItems::hidePanel()
{
    Panel1->hide();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

// Call this after a change to m_lines, since the grid shows a copy. The figures become doubles for
// the grid only; the exact fixed-point values stay in m_lines and are what the caller receives.
void TF_SelectItems::reloadLines()
{
    QList<QVariantList> rows;
    for (const LabourLine& l : m_lines.lines())
        rows << QVariantList{l.p_id, l.r_name, l.dj.toDouble(), l.sl.toDouble(), l.dzl.toDouble(), l.ze.toDouble(), l.bz};
    showLines(DBGridEh2, m_lineRows, kChosenFields, rows);
}

void TF_SelectItems::lineTyped(int line, const QString& field, const QString& text)
{
    // Only these four fields can be changed by typing. Code, name and amount are missing from the
    // table, so text for them is dropped by the test below.
    static const QHash<QString, LabourLines::Column> columns{{QStringLiteral("dj"), LabourLines::Fee},
                                                              {QStringLiteral("sl"), LabourLines::Hours},
                                                              {QStringLiteral("dzl"), LabourLines::Rate},
                                                              {QStringLiteral("bz"), LabourLines::Remark}};
    if (line < 0 || line >= m_lines.size() || !columns.contains(field))
        return;
    const QString problem = m_lines.edit(line, columns.value(field), text);
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    // The grid is redrawn even when the text was refused, which puts the stored value back in the
    // cell. An accepted number needs it too, to show the line as m_lines now holds it.
    reloadLines();
    // A typed number moves on to the next column that is typed over.
    const QString next = problem.isEmpty() && field != QStringLiteral("bz") ? nextTypedField(DBGridEh2, field) : QString();
    // The redraw comes first and the cursor is placed afterwards. It stays in the same cell after
    // a refusal, after a remark, or when no further typed column follows.
    setCurrentCell(DBGridEh2, line, next.isEmpty() ? field : next);
}

void TF_SelectItems::deleteLine()
{
    const int line = currentLine(DBGridEh2);
    // With no line selected, or an index outside m_lines, nothing is asked and nothing removed.
    if (line < 0 || line >= m_lines.size())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该维修项目?"), msg::kQuestionCaption, this))
        return;
    m_lines.remove(line);
    reloadLines();
}

void TF_SelectItems::save()
{
    if (m_lines.isEmpty()) {
        msg::info(QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！"), msg::kInfoCaption, this);
        PageControl1->setCurrentIndex(0);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The callers take the lines in the order the chosen-lines grid shows them.
    QList<int> order;
    // The "_row" value of a grid row is the line's index in m_lines. If lines A, B, C (0, 1, 2)
    // are sorted to show C, A, B, reading from the top gives 2, 0, 1, and the reorder puts C
    // first. This has to happen before accept, as the caller reads m_lines afterwards.
    for (int r = 0; r < DBGridEh2->rowCount(); ++r)
        order << DBGridEh2->value(r, QStringLiteral("_row")).toInt();
    m_lines.reorder(order);
    accept();
}

void TF_SelectItems::newItem()
{
    if (!rights::check(rights::U_Setup, 8, this))
        return;
    TF_SetItemsAdd editor(this);
    editor.exec();
    // An empty code means the editor saved nothing, so the list and its cursor are left alone.
    const QString code = editor.lastSaved();
    if (code.isEmpty())
        return;
    // The search runs with the text still in the box, so the new item may not be among the hits.
    // rowOf then gives -1 and the first row stays current.
    SpeedButton6Click();
    if (const int row = rowOf(DBGridEh1, QStringLiteral("R_ID"), code); row >= 0)
        DBGridEh1->setCurrentRow(row);
}

bool TF_SelectItems::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that searchBoxKey does not use fall through to the base class and then reach the edit
    // box as ordinary typing.
    if (watched == AdvEdit1) {
        if (searchBoxKey(event, AdvEdit1, DBGridEh1, [this] { SpeedButton6Click(); }, [this] { pick(); }))
            return true;
    } else if (watched == DBGridEh1->view() && isEnter(event)) {
        pick();
        return true;
    } else if (isEnter(event) && (watched == AdvEdit2 || watched == AdvEdit3 || watched == AdvEdit4)) {
        // hours → rate → fee → confirm; with the rate locked, hours confirm.
        if (watched == AdvEdit4)
            holdRate();
        // No next box means confirm. Unlocked, Enter goes from hours (AdvEdit2) to rate (AdvEdit4)
        // to fee (AdvEdit3), and Enter in the fee finds no next box. Locked, the rate box is
        // disabled, so the hours confirm directly.
        QWidget* next = nullptr;
        if (watched == AdvEdit2 && AdvEdit4->isEnabled())
            next = AdvEdit4;
        else if (watched == AdvEdit4 && AdvEdit3->isEnabled())
            next = AdvEdit3;
        if (next) {
            next->setFocus(Qt::OtherFocusReason);
            static_cast<QLineEdit*>(next)->selectAll();
        } else {
            confirmPanel();
        }
        // The key is used up here; passed on, the same Enter would also be handled by the box or
        // the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ employees

TF_SelectYG::TF_SelectYG(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectYG"));
    setWindowTitle(QStringLiteral("选择员工"));
    resize(640, 420);
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入员工编号、名称或名称简拼查询"));
    SpeedButton6 = formkit::button(this, QStringLiteral("SpeedButton6"), QStringLiteral("查询"));
    SpeedButton1 = formkit::button(this, QStringLiteral("SpeedButton1"), QStringLiteral("选中"));
    SpeedButton2 = formkit::button(this, QStringLiteral("SpeedButton2"), QStringLiteral("新增"));
    SpeedButton4 = formkit::button(this, QStringLiteral("SpeedButton4"), QStringLiteral("修改"));
    SpeedButton3 = formkit::button(this, QStringLiteral("SpeedButton3"), formkit::kExit);
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3})
        b->setAutoDefault(false);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    using grid::Column;
    DBGridEh1->setColumns({Column(QStringLiteral("Personnel_id"), QStringLiteral("员工编号")).withWidth(80).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名")).withWidth(100).footerCount(),
                           Column(QStringLiteral("Personnel_Section"), QStringLiteral("所在部门")).withWidth(100),
                           Column(QStringLiteral("Personnel_Group"), QStringLiteral("班组")).withWidth(80),
                           Column(QStringLiteral("Personnel_BZ"), QStringLiteral("备注")).withWidth(160)});
    DBGridEh1->setFilterRowVisible(true);
    auto* v = new QVBoxLayout(this);
    v->addLayout(formkit::row({formkit::label(this, QStringLiteral("Label1"), QStringLiteral("员工编号或名称：")), AdvEdit1, SpeedButton6},
                              {SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3}));
    v->addWidget(DBGridEh1, 1);

    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectYG::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectYG::choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectYG::addEmployee);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectYG::modifyEmployee);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_SelectYG::choose);
    formkit::onKey(this, QKeySequence(Qt::Key_F8), [this] { choose(); });
    formkit::onKey(this, QKeySequence(Qt::Key_F9), [this] { addEmployee(); });
    AdvEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
}

// Reads the row that is current at the time of the call. The dialog object must therefore still
// exist when the caller asks for the chosen employee.
QVariant TF_SelectYG::value(const QString& field) const { return DBGridEh1->currentValue(field); }

// The empty code means no row has to be kept, so the cursor goes to the first hit.
void TF_SelectYG::SpeedButton6Click() { search({}); }

void TF_SelectYG::search(const QString& keepCode)
{
    const QString text = AdvEdit1->text();
    // Tag is read at each search, so a caller can set it after construction as long as it does so
    // before searching.
    const bool repairOnly = Tag == 1;
    runSearch(DBGridEh1, [&](db::RowSink& into, const QSqlDatabase& db) { mechanicList(into, db, text, repairOnly); });
    // runSearch has already put the cursor on the first row; it moves only when a code was given
    // and is among the hits.
    if (const int row = keepCode.isEmpty() ? -1 : rowOf(DBGridEh1, QStringLiteral("Personnel_id"), keepCode); row >= 0)
        DBGridEh1->setCurrentRow(row);
    // The focus returns to the search box after each search. When Enter found several hits,
    // searchBoxKey moves it on to the list after this function has returned.
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

// Without a current row the dialog stays open, so an accepted dialog had an employee under the
// cursor.
void TF_SelectYG::choose()
{
    if (DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0)
        accept();
}

void TF_SelectYG::addEmployee()
{
    if (!rights::check(rights::U_Setup, 15, this))
        return;
    TF_Set_PersonnelAdd editor(this);
    editor.exec();
    // The list is read again only when something was saved, and the cursor goes to the new
    // employee if the current text finds him.
    if (!editor.lastSaved().isEmpty())
        search(editor.lastSaved());
}

void TF_SelectYG::modifyEmployee()
{
    if (!rights::check(rights::U_Setup, 15, this) || DBGridEh1->rowCount() == 0)
        return;
    // The code is read before the editor runs, because the following search refills the grid and
    // the old cursor position no longer says which employee was edited.
    const QString code = value(QStringLiteral("Personnel_id")).toString();
    TF_Set_PersonnelAdd editor(this);
    editor.fillForModify(code);
    editor.exec();
    if (!editor.lastSaved().isEmpty())
        search(code);
}

// Enter and Space take the employee at once here, with no panel in between: Space from the search
// box, Enter from the list or on a single search hit.
bool TF_SelectYG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1) {
        if (searchBoxKey(event, AdvEdit1, DBGridEh1, [this] { SpeedButton6Click(); }, [this] { choose(); }))
            return true;
    } else if (watched == DBGridEh1->view() && isEnter(event)) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
