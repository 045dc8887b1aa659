/*
 * Builds the money dialogs and the query windows that list what they save: expense and income
 * records, deposits, withdrawals and transfers. A list window opens an editor modally, the editor
 * gathers its boxes into an input struct and passes it to a save function of the cashflow layer,
 * and the window then queries again. Both list windows use the same pair of pages, a summary and a
 * detail, which read with the filters kept from the last query. Wrapper dialogs host these windows
 * and tie the closing of one to the closing of the other. Refusals come back as outcomes, and
 * their field picks the box to focus.
 */
#include "cashflow/CashFlowForms.h"

#include "cashflow/AmountEntry.h"
#include "cashflow/CashAccounts.h"
#include "cashflow/Categories.h"
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/RightSlots.h"
#include "core/Rights.h"
#include "docservices/reports/ReportGrids.h"
#include "masterdata/EmployeeService.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/widgets/DateTimeEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using grid::Column;
using namespace cashflow;

namespace {

QSqlDatabase books() { return DM()->ADOConnection1(); }

QStringList handlers() { return masterdata::activeEmployeeNames(books(), masterdata::EmployeeOrder::AsAdded); }

void fill(QComboBox* box, const QStringList& items, const QString& select = {})
{
    // Clearing and refilling would emit index changes while the list is only half built, so
    // listeners are kept out until the final index is set.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // findText gives -1 when no item matches, which leaves the box with nothing chosen instead of
    // the first item that addItems selects by itself.
    box->setCurrentIndex(box->findText(select));
}

// A remembered combo box: restored by its saved text, saved whenever the operator changes it.
void remember(QComboBox* box, const QString& section)
{
    // The saved text is looked up among the items already in the box, so fill() has to run first.
    // The object name serves as the ini key and must be set by then too. A saved name that has
    // since left the list gives -1, an empty choice.
    box->setCurrentIndex(box->findText(IniFile(apphome::sysSetupIni()).readString(section, box->objectName())));
    // activated fires for the operator's own choice and not for setCurrentIndex, so showing an
    // existing record in the dialog does not overwrite the remembered value. The section is
    // captured by copy because the handler outlives this call.
    QObject::connect(box, &QComboBox::activated, box, [box, section](int) {
        IniFile(apphome::sysSetupIni()).writeString(section, box->objectName(), box->currentText());
    });
}

void focusAndTell(const Outcome& o, QWidget* parent, const QHash<Field, QWidget*>& boxes)
{
    // The text is shown first and the focus set afterwards. A field without an entry in the table
    // yields a null pointer, and then the message is all that happens.
    msg::info(o.text, msg::kInfoCaption, parent);
    if (QWidget* w = boxes.value(o.field))
        w->setFocus();
}

QAction* menuItem(grid::DataGrid* g, const QString& text, const std::function<void()>& run)
{
    QAction* a = g->popupMenu()->addAction(text);
    // The grid is the context object, so the connection goes away with it and the callback cannot
    // run for a destroyed grid.
    QObject::connect(a, &QAction::triggered, g, run);
    return a;
}

void onDoubleClick(grid::DataGrid* g, const std::function<void()>& run)
{
    // The clicked index is dropped: the callbacks work on the grid's current row and check for one
    // themselves.
    QObject::connect(g->view(), &QTableView::doubleClicked, g, [run](const QModelIndex&) { run(); });
}

// Sits in front of an amount box and translates each key press for amountKeyFilter, which decides
// whether the key reaches the box and whether the focus moves on.
class AmountKeys : public QObject {
public:
    // The edit box is the parent, so the filter is destroyed with it and needs no other owner. The
    // next widget is held as a plain pointer and must live as long as the edit box receives keys;
    // null means Enter has nowhere to go.
    AmountKeys(QLineEdit* edit, QWidget* next) : QObject(edit), m_edit(edit), m_next(next) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        AmountKey key = AmountKey::Other;
        QChar ch;
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter, and both have to
        // count as Enter.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            key = AmountKey::Enter;
        else if (k->key() == Qt::Key_Backspace)
            key = AmountKey::Backspace;
        else if (k->text().size() == 1 && k->text().at(0).isPrint()) {
            key = AmountKey::Char;
            ch = k->text().at(0);
        } else
            return false; // arrows, Tab, Delete and the like keep their own meaning
        // A key typed over a selection replaces it: judge it against the text without it.
        QString text = m_edit->text();
        int caret = m_edit->cursorPosition();
        // With "12.50" in the box and "2.5" selected, the start is 1 and the length 3, so a typed
        // 7 is judged as an insertion at position 1 of "10". Backspace keeps the full text and the
        // caret as they are.
        if (m_edit->hasSelectedText() && key == AmountKey::Char) {
            caret = m_edit->selectionStart();
            text.remove(caret, m_edit->selectionLength());
        }
        const KeyVerdict v = amountKeyFilter(text, caret, key, ch);
        if (v.moveFocus && m_next)
            m_next->setFocus();
        // Returning true swallows the event, so the edit box never sees a key that was not passed.
        // Moving the focus is a separate answer and can come with either result.
        return !v.pass;
    }

private:
    QLineEdit* m_edit;
    QWidget* m_next;
};

} // namespace

// --- shared

namespace cashflow {

QueryDialog::QueryDialog(QWidget* parent) : QDialog(parent) {}

void QueryDialog::setBody(reports::QueryWindow* body)
{
    // Call this once, with a fully built window: the title is copied here and does not follow
    // later changes, and a widget can hold only one layout.
    m_body = body;
    // The filter is how the dialog learns that the window has closed itself, for example through
    // its exit button.
    body->installEventFilter(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(body);
    setWindowTitle(body->windowTitle());
    resize(900, 560);
}

bool QueryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A window closing by itself has to end the dialog around it. The reject is queued because the
    // window is still inside its close event at this point. When done() started the closing,
    // m_closing is set and no second reject is queued.
    if (watched == m_body && event->type() == QEvent::Close && !m_closing)
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void QueryDialog::done(int r)
{
    // accept and reject both end up here, so the window gets its close event however the dialog is
    // dismissed. The flag must be set before close(), since that call runs eventFilter at once;
    // set later, the filter would queue another reject.
    if (m_body && !m_closing) {
        m_closing = true;
        m_body->close();
    }
    QDialog::done(r);
}

void filterAmountKeys(QLineEdit* edit, QWidget* next) { edit->installEventFilter(new AmountKeys(edit, next)); }

std::function<void()> TwoPageList::pageQuery(int page)
{
    // The filters are fetched when the page runs, not when this function is called. Both pages
    // therefore read with what the last query took from the bar, even if the operator has changed
    // the boxes since.
    return [this, page] { read(page, lastQuery<Filters>()); };
}

void TwoPageList::setPages(reports::QueryFrame frame)
{
    // Hands the frame the function that captures the filters, the counterpart of lastQuery in
    // pageQuery(): both sides must use the same Filters type. The frame is moved on right after,
    // so callers have to finish setting it up before they call this.
    frame.takes([this] { return filters(); });
    setFrame(std::move(frame));
}

} // namespace cashflow

namespace {

// Enter runs along a money dialog's boxes in turn; the amount box moves on through its key filter.
void enterAlong(std::initializer_list<QWidget*> boxes, QLineEdit* amount)
{
    QWidget* from = nullptr;
    // The first box has no predecessor, so six boxes give five links. With {AdvComboBox1,
    // AdvEdit1, AdvComboBox2} and AdvEdit1 as the amount, the first link is a plain enterMovesTo
    // and the second installs the key filter on AdvEdit1. An amount box placed last would get no
    // filter, because filters are installed while handling the box that follows.
    for (QWidget* to : boxes) {
        if (from && from == amount)
            filterAmountKeys(amount, to);
        else if (from)
            enterMovesTo(from, to);
        from = to;
    }
}

// A money dialog's box over its save ("Button1") and exit ("Button2") buttons.
void boxOverButtons(QDialog* dialog, QGroupBox* box, QPushButton*& save, QPushButton*& exit)
{
    // Both parameters are references to the dialog's own fields, which get their values here.
    // Connecting the save button or listing it in the Enter chain has to wait until this call is
    // over.
    save = button(dialog, QStringLiteral("Button1"), kSave);
    exit = exitButton(dialog, QStringLiteral("Button2"), kExit);
    auto* v = new QVBoxLayout(dialog);
    v->addWidget(box);
    v->addLayout(buttonRow({save, exit}));
}

// Runs a money dialog's save; a refusal is shown and focuses the box its field names. True when
// the save passed.
template <class Result>
bool savePassed(QWidget* dialog, const std::function<Result()>& save, const QHash<Field, QWidget*>& boxes)
{
    Result o;
    // The result is carried out of the callback through the captured variable. When guardedSave
    // reports failure, that variable may never have been assigned, so it is not looked at.
    if (!guardedSave(dialog, [&] { o = save(); }))
        return false;
    if (!o.ok()) {
        // Any result type works here as long as it has ok() and can be passed as an Outcome;
        // SavedMovement is used this way beside Outcome itself.
        focusAndTell(o, dialog, boxes);
        return false;
    }
    return true;
}

// A combo box's items.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A name box refilled with "所有" and the names, keeping the shown name where it is still there.
void refillNames(QComboBox* box, const QStringList& names)
{
    // The shown name has to be read before clear() wipes it.
    const QString shown = box->currentText();
    // Without the block, a window that queries again on a change of this box could do so in the
    // middle of the refill.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QStringLiteral("所有"));
    box->addItems(names);
    // A name that is gone gives -1, which max turns into 0, the "所有" entry. The box is thus never
    // left without a choice by a refill.
    box->setCurrentIndex(std::max(0, box->findText(shown)));
}

// The bar and pages the records and accounts windows share: the date bar, the name box, "查询"
// and the summary and detail grids in their tabs, each with the filter row under its titles.
template <class Window>
void buildPages(Window* w, const QList<Column>& summary, const QList<Column>& detail, const QString& summaryTab, const QString& detailTab)
{
    // Only creates the widgets and stores them in the window's fields. layOutPages() and
    // pagesFrame() read those fields, so this has to come first.
    w->dates = new reportkit::DateRangeBar(w);
    w->AdvComboBox4 = combo(w, QStringLiteral("AdvComboBox4"));
    w->BitBtn1 = button(w, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    w->PageControl1 = new QTabWidget(w);
    w->PageControl1->setObjectName(QStringLiteral("PageControl1"));
    w->DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), w->PageControl1);
    w->DBGridEh1->setColumns(summary);
    w->DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), w->PageControl1);
    w->DBGridEh2->setColumns(detail);
    // The tab order is a contract: the summary is page 0 and the detail page 1, as in the frame's
    // page list, in read() and in showQueried(1).
    w->PageControl1->addTab(w->DBGridEh1, summaryTab);
    w->PageControl1->addTab(w->DBGridEh2, detailTab);
    w->DBGridEh1->setFilterRowVisible(true);
    w->DBGridEh2->setFilterRowVisible(true);
}

// The tools over the bar ("Label3" captions the name box), the pages, the status line under them.
template <class Window>
void layOutPages(Window* w, std::initializer_list<QWidget*> tools, const QString& nameCaption, const QString& status)
{
    auto* statusLine = label(w, QStringLiteral("StatusBar1"), status);
    auto* v = new QVBoxLayout(w);
    v->addLayout(row(tools, {}));
    v->addLayout(row({w->dates, label(w, QStringLiteral("Label3"), nameCaption), w->AdvComboBox4, w->BitBtn1}, {}));
    // The stretch factor gives the pages all the spare height; the bar and the status line keep
    // their own.
    v->addWidget(w->PageControl1, 1);
    v->addWidget(statusLine);
}

// The frame of those pages: both grids' layouts kept, the summary first, queried at opening.
template <class Window>
reports::QueryFrame pagesFrame(Window* w, QToolButton* exportButton, QToolButton* printButton, const QString& summaryTitle,
                               std::function<void()> summary, const QString& detailTitle, std::function<void()> detail)
{
    reports::QueryFrame f;
    f.dates = w->dates;
    f.queryButton = w->BitBtn1;
    f.exportButton = exportButton;
    f.printButton = printButton;
    f.tabs = w->PageControl1;
    // Listed in the same order as the tabs, each grid with its title and the callback that fills
    // it.
    f.pages = {{w->DBGridEh1, summaryTitle, std::move(summary)}, {w->DBGridEh2, detailTitle, std::move(detail)}};
    // The requery list is left empty here; a window that wants the name box to query on change
    // adds it before setPages().
    f.runAtOpen = true;
    f.layouts = {w->DBGridEh1, w->DBGridEh2};
    return f;
}

} // namespace

// --- panel

TF_Money::TF_Money(QWidget* parent)
    : docentry::FunctionPanel({"Money1",
                               "钱流管理",
                               "F_Money1",
                               "TF_Money",
                               {{"AdvShapeButton1", "费用支出"},
                                {"AdvShapeButton2", "其它收入"},
                                {"AdvShapeButton3", "现金银行"},
                                {"AdvShapeButton4", "经营情况表"}},
                               {},
                               {}},
                              parent)
{
}

// --- categories

TF_Fy_Sr::TF_Fy_Sr(const QString& kind, qint64 id, QWidget* parent) : QDialog(parent), CategoryKind(kind), CategoryId(id)
{
    setObjectName(QStringLiteral("F_Fy_Sr"));
    setWindowTitle(kind + QStringLiteral("设置"));
    Label1 = label(this, QStringLiteral("Label1"), kind + QStringLiteral("名称："));
    AdvEdit2 = edit(this, QStringLiteral("AdvEdit2"));
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    Button1 = button(this, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"), kExit);
    Rows rows(this, Rows::Nested);
    rows.add(Label1, AdvEdit2).add(QStringLiteral("备    注："), AdvEdit1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(buttonRow({Button1, Button2}));
    enterMovesTo(AdvEdit2, AdvEdit1);
    enterMovesTo(AdvEdit1, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Fy_Sr::save);
}

void TF_Fy_Sr::save()
{
    // The kind and id given at construction decide which category is written. Only the name has a
    // box to focus on refusal. The dialog closes just when the save passed, so after a refusal the
    // typed text is still there to correct.
    if (savePassed<Outcome>(this, [&] { return saveCategory(books(), CategoryKind, CategoryId, AdvEdit2->text(), AdvEdit1->text()); },
                            {{Field::Name, AdvEdit2}}))
        accept();
}

TF_Set_Fy_Sr::TF_Set_Fy_Sr(const QString& kind, QWidget* parent) : QDialog(parent), CategoryKind(kind)
{
    setObjectName(QStringLiteral("F_Set_Fy_Sr"));
    // Any word other than kIncomeWord is treated as an expense for the titles, while the word
    // itself is what the queries receive.
    const bool income = kind == kIncomeWord;
    setWindowTitle(income ? QStringLiteral("收入设置") : QStringLiteral("费用设置"));
    SpeedButton5 = toolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("添加"));
    SpeedButton7 = toolButton(this, QStringLiteral("SpeedButton7"), QStringLiteral("修改"));
    SpeedButton8 = toolButton(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), QStringLiteral("退出"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({Column(QStringLiteral("mc"), income ? QStringLiteral("收入名称") : QStringLiteral("费用名称")).withWidth(160),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(200)});
    DBGridEh1->setFilterRowVisible(true);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton13}, {}));
    v->addWidget(DBGridEh1, 1);
    resize(420, 360);
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { edit(false); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { edit(true); });
    connect(SpeedButton8, &QToolButton::clicked, this, &TF_Set_Fy_Sr::remove);
    connect(SpeedButton13, &QToolButton::clicked, this, &QDialog::reject);
    onDoubleClick(DBGridEh1, [this] { edit(true); });
    // Comes last because the grid needs its columns before it is filled.
    reload();
}

void TF_Set_Fy_Sr::reload()
{
    categoryList(*DBGridEh1, books(), CategoryKind);
}

void TF_Set_Fy_Sr::edit(bool modify)
{
    // Adding needs no row; only modifying does. A double click also arrives here as a modify and
    // is stopped when no row is current.
    if (modify && !reports::hasCurrentRow(DBGridEh1))
        return;
    // An id of 0 stands for a new category; modifying passes the id of the current row.
    TF_Fy_Sr editor(CategoryKind, modify ? DBGridEh1->currentValue(QStringLiteral("id")).toLongLong() : 0, this);
    if (modify) {
        // The editor starts from the values shown in the grid, without reading the category from
        // the database again.
        editor.AdvEdit2->setText(DBGridEh1->currentValue(QStringLiteral("mc")).toString());
        editor.AdvEdit1->setText(DBGridEh1->currentValue(QStringLiteral("bz")).toString());
    }
    if (editor.exec() == QDialog::Accepted)
        reload();
}

void TF_Set_Fy_Sr::remove()
{
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    // Read once at the start, so the check and the delete refer to the same category whatever
    // happens to the grid in between.
    const qint64 id = DBGridEh1->currentValue(QStringLiteral("id")).toLongLong();
    // Asked before the question, so the operator is not made to confirm a delete that would be
    // refused anyway.
    const Outcome used = categoryDeletable(books(), CategoryKind, id);
    if (!used.ok()) {
        msg::info(used.text, msg::kInfoCaption, this);
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该信息吗?"), msg::kQuestionCaption, this))
        return;
    Outcome o;
    if (!guardedSave(this, [&] { o = deleteCategory(books(), CategoryKind, id); }))
        return;
    // The delete can still refuse after the earlier check. The list is reloaded in that case too,
    // so it shows what the table now holds.
    if (!o.ok())
        msg::info(o.text, msg::kInfoCaption, this);
    reload();
}

// --- expense and income records

TF_Money_OutAdd::TF_Money_OutAdd(RecordKind k, QWidget* parent) : QDialog(parent), kind(k)
{
    const RecordTexts& t = recordTexts(kind);
    const bool income = kind == RecordKind::Income;
    // Also the ini section under which the boxes are remembered, so income and expense each keep
    // their own last choices.
    setObjectName(income ? QStringLiteral("F_Money_InAdd") : QStringLiteral("F_Money_OutAdd"));
    setWindowTitle(income ? QStringLiteral("添加其它收入") : QStringLiteral("添加支出费用"));
    auto* box = new QGroupBox(income ? QStringLiteral("其它收入") : QStringLiteral("支出费用"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    AdvComboBox1 = combo(box, QStringLiteral("AdvComboBox1"));
    SpeedButton1 = toolButton(box, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(t.kindWord + QStringLiteral("设置"));
    AdvEdit1 = edit(box, QStringLiteral("AdvEdit1"));
    AdvEdit1->setText(QStringLiteral("0.00"));
    AdvComboBox2 = combo(box, QStringLiteral("AdvComboBox2"));
    AdvComboBox3 = combo(box, QStringLiteral("AdvComboBox3"));
    AdvEdit2 = edit(box, QStringLiteral("AdvEdit2"));
    DateTimePicker1 = dateEdit(box, QStringLiteral("DateTimePicker1"));
    Rows rows(box);
    rows.add(t.nameTitle + u'：', AdvComboBox1, SpeedButton1)
        .add(t.amountTitle + u'：', AdvEdit1)
        .add(QStringLiteral("经办人："), AdvComboBox2)
        .add(t.settlementTitle + u'：', AdvComboBox3)
        .add(QStringLiteral("备注信息："), AdvEdit2)
        .add(QStringLiteral("日    期："), DateTimePicker1);
    boxOverButtons(this, box, Button1, Button2);

    // Filling has to precede remember(), which finds the saved text among the items.
    fill(AdvComboBox1, categoryNames(books(), t.kindWord));
    fill(AdvComboBox2, handlers());
    fill(AdvComboBox3, accountNames(books()));
    const QString section = objectName();
    for (QComboBox* c : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        remember(c, section);
    // The category button and the date box are not in the chain: Enter goes from the remark
    // straight to the save button.
    enterAlong({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvComboBox3, AdvEdit2, Button1}, AdvEdit1);
    connect(Button1, &QPushButton::clicked, this, &TF_Money_OutAdd::save);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Money_OutAdd::chooseCategories);
}

void TF_Money_OutAdd::load(qint64 id, const QString& category, const QString& amount, const QString& handler,
                           const QString& settlement, const QString& remark, const QString& rq)
{
    // This id is what save() passes on, turning the dialog from adding a record into changing an
    // existing one.
    Tag = id;
    setWindowTitle(kind == RecordKind::Income ? QStringLiteral("修改其它收入") : QStringLiteral("修改费用支出"));
    // Replaces the remembered choices set by the constructor, without saving them back. A name
    // that is no longer in its list leaves the box empty, and the operator has to choose again.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(category));
    AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(handler));
    AdvComboBox3->setCurrentIndex(AdvComboBox3->findText(settlement));
    AdvEdit1->setText(amount);
    AdvEdit2->setText(remark);
    const QDateTime when = datetext::parse(rq);
    // A date text that cannot be parsed leaves the date box as the constructor set it.
    if (when.isValid())
        DateTimePicker1->setDate(when.date());
}

void TF_Money_OutAdd::save()
{
    if (!takeEdit(this))
        return;
    // An emptied amount box counts as zero. The 0 is written back into the box, so the operator
    // sees the figure that the save is judging.
    if (AdvEdit1->text().trimmed().isEmpty())
        AdvEdit1->setText(QStringLiteral("0"));
    RecordInput in;
    in.id = Tag;
    in.category = AdvComboBox1->currentText();
    in.amountText = AdvEdit1->text();
    in.handler = AdvComboBox2->currentText();
    in.settlement = AdvComboBox3->currentText();
    in.remark = AdvEdit2->text();
    in.day = DateTimePicker1->date();
    // The table ties each field a refusal can name to its box; a field left out would show its
    // message without moving the focus. The callback may capture the input by reference because it
    // runs before this call returns.
    if (savePassed<Outcome>(this, [&] { return saveRecord(DM()->ledgerContext(), kind, in); },
                            {{Field::Amount, AdvEdit1}, {Field::Category, AdvComboBox1}, {Field::Handler, AdvComboBox2},
                             {Field::Settlement, AdvComboBox3}, {Field::Date, DateTimePicker1}}))
        accept();
}

void TF_Money_OutAdd::chooseCategories()
{
    const QString kindWord = recordTexts(kind).kindWord;
    {
        // The inner scope destroys the list dialog before the box is refilled.
        TF_Set_Fy_Sr list(kindWord, this);
        list.exec();
    }
    // Refilled however the list was closed, since changes made there are stored at once. The
    // current text is taken as an argument before fill() clears the box; if that category was
    // renamed or deleted, nothing is chosen afterwards.
    fill(AdvComboBox1, categoryNames(books(), kindWord), AdvComboBox1->currentText());
}

namespace cashflow {

RecordsWindow::RecordsWindow(RecordKind k, QWidget* parent)
    : TwoPageList(k == RecordKind::Income ? QStringLiteral("F_Money_In") : QStringLiteral("F_Money_Out"),
                  k == RecordKind::Income ? QStringLiteral("其它收入") : QStringLiteral("费用支出"), parent),
      kind(k)
{
    // The base class is built before the kind member exists, which is why its arguments use the
    // parameter k; from here on the member can be used.
    const RecordTexts& t = recordTexts(kind);
    const bool income = kind == RecordKind::Income;
    const QString addText = income ? QStringLiteral("添加收入") : QStringLiteral("添加支出");
    SpeedButton10 = tool(this, QStringLiteral("SpeedButton10"), addText, QStringLiteral("快捷键是：F2"));
    SpeedButton12 = tool(this, QStringLiteral("SpeedButton12"), QStringLiteral("导出"), QStringLiteral("快捷键是：F3"));
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("打印"), QStringLiteral("快捷键是：F4"));
    SpeedButton2 = tool(this, QStringLiteral("SpeedButton2"), QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));
    // The column names must match the fields returned by the queries in read(); add(), modify()
    // and showDetail() rely on some of them as well.
    buildPages(this,
               {Column(QStringLiteral("mc"), t.nameTitle).withWidth(180),
                Column(QStringLiteral("zje"), QStringLiteral("发生金额"), 2).withWidth(120).footerSum()},
               {Column(QStringLiteral("mc"), t.nameTitle).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                Column(QStringLiteral("rq"), QStringLiteral("日期")).withWidth(140).footerCount(),
                Column(QStringLiteral("je"), t.amountTitle, 2).withWidth(100).footerSum(),
                Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(80),
                Column(QStringLiteral("Settlement"), t.settlementTitle).withWidth(90),
                Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160)},
               t.kindWord + QStringLiteral("汇总"), t.kindWord + QStringLiteral("明细"));

    const QString modifyText = income ? QStringLiteral("修改收入") : QStringLiteral("修改支出");
    const QString deleteText = income ? QStringLiteral("删除收入") : QStringLiteral("删除支出");
    menuItem(DBGridEh1, addText, [this] { add(); });
    menuItem(DBGridEh1, QStringLiteral("导    出"), [this] { exportActive(); });
    menuItem(DBGridEh1, QStringLiteral("打    印"), [this] { printActive(); });
    menuItem(DBGridEh1, QStringLiteral("查看明细"), [this] { showDetail(); });
    menuItem(DBGridEh2, addText, [this] { add(); });
    menuItem(DBGridEh2, modifyText, [this] { modify(); });
    menuItem(DBGridEh2, deleteText, [this] { remove(); });
    menuItem(DBGridEh2, QStringLiteral("导    出"), [this] { exportActive(); });
    menuItem(DBGridEh2, QStringLiteral("打    印"), [this] { printActive(); });
    // On the summary a double click drills down to the category's records; on the detail it opens
    // the record for editing.
    onDoubleClick(DBGridEh1, [this] { showDetail(); });
    onDoubleClick(DBGridEh2, [this] { modify(); });

    layOutPages(this, {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton2}, t.nameTitle + u'：',
                QStringLiteral("  F2-%1 F3-导出 F4-打印 Esc-退出").arg(addText));

    // The export and print buttons get no connection here: they are passed to the frame below, and
    // F3 and F4 merely press them.
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { add(); });
    connect(SpeedButton2, &QToolButton::clicked, this, &QWidget::close);
    onKey(this, QKeySequence(Qt::Key_F2), SpeedButton10);
    onKey(this, QKeySequence(Qt::Key_F3), SpeedButton12);
    onKey(this, QKeySequence(Qt::Key_F4), SpeedButton3);

    // Has to be done before setPages(), because filters() reads this box and the frame is set to
    // query at opening.
    AdvComboBox4->addItem(QStringLiteral("所有"));
    AdvComboBox4->addItems(categoryNames(books(), t.kindWord));
    AdvComboBox4->setCurrentIndex(0);

    reports::QueryFrame f = pagesFrame(this, SpeedButton12, SpeedButton3, t.kindWord + QStringLiteral("汇总表"), pageQuery(0),
                                       t.kindWord + QStringLiteral("明细表"), pageQuery(1));
    // Only the expense window queries again when the name box changes; the income window leaves
    // the requery list empty.
    if (!income)
        f.requery = {AdvComboBox4};
    setPages(std::move(f));
}

// The "所有" entry is passed on as its plain text; telling it apart from a real category is left to
// the query functions.
TwoPageList::Filters RecordsWindow::filters() const { return {dates->from(), dates->to(), AdvComboBox4->currentText()}; }

void RecordsWindow::read(int page, const Filters& f)
{
    // Reached through pageQuery(), with page 0 for the summary and 1 for the detail.
    if (page == 0)
        reports::showRows(DBGridEh1, books(), recordSummaryQuery(kind, f.from, f.to, f.name));
    else
        reports::showRows(DBGridEh2, books(), recordDetailQuery(kind, f.from, f.to, f.name));
}

void RecordsWindow::refresh(const QStringList& categories)
{
    // The refill emits no signals, so it starts no query of its own; the refresh after it is what
    // updates the pages.
    refillNames(AdvComboBox4, categories);
    QueryWindow::refresh();
}

void RecordsWindow::add()
{
    TF_Money_OutAdd d(kind, this);
    // The dialog's category box is used as the new name list because it may have been refilled
    // from the category editor while the dialog was open. A cancelled dialog changes nothing here.
    if (d.exec() == QDialog::Accepted)
        refresh(itemsOf(d.AdvComboBox1));
}

void RecordsWindow::modify()
{
    // The position differs by kind: 7 for income and 5 for expenses. remove() uses the one after
    // it, 8 or 6.
    if (!rights::check(rights::U_Money, kind == RecordKind::Income ? 7 : 5, this))
        return;
    if (!reports::hasCurrentRow(DBGridEh2))
        return;
    TF_Money_OutAdd d(kind, this);
    const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
    // The values come from the detail row. The amount goes through Money so that the box starts
    // with the same text form as elsewhere, not with the raw database value.
    d.load(v("id").toLongLong(), v("mc").toString(), money::moneyText(money::Money::fromVariant(v("je"))),
           v("Personnel_Name").toString(), v("Settlement").toString(), v("bz").toString(), v("rq").toString());
    // Unlike add(), this reads the category names from the database again.
    if (d.exec() == QDialog::Accepted)
        refresh(categoryNames(books(), recordTexts(kind).kindWord));
}

void RecordsWindow::remove()
{
    // Right, row and question are checked in this order, so the operator is asked only about a
    // delete that can be attempted.
    if (!rights::check(rights::U_Money, kind == RecordKind::Income ? 8 : 6, this))
        return;
    if (!reports::hasCurrentRow(DBGridEh2))
        return;
    if (!msg::ask(recordTexts(kind).deleteQuestion, msg::kQuestionCaption, this))
        return;
    Outcome o;
    if (!guardedSave(this, [&] { o = deleteRecord(DM()->ledgerContext(), kind, DBGridEh2->currentValue(QStringLiteral("id")).toLongLong()); }))
        return;
    // A refusal is shown, yet the pages are still refreshed, as the record may have changed in the
    // meantime.
    if (!o.ok())
        msg::info(o.text, msg::kInfoCaption, this);
    QueryWindow::refresh();
}

void RecordsWindow::showDetail()
{
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    // A name missing from the box gives -1 and falls back to entry 0, "所有", so the detail then
    // covers every category. AccountsWindow::showDetail() has no such fallback.
    const int i = AdvComboBox4->findText(DBGridEh1->currentValue(QStringLiteral("mc")).toString());
    {
        // In the expense window a change of this box starts a query; blocking it leaves
        // showQueried(1) as the only one.
        const QSignalBlocker block(AdvComboBox4);
        AdvComboBox4->setCurrentIndex(i < 0 ? 0 : i);
    }
    showQueried(1);
}

} // namespace cashflow

TF_Money_Out::TF_Money_Out(QWidget* parent, RecordKind kind) : QueryDialog(parent)
{
    setObjectName(kind == RecordKind::Income ? QStringLiteral("F_Money_In") : QStringLiteral("F_Money_Out"));
    // Built in full before setBody(), which copies the window's title. The window and this dialog
    // carry the same object name.
    body = new RecordsWindow(kind, this);
    setBody(body);
}

// --- cash and bank

TF_Money_Yh_Crk::TF_Money_Yh_Crk(bool deposit, QWidget* parent) : QDialog(parent), Tag(deposit ? 2 : 1)
{
    // Tag is 2 for a deposit and 1 for a withdrawal, and save() tests for 2. The object name is
    // the same for both directions, so they share one set of remembered choices.
    setObjectName(QStringLiteral("F_Money_Yh_Crk"));
    const QString word = deposit ? QStringLiteral("入款") : QStringLiteral("出款");
    setWindowTitle(word);
    GroupBox1 = new QGroupBox(word + QStringLiteral("金额"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdvComboBox1 = combo(GroupBox1, QStringLiteral("AdvComboBox1"));
    SpeedButton1 = toolButton(GroupBox1, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    AdvEdit1 = edit(GroupBox1, QStringLiteral("AdvEdit1"));
    AdvEdit1->setText(QStringLiteral("0.00"));
    AdvComboBox2 = combo(GroupBox1, QStringLiteral("AdvComboBox2"));
    AdvEdit2 = edit(GroupBox1, QStringLiteral("AdvEdit2"));
    // Starts at the current moment but displays and edits only the date. save() takes the day from
    // here and the time from m_opened.
    DateTimePicker1 = new widgets::DateTimeEdit(QDateTime::currentDateTime(), GroupBox1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    Label2 = label(GroupBox1, QStringLiteral("Label2"), word + QStringLiteral("金额："));
    Rows rows(GroupBox1);
    rows.add(QStringLiteral("账户名称："), AdvComboBox1, SpeedButton1)
        .add(Label2, AdvEdit1)
        .add(QStringLiteral("经办人："), AdvComboBox2)
        .add(QStringLiteral("备注信息："), AdvEdit2)
        .add(QStringLiteral("日    期："), DateTimePicker1);
    // Sets Button1, which the Enter chain and the connection below depend on.
    boxOverButtons(this, GroupBox1, Button1, Button2);
    fill(AdvComboBox1, accountNames(books()));
    fill(AdvComboBox2, handlers());
    remember(AdvComboBox1, objectName());
    remember(AdvComboBox2, objectName());
    enterAlong({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvEdit2, Button1}, AdvEdit1);
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Crk::save);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Money_Yh_Crk::chooseAccounts);
}

void TF_Money_Yh_Crk::save()
{
    if (!takeEdit(this))
        return;
    MovementInput in;
    // AccountsWindow::modify() puts the movement's id here before opening the dialog; a dialog
    // opened for a new movement leaves it untouched.
    in.id = Hint;
    in.deposit = Tag == 2;
    in.account = AdvComboBox1->currentText();
    in.amountText = AdvEdit1->text();
    in.handler = AdvComboBox2->currentText();
    in.remark = AdvEdit2->text();
    in.day = DateTimePicker1->date();
    in.time = m_opened;
    // The account is reported under the settlement field, hence its pairing with the first box.
    if (savePassed<SavedMovement>(this, [&] { return saveMovement(DM()->ledgerContext(), in); },
                                  {{Field::Settlement, AdvComboBox1}, {Field::Handler, AdvComboBox2}, {Field::Amount, AdvEdit1},
                                   {Field::Date, DateTimePicker1}}))
        reject(); // the window refreshes whatever the result
}

void TF_Money_Yh_Crk::chooseAccounts()
{
    // Editing the account list needs its own right; without it the box is not refilled either.
    if (!rights::check(rights::U_Setup, 26, this))
        return;
    // The account dialog is obtained by name from the registry, so this code does not depend on
    // its class. With no factory registered nothing opens, but the names are still read again.
    if (const functions::FormFactory make = functions::Registry::instance().form(QStringLiteral("TF_Set_Settlement"))) {
        // The widget also has this dialog as its parent; deleting it through the pointer removes
        // it from the parent's children, so it is not deleted twice.
        std::unique_ptr<QWidget> w(make(this));
        if (auto* d = qobject_cast<QDialog*>(w.get()))
            d->exec();
    }
    fill(AdvComboBox1, accountNames(books()), AdvComboBox1->currentText());
}

TF_Money_Yh_Zz::TF_Money_Yh_Zz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Yh_Zz"));
    setWindowTitle(QStringLiteral("转账"));
    auto* box = new QGroupBox(QStringLiteral("转账金额"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    AdvComboBox1 = combo(box, QStringLiteral("AdvComboBox1"));
    AdvComboBox3 = combo(box, QStringLiteral("AdvComboBox3"));
    AdvEdit1 = edit(box, QStringLiteral("AdvEdit1"));
    AdvEdit1->setText(QStringLiteral("0.00"));
    AdvComboBox2 = combo(box, QStringLiteral("AdvComboBox2"));
    AdvEdit2 = edit(box, QStringLiteral("AdvEdit2"));
    DateTimePicker1 = dateEdit(box, QStringLiteral("DateTimePicker1"));
    Rows rows(box);
    rows.add(QStringLiteral("出款账户："), AdvComboBox1)
        .add(QStringLiteral("入款账户："), AdvComboBox3)
        .add(QStringLiteral("出款金额："), AdvEdit1)
        .add(QStringLiteral("经办人："), AdvComboBox2)
        .add(QStringLiteral("备注信息："), AdvEdit2)
        .add(QStringLiteral("日    期："), DateTimePicker1);
    boxOverButtons(this, box, Button1, Button2);
    // Read once and used for both boxes, so the two sides offer the same accounts.
    const QStringList accounts = accountNames(books());
    fill(AdvComboBox1, accounts);
    fill(AdvComboBox3, accounts);
    fill(AdvComboBox2, handlers());
    // Only the handler is remembered. Both account boxes start empty, so each transfer has its
    // accounts chosen afresh.
    remember(AdvComboBox2, objectName());
    enterAlong({AdvComboBox1, AdvComboBox3, AdvEdit1, AdvComboBox2, AdvEdit2, Button1}, AdvEdit1);
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Zz::save);
}

void TF_Money_Yh_Zz::save()
{
    if (!takeEdit(this))
        return;
    TransferInput in;
    // As in the deposit dialog, the id is filled in by AccountsWindow::modify() when an existing
    // transfer is opened.
    in.id = Hint;
    in.outAccount = AdvComboBox1->currentText();
    in.inAccount = AdvComboBox3->currentText();
    in.amountText = AdvEdit1->text();
    in.handler = AdvComboBox2->currentText();
    in.remark = AdvEdit2->text();
    in.day = DateTimePicker1->date();
    // The two accounts have separate fields, so a refusal can focus the side it concerns. Success
    // also ends in reject(), so the result of exec() says nothing about whether a transfer was
    // saved.
    if (savePassed<SavedMovement>(this, [&] { return saveTransfer(DM()->ledgerContext(), in); },
                                  {{Field::OutAccount, AdvComboBox1}, {Field::InAccount, AdvComboBox3}, {Field::Handler, AdvComboBox2},
                                   {Field::Amount, AdvEdit1}, {Field::Date, DateTimePicker1}}))
        reject();
}

namespace cashflow {

AccountsWindow::AccountsWindow(QWidget* parent) : TwoPageList(QStringLiteral("F_Money_Yh"), QStringLiteral("现金银行"), parent)
{
    SpeedButton12 = tool(this, QStringLiteral("SpeedButton12"), QStringLiteral("入款"), QStringLiteral("快捷键是：F2"));
    SpeedButton10 = tool(this, QStringLiteral("SpeedButton10"), QStringLiteral("出款"), QStringLiteral("快捷键是：F3"));
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("转账"), QStringLiteral("快捷键是：F4"));
    SpeedButton4 = tool(this, QStringLiteral("SpeedButton4"), QStringLiteral("导出"), QStringLiteral("快捷键是：F5"));
    SpeedButton5 = tool(this, QStringLiteral("SpeedButton5"), QStringLiteral("打印"), QStringLiteral("快捷键是：F6"));
    SpeedButton2 = tool(this, QStringLiteral("SpeedButton2"), QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));
    // The hidden T_ID column of the detail carries the movement's id, which editableMovement()
    // reads from the current row.
    buildPages(this,
               {Column(QStringLiteral("Settlement"), QStringLiteral("账户名称")).withWidth(180),
                Column(QStringLiteral("je"), QStringLiteral("发生金额"), 2).withWidth(120).footerSum()},
               {Column(QStringLiteral("Settlement"), QStringLiteral("账户名称")).withWidth(120).footerLabel(QStringLiteral("记录数：")),
                Column(QStringLiteral("rq"), QStringLiteral("发生日期")).withWidth(140).footerCount(),
                Column(QStringLiteral("zje"), QStringLiteral("发生金额"), 2).withWidth(100).footerSum(),
                Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(80),
                Column(QStringLiteral("sm"), QStringLiteral("说明")).withWidth(240),
                Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(140),
                Column(QStringLiteral("T_ID"), QStringLiteral("T_ID")).hidden()},
               QStringLiteral("账户情况汇总"), QStringLiteral("账户情况明细"));

    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2}) {
        menuItem(g, QStringLiteral("入    款"), [this] { deposit(true); });
        menuItem(g, QStringLiteral("出    款"), [this] { deposit(false); });
        menuItem(g, QStringLiteral("转    账"), [this] { transfer(); });
        // Changing and deleting need the id of a single movement, which only the detail rows have.
        if (g == DBGridEh2) {
            menuItem(g, QStringLiteral("修    改"), [this] { modify(); });
            menuItem(g, QStringLiteral("删    除"), [this] { remove(); });
        }
        menuItem(g, QStringLiteral("导    出"), [this] { exportActive(); });
        menuItem(g, QStringLiteral("打    印"), [this] { printActive(); });
    }
    menuItem(DBGridEh1, QStringLiteral("查看账户明细"), [this] { showDetail(); });
    onDoubleClick(DBGridEh1, [this] { showDetail(); });
    onDoubleClick(DBGridEh2, [this] { modify(); });

    layOutPages(this, {SpeedButton12, SpeedButton10, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton2}, QStringLiteral("账户名称："),
                QStringLiteral("  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出"));

    connect(SpeedButton12, &QToolButton::clicked, this, [this] { deposit(true); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { deposit(false); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { transfer(); });
    connect(SpeedButton2, &QToolButton::clicked, this, &QWidget::close);
    // F2 to F4 press buttons connected above, while F5 and F6 press the export and print buttons
    // that are handed to the frame below.
    onKey(this, QKeySequence(Qt::Key_F2), SpeedButton12);
    onKey(this, QKeySequence(Qt::Key_F3), SpeedButton10);
    onKey(this, QKeySequence(Qt::Key_F4), SpeedButton3);
    onKey(this, QKeySequence(Qt::Key_F5), SpeedButton4);
    onKey(this, QKeySequence(Qt::Key_F6), SpeedButton5);

    fillAccounts(accountNames(books()));
    AdvComboBox4->setCurrentIndex(0);

    reports::QueryFrame f = pagesFrame(this, SpeedButton4, SpeedButton5, QStringLiteral("账户情况汇总表"), pageQuery(0),
                                       QStringLiteral("账户情况明细表"), pageQuery(1));
    // A change of account queries again. Code that sets the box itself therefore blocks its
    // signals, as refillNames() and showDetail() do.
    f.requery = {AdvComboBox4};
    setPages(std::move(f));
}

TwoPageList::Filters AccountsWindow::filters() const
{
    // No item chosen (a drilled name the list lacks) filters on the empty name.
    return {dates->from(), dates->to(), AdvComboBox4->currentIndex() < 0 ? QStringLiteral("") : AdvComboBox4->currentText()};
}

void AccountsWindow::read(int page, const Filters& f)
{
    // Page 0 totals the accounts; the other page lists the individual movements of the chosen one.
    if (page == 0)
        reports::showRows(DBGridEh1, books(), accountSummaryQuery(f.from, f.to, f.name));
    else
        reports::showRows(DBGridEh2, books(), accountStatementQuery(f.from, f.to, f.name));
}

void AccountsWindow::fillAccounts(const QStringList& names)
{
    refillNames(AdvComboBox4, names);
}


void AccountsWindow::deposit(bool in)
{
    TF_Money_Yh_Crk d(in, this);
    // The result is ignored on purpose: the dialog ends with reject() after a successful save as
    // well. Testing for Accepted here would leave new movements out of the pages.
    d.exec();
    // The operator may have edited the accounts from inside the dialog, even when it was then
    // cancelled, so its list replaces the one in the bar.
    fillAccounts(itemsOf(d.AdvComboBox1));
    refresh();
}

void AccountsWindow::transfer()
{
    TF_Money_Yh_Zz d(this);
    // The transfer dialog offers no way to edit the accounts, so the name box is left alone and
    // only the pages are refreshed.
    d.exec();
    refresh();
}

// Gives the id of the current detail row, or an empty string when the right is missing, no row is
// current or the movement may not be edited here. Callers just stop on an empty result, since the
// reason for a locked movement has already been shown.
QString AccountsWindow::editableMovement(int position)
{
    if (!rights::check(rights::U_Money, position, this) || !reports::hasCurrentRow(DBGridEh2))
        return {};
    const QString id = DBGridEh2->currentValue(QStringLiteral("T_ID")).toString();
    const Outcome editable = movementEditable(id);
    if (!editable.ok()) {
        msg::info(editable.text, msg::kInfoCaption, this);
        return {};
    }
    return id;
}

void AccountsWindow::modify()
{
    const QString id = editableMovement(9);
    if (id.isEmpty())
        return;
    // The movement is read from the database because a transfer needs both of its accounts and a
    // detail row has just one account column. If it no longer exists, nothing opens.
    const std::optional<Movement> m = readMovement(books(), id);
    if (!m)
        return;
    const QDateTime when = datetext::parse(m->dateTime);
    // A transfer and a one-sided movement have different dialogs; the stored record decides which
    // one opens, and for the latter also its direction.
    if (m->transfer) {
        TF_Money_Yh_Zz d(this);
        d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(m->outAccount));
        d.AdvComboBox3->setCurrentIndex(d.AdvComboBox3->findText(m->inAccount));
        d.AdvEdit1->setText(money::moneyText(m->amount));
        d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(m->handler));
        d.AdvEdit2->setText(m->remark);
        if (when.isValid())
            d.DateTimePicker1->setDate(when.date());
        // Must be set before exec(), as save() reads it while the dialog is running.
        d.Hint = id;
        d.exec();
    } else {
        TF_Money_Yh_Crk d(m->deposit, this);
        d.Hint = id;
        // Overrides the remembered account and handler for this showing only; the remembered
        // values stay as they are because no activated signal is emitted.
        d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(m->account));
        d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(m->handler));
        d.AdvEdit1->setText(money::moneyText(m->amount));
        d.AdvEdit2->setText(m->remark);
        if (when.isValid())
            d.DateTimePicker1->setDate(when.date());
        d.exec();
        // Only this dialog can change the account list, so the transfer branch has no such step.
        fillAccounts(itemsOf(d.AdvComboBox1));
    }
    // Runs after a cancel too, because neither dialog reports whether it saved.
    refresh();
}

void AccountsWindow::remove()
{
    // Position 10 is the right to delete; modify() asks for 9.
    const QString id = editableMovement(10);
    if (id.isEmpty())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该出入款记录?"), msg::kQuestionCaption, this))
        return;
    Outcome o;
    if (!guardedSave(this, [&] {
            // The account of the row goes along with the id, since the id alone does not say which
            // account's line the operator picked.
            o = deleteMovement(DM()->ledgerContext(), id, DBGridEh2->currentValue(QStringLiteral("Settlement")).toString());
        }))
        return;
    // A refusal does not stop the refresh, so the list is brought up to date either way.
    if (!o.ok())
        msg::info(o.text, msg::kInfoCaption, this);
    refresh();
}

void AccountsWindow::showDetail()
{
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    {
        const QSignalBlocker block(AdvComboBox4);
        // An account missing from the box is left as no choice, and filters() turns that into the
        // empty name. Falling back to the first entry would show the movements of every account
        // under a click on one.
        AdvComboBox4->setCurrentIndex(AdvComboBox4->findText(DBGridEh1->currentValue(QStringLiteral("Settlement")).toString()));
    }
    // The signals were blocked, so this is the single query that fills the detail page and shows
    // it.
    showQueried(1);
}

} // namespace cashflow

TF_Money_Yh::TF_Money_Yh(QWidget* parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Yh"));
    // The window is a child of the dialog, so it is destroyed with it; setBody() then places it
    // and links their closing.
    body = new AccountsWindow(this);
    setBody(body);
}
