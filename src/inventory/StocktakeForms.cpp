/*
 * Runs the stock-count window and its dialogs on top of the stocktake service. The window holds
 * one current sheet; the dialogs choose, create or delete sheets, and the one chosen comes back to
 * the window, whose labels and grid are filled from it. Work on the lines goes to the service,
 * which answers with a refusal text or throws: the text is shown by refused() or a message box, a
 * throw ends in guardedSave giving false. The list behind the grid and its model are kept row for
 * row alike, so that a single count can be refreshed without reading the whole sheet again.
 * Posting runs in a fixed order: settle the edit, ask the right, check, confirm, post, notify.
 */
#include "inventory/StocktakeForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "core/SessionRows.h"
#include "docservices/GoodsPickers.h"
#include "docservices/WorkLines.h"
#include "inventory/StocktakeImportForm.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/PartService.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/TextCells.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/widgets/FixedEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using grid::Column;
namespace st = inventory::stocktake;
using money::Fixed4;

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// Serves both ways: it writes the sheet's date into the label and reads the day back from an open
// sheet's date text. It is ten characters long, which openSheet() relies on when it cuts the text.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// Read once, when the window is built. A handler stored on a sheet but not among these names
// cannot be selected again by openSheet().
QStringList handlers() { return masterdata::activeEmployeeNames(conn()); }

QStringList operators() { return login::operatorNames(conn()); }

// The position in this list is the item index in the comparison boxes, and readFilter() turns that
// index back into the operator. Both sides use this one list, so an operator added or moved here
// stays in step.
const QList<st::Compare> kCompares{st::Compare::Equal,   st::Compare::Greater,      st::Compare::Less,
                                   st::Compare::NotEqual, st::Compare::GreaterEqual, st::Compare::LessEqual};

QComboBox* compareBox(QWidget* parent, const QString& name)
{
    // Items follow kCompares: item 3, shown as "<>", is read back as NotEqual. Sorting the box or
    // inserting an item by hand would make the filter use another operator than the one shown.
    QComboBox* c = combo(parent, name);
    for (st::Compare op : kCompares)
        c->addItem(st::compareText(op));
    c->setCurrentIndex(0);
    return c;
}

// The chosen name, empty on item 0 ("所有…").
QString chosenName(const QComboBox* box) { return box->currentIndex() <= 0 ? QString() : box->currentText(); }

// 1 on a part's first line of its sheet, NULL on a further one: the stock figures' footers count
// each part once, as the posting does.
const QString kFirstOfPart = QStringLiteral("first_of_part");

// The grid columns of sheet lines: the sheet's own, or the history's with number, date,
// warehouse and operator.
QList<Column> lineColumns(bool history)
{
    QList<Column> c;
    // The history mixes lines of many sheets, so each row needs its number, day and warehouse; on
    // the sheet's own tab the labels above the grid show them once.
    if (history)
        c << Column(QStringLiteral("pd_id"), QStringLiteral("盘点单号")).withWidth(150).footerLabel(QStringLiteral("记录数："))
          << Column(QStringLiteral("Date_Time"), QStringLiteral("盘点日期")).withWidth(90).footerCount()
          << Column(QStringLiteral("W_Name"), QStringLiteral("盘点仓库"));
    Column code(QStringLiteral("P_ID"), QStringLiteral("配件编码"));
    Column name(QStringLiteral("P_Name"), QStringLiteral("配件名称"));
    name.withWidth(140);
    // The record label and the count sit on the two leading columns. The history has them on
    // number and date already, so here they go on code and name for the sheet alone.
    if (!history) {
        code.footerLabel(QStringLiteral("记录数："));
        name.footerCount();
    }
    Column count(QStringLiteral("PD_SL"), QStringLiteral("盘点数量"), 3);
    count.footerSum(3);
    // A history line belongs to a posted sheet, whose counts are closed, so the cell takes typing
    // on the sheet's tab alone.
    if (!history)
        count.asEditable();
    // Stock quantity and amount are summed once per part, the count and the differences over all
    // lines. Example: a part with book 10 on two lines counted 6 and 5 shows stock 10, not 20; its
    // differences are -4 and 5, which add up to 1, the same as 11 counted against 10.
    c << code << name << Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50)
      << Column(QStringLiteral("P_Type"), QStringLiteral("型号"))
      << Column(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 3).footerSumAlike(kFirstOfPart, 3)
      << Column(QStringLiteral("Part_CB"), QStringLiteral("单价"), 2)
      << Column(QStringLiteral("Part_zje"), QStringLiteral("库存总额"), 2).footerSumAlike(kFirstOfPart, 2) << count
      << Column(QStringLiteral("yk_sl"), QStringLiteral("盈亏数量"), 3).footerSum(3)
      << Column(QStringLiteral("yk_je"), QStringLiteral("盈亏金额"), 2).footerSum(2);
    if (history)
        c << Column(QStringLiteral("U_Name"), QStringLiteral("操作员"));
    // Not shown, but needed: it is the grid's key field, and countEdited() reads it to know which
    // stored line to write.
    c << Column(QStringLiteral("id"), QStringLiteral("id")).hidden();
    return c;
}

// The order is a contract with showLines(), which fills the values by position, while showLine()
// finds its column by the name's index here. A field added or moved must be changed in both lists,
// or values land under the wrong heading. The last field has no column of its own; the stock
// footers use it.
const QStringList kLineFields{QStringLiteral("id"),      QStringLiteral("pd_id"),    QStringLiteral("Date_Time"),
                              QStringLiteral("W_Name"),  QStringLiteral("P_ID"),     QStringLiteral("P_Name"),
                              QStringLiteral("P_Unit"),  QStringLiteral("P_Type"),   QStringLiteral("Part_SL"),
                              QStringLiteral("Part_CB"), QStringLiteral("Part_zje"), QStringLiteral("PD_SL"),
                              QStringLiteral("yk_sl"),   QStringLiteral("yk_je"),    QStringLiteral("U_Name"),
                              kFirstOfPart};

// Fills either grid, since both models come from linesModel(). The values must stand in the order
// of kLineFields. Rows keep the order of the given list, which lets showLine() use a position in
// m_shown as a model row.
void showLines(grid::RowsModel* model, const QList<st::Line>& lines)
{
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    for (const st::Line& l : lines)
        rows << QVariantList{l.id,
                             l.number,
                             l.date,
                             l.warehouse,
                             l.partId,
                             l.name,
                             l.unit,
                             l.type,
                             l.book.toDb(),
                             l.cost.toDb(),
                             l.bookAmount().toDb(),
                             l.count.toDb(),
                             l.difference.toDb(),
                             l.differenceAmount.toDb(),
                             l.operatorName,
                             l.firstOfPart ? QVariant(1) : QVariant()};
    model->setRows(std::move(rows));
}

// One field list for both tabs: the history's extra columns find their values in the same rows,
// and the sheet's grid leaves them unshown. The parent owns the model.
grid::RowsModel* linesModel(QObject* parent)
{
    auto* m = new grid::RowsModel(parent);
    m->setFields(kLineFields);
    return m;
}

} // namespace

// ------------------------------------------------------------------------------ TF_kcpd_kpdd

TF_kcpd_kpdd::TF_kcpd_kpdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_kcpd_kpdd"));
    setWindowTitle(QStringLiteral("生成空盘点单"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(loginState().UserWarehouses);
    // The first warehouse is preselected, so confirming at once works. A user without warehouses
    // gets an empty list, and confirm() then refuses.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    // Enter has to be caught before the list handles the key itself; eventFilter() turns it into a
    // click on the confirm button.
    ListBox1->installEventFilter(this);
    Button1 = button(this, QStringLiteral("Button1"), kConfirm);
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("生成一张不含配件的盘点单，再用“添加配件”或“导入配件”录入盘点数量。")));
    v->addWidget(label(this, QStringLiteral("Label2"), QStringLiteral("选择盘点的仓库名称：")));
    v->addWidget(ListBox1, 1);
    v->addLayout(buttonRow({Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, &TF_kcpd_kpdd::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// An item can be current without being selected, for instance after Ctrl+click takes the selection
// away. Both are asked, so that a warehouse which is not highlighted does not count as chosen.
QString TF_kcpd_kpdd::warehouse() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Accepting is possible only with a warehouse, so the caller may pass warehouse() on to the
// service without testing it again. A refusal leaves the dialog open.
void TF_kcpd_kpdd::confirm()
{
    if (warehouse().isEmpty()) {
        msg::info(st::kNoWarehouseChosen, msg::kInfoCaption, this);
        return;
    }
    accept();
}

bool TF_kcpd_kpdd::eventFilter(QObject* watched, QEvent* event)
{
    // Takes both the main Enter key and the one on the number pad. Returning true stops the key
    // here; otherwise the list or the dialog could act on it a second time.
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ TF_PdNew

TF_PdNew::TF_PdNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PdNew"));
    setWindowTitle(QStringLiteral("新增盘点单"));
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems(loginState().UserWarehouses);
    // With no warehouses the index is -1, and the warehouse check in emptySheet() and confirm()
    // refuses.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->count() > 0 ? 0 : -1);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    // The model's name is the visible text and its code the item's data. readFilter() needs both:
    // the code selects the parts, the name goes into the range text.
    for (const db::CodeName& m : masterdata::partModels(conn()))
        AdvComboBox2->addItem(m.name, m.code);
    AdvComboBox2->setCurrentIndex(AdvComboBox2->count() > 0 ? 0 : -1);
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("库存数量"));
    AdvComboBox3 = compareBox(this, QStringLiteral("AdvComboBox3"));
    AdvEdit2 = edit(this, QStringLiteral("AdvEdit2"));
    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("库存金额"));
    AdvComboBox4 = compareBox(this, QStringLiteral("AdvComboBox4"));
    AdvEdit3 = edit(this, QStringLiteral("AdvEdit3"));
    // A readable start value: ticking a condition without typing anything compares with zero and
    // raises no message about an empty number.
    for (QLineEdit* e : {AdvEdit2, AdvEdit3})
        e->setText(QStringLiteral("0.00"));
    // Ties an operator box and a value field to their check box. They are disabled by hand first
    // because toggled is sent only on a change, and the boxes have not changed yet. The lambda's
    // receiver is the operator box, so the connection ends with it.
    const auto follow = [](QCheckBox* box, QComboBox* op, QLineEdit* value) {
        op->setEnabled(false);
        value->setEnabled(false);
        connect(box, &QCheckBox::toggled, op, [op, value](bool on) {
            op->setEnabled(on);
            value->setEnabled(on);
        });
    };
    follow(CheckBox1, AdvComboBox3, AdvEdit2);
    follow(CheckBox2, AdvComboBox4, AdvEdit3);
    BitBtn3 = button(this, QStringLiteral("BitBtn3"), QStringLiteral("空盘点单"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), kConfirm);
    BitBtn2 = button(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"));

    Rows rows(this, Rows::Nested);
    rows.add(QStringLiteral("仓库名称："), AdvComboBox1).add(QStringLiteral("配件编号："), AdvEdit1).add(QStringLiteral("适用车型："), AdvComboBox2);
    auto* conditions = new QGridLayout;
    conditions->addWidget(CheckBox1, 0, 0);
    conditions->addWidget(AdvComboBox3, 0, 1);
    conditions->addWidget(AdvEdit2, 0, 2);
    conditions->addWidget(CheckBox2, 1, 0);
    conditions->addWidget(AdvComboBox4, 1, 1);
    conditions->addWidget(AdvEdit3, 1, 2);
    rows.across(conditions);
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    auto* buttons = buttonRow({BitBtn1, BitBtn2});
    buttons->insertWidget(0, BitBtn3);
    v->addLayout(buttons);

    enterMovesTo(AdvComboBox1);
    // Enter in the code field jumps to the cost value when that condition is ticked; otherwise the
    // field is disabled and the focus stays where it is.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] {
        if (AdvEdit3->isEnabled())
            AdvEdit3->setFocus(Qt::OtherFocusReason);
    });
    connect(BitBtn3, &QPushButton::clicked, this, &TF_PdNew::emptySheet);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_PdNew::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Leaves the dialog with a sheet that has no lines. The code, model and value conditions are not
// read; only the warehouse counts, and the range text is therefore the fixed one for all models.
// The caller gets the result the same way as after confirm(), through the sheet and the range.
void TF_PdNew::emptySheet()
{
    const QString warehouse = AdvComboBox1->currentText();
    if (warehouse.isEmpty()) {
        msg::info(st::kNoWarehouseChosen, msg::kInfoCaption, this);
        return;
    }
    m_sheet = st::startEmpty(DM()->ledgerContext(), warehouse);
    m_range = QStringLiteral("所有车型");
    accept();
}

// Gathers the fields into f and returns false as soon as a ticked value cannot be read; the
// message has then been shown and the focus put on that field. f may be partly filled in that case
// and must not be used.
bool TF_PdNew::readFilter(st::StockFilter& f)
{
    f.warehouse = AdvComboBox1->currentText();
    f.search = AdvEdit1->text();
    f.modelCode = AdvComboBox2->currentData().toString();
    f.modelName = AdvComboBox2->currentText();
    // One reader for both conditions; the generic target lets it fill the quantity pair and the
    // cost pair. An unticked condition is a success that leaves the optional empty, which the
    // service takes as no condition, and whatever stands in its disabled field is not read.
    const auto value = [this](QCheckBox* box, QComboBox* op, QLineEdit* edit, auto& into, QString& typed) -> bool {
        if (!box->isChecked())
            return true;
        const money::NumberReading r = money::readNumber(edit->text());
        if (!r.ok()) {
            msg::info(money::numberProblemText(r.problem, box->text(), edit->text()), msg::kInfoCaption, this);
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // Example: the quantity ticked, item 1 (">") and "5" typed give the pair Greater and 5.
        into = std::pair{kCompares.value(op->currentIndex()), r.value};
        // Kept exactly as typed, because the range text repeats the operator's own writing and not
        // the number read from it.
        typed = edit->text();
        return true;
    };
    // The second value is read only when the first was fine, so two bad values bring one message
    // at a time.
    return value(CheckBox1, AdvComboBox3, AdvEdit2, f.qty, f.qtyText) && value(CheckBox2, AdvComboBox4, AdvEdit3, f.cost, f.costText);
}

void TF_PdNew::confirm()
{
    // Shows the text, if there is one, and tells whether to stop, which lets the checks below
    // stand in one condition that ends at the first refusal.
    const auto refused = [this](const QString& refusal) {
        if (!refusal.isEmpty())
            msg::info(refusal, msg::kInfoCaption, this);
        return !refusal.isEmpty();
    };
    st::StockFilter f;
    f.warehouse = AdvComboBox1->currentText();
    // The warehouse before the values typed are read; then the values as the service takes them.
    if (refused(st::filterRefusal(f)) || !readFilter(f) || refused(st::filterRefusal(f)))
        return;
    // A local sheet first: when the service throws, m_sheet and m_range stay untouched and the
    // dialog remains open with the filter as entered.
    st::Sheet s;
    if (!guardedSave(this, [&] { s = st::startFromStock(DM()->ledgerContext(), f); }))
        return;
    m_sheet = s;
    // Made from the same filter that selected the rows, so the text in the window describes the
    // lines it holds.
    m_range = st::rangeText(f);
    accept();
}

// ------------------------------------------------------------------------------ TF_OpenPD

TF_OpenPD::TF_OpenPD(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_OpenPD"));
    setWindowTitle(QStringLiteral("打开盘点单"));
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    // Item 0 must stay the entry for all: chosenName() maps index 0 to an empty filter. The
    // operator box below follows the same rule.
    AdvComboBox1->addItem(QStringLiteral("所有仓库"));
    AdvComboBox1->addItems(loginState().UserWarehouses);
    AdvComboBox1->setCurrentIndex(0);
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItem(QStringLiteral("所有"));
    AdvComboBox2->addItems(operators());
    AdvComboBox2->setCurrentIndex(0);
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("盘点时间"));
    dates = new reportkit::DateRangeBar(this);
    dates->setEnabled(false);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setColumns({Column(QStringLiteral("pd_id"), QStringLiteral("单据号")).withWidth(150).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(90).footerCount(),
                           Column(QStringLiteral("W_Name"), QStringLiteral("盘点仓库")),
                           Column(QStringLiteral("U_Name"), QStringLiteral("操作员")),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"))});
    m_rows = new grid::RowsModel(this);
    m_rows->setFields({QStringLiteral("pd_id"), QStringLiteral("Date_Time"), QStringLiteral("W_Name"), QStringLiteral("U_Name"),
                       QStringLiteral("Personnel_Name")});
    DBGridEh1->setModel(m_rows);
    DBGridEh1->view()->installEventFilter(this);
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), QStringLiteral("选中"));
    SpeedButton2 = button(this, QStringLiteral("SpeedButton2"), QStringLiteral("删除"));
    SpeedButton3 = button(this, QStringLiteral("SpeedButton3"), kExit);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("选中"), this, [this] { choose(); });
    DBGridEh1->popupMenu()->addAction(QStringLiteral("删除"), this, [this] { deleteSheet(); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("盘点仓库：")), AdvComboBox1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("操作员：")), AdvComboBox2, CheckBox1, dates, BitBtn1},
                     {}));
    v->addWidget(DBGridEh1, 1);
    v->addLayout(buttonRow({SpeedButton1, SpeedButton2, SpeedButton3}));

    // Ticking the box only unlocks the dates. The list changes with the next query: by the button,
    // by choosing a range or by changing one of the two boxes.
    connect(CheckBox1, &QCheckBox::toggled, dates, &QWidget::setEnabled);
    connect(dates, &reportkit::DateRangeBar::rangeChosen, this, &TF_OpenPD::query);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_OpenPD::query);
    // The boxes are connected after they were filled and set to item 0, so filling them starts no
    // query; the first list comes from the one call at the end.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TF_OpenPD::query);
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, &TF_OpenPD::query);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_OpenPD::choose);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_OpenPD::choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_OpenPD::deleteSheet);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    query();
}

void TF_OpenPD::query()
{
    // Invalid dates stand for no limit. The bar keeps its dates while the box is unticked, so they
    // must be held back here.
    const bool byDate = CheckBox1->isChecked();
    const QList<st::OpenSheet> sheets = st::openSheets(conn(), chosenName(AdvComboBox1), chosenName(AdvComboBox2),
                                                       byDate ? dates->from() : QDate(), byDate ? dates->to() : QDate());
    QList<QVariantList> rows;
    for (const st::OpenSheet& s : sheets)
        rows << QVariantList{s.number, s.date, s.warehouse, s.operatorName, s.handler};
    m_rows->setRows(std::move(rows));
    // The first row becomes current, so choosing and deleting have a target at once. With no rows
    // both of them do nothing.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

// Ends the dialog with the current row as the chosen sheet. It is reached by the button, the menu,
// a double click and Enter, so the missing row is tested here and not by the callers.
void TF_OpenPD::choose()
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    const auto v = [this, r](const char* f) { return DBGridEh1->value(r, QString::fromLatin1(f)).toString(); };
    // The list may be older than the database: another window can have posted the sheet since the
    // query. The service is therefore asked again at the moment of choosing.
    if (const QString refusal = st::openRefusal(conn(), v("pd_id")); !refusal.isEmpty()) {
        msg::info(refusal, msg::kInfoCaption, this);
        return;
    }
    // Copied out of the grid as text, since the caller needs the values after exec() has returned.
    // The date stays a string here; openSheet() turns it into a day.
    m_chosen = st::OpenSheet{v("pd_id"), v("Date_Time"), v("W_Name"), v("U_Name"), v("Personnel_Name")};
    accept();
}

// Deletes the current row's sheet after a question. The service spares posted lines, so a sheet
// posted after the list was read keeps its lines. The list is read again only when the deletion
// went through.
void TF_OpenPD::deleteSheet()
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该单据?"), msg::kQuestionCaption, this))
        return;
    const QString number = DBGridEh1->value(r, QStringLiteral("pd_id")).toString();
    if (guardedSave(this, [&] { st::deleteSheet(conn(), number); }))
        query();
}

void TF_OpenPD::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    // Enter picks a row only while the grid itself has the focus. In the boxes above it must not
    // open whichever sheet happens to be current.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DBGridEh1->view()->hasFocus()) {
        choose();
        return;
    }
    // No other key closes the dialog (Enter never presses a default button).
    e->accept();
}

// ------------------------------------------------------------------------------ TF_KcPd

TF_KcPd::TF_KcPd(QWidget* parent) : QueryWindow(QStringLiteral("F_KcPd"), QStringLiteral("库存盘点"), parent)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "商品盘点"
    auto* sheetPage = new QWidget(PageControl1);
    sheetPage->setObjectName(QStringLiteral("TabSheet1"));
    SpeedButton1 = toolButton(sheetPage, QStringLiteral("SpeedButton1"), QStringLiteral("新建"));
    // One menu for two places: the toolbar button and the grid's popup menu share it, so both
    // offer the same two ways to start a sheet.
    auto* newMenu = new QMenu(QStringLiteral("新建"), SpeedButton1);
    newMenu->addAction(QStringLiteral("空盘点单"), this, [this] { newEmpty(); })->setObjectName(QStringLiteral("N1"));
    newMenu->addAction(QStringLiteral("带商品盘点单"), this, [this] { newFromStock(); })->setObjectName(QStringLiteral("N2"));
    SpeedButton1->setMenu(newMenu);
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    SpeedButton2 = toolButton(sheetPage, QStringLiteral("SpeedButton2"), QStringLiteral("打开"));
    SpeedButton3 = toolButton(sheetPage, QStringLiteral("SpeedButton3"), kSave);
    SpeedButton4 = toolButton(sheetPage, QStringLiteral("SpeedButton4"), QStringLiteral("添加配件"));
    SpeedButton4->setToolTip(QStringLiteral("快捷键是：F5"));
    SpeedButton5 = toolButton(sheetPage, QStringLiteral("SpeedButton5"), QStringLiteral("修正库存"));
    SpeedButton6 = toolButton(sheetPage, QStringLiteral("SpeedButton6"), QStringLiteral("作废"));
    SpeedButton7 = toolButton(sheetPage, QStringLiteral("SpeedButton7"), QStringLiteral("打印"));
    SpeedButton8 = toolButton(sheetPage, QStringLiteral("SpeedButton8"), kExit);
    SpeedButton9 = toolButton(sheetPage, QStringLiteral("SpeedButton9"), QStringLiteral("导入配件"));
    SpeedButton14 = toolButton(sheetPage, QStringLiteral("SpeedButton14"), QStringLiteral("导出"));
    Label2 = label(sheetPage, QStringLiteral("Label2"), QString());
    Label4 = label(sheetPage, QStringLiteral("Label4"), QString());
    Label6 = label(sheetPage, QStringLiteral("Label6"), QString());
    AdvEdit1 = edit(sheetPage, QStringLiteral("AdvEdit1"));
    AdvEdit2 = edit(sheetPage, QStringLiteral("AdvEdit2"));
    AdvComboBox1 = combo(sheetPage, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems(handlers());
    // No handler is preselected. The operator has to name one, and refused() leads back to this
    // box when the service finds it missing.
    AdvComboBox1->setCurrentIndex(-1);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), sheetPage);
    DBGridEh1->setColumns(lineColumns(false));
    m_lines = linesModel(this);
    DBGridEh1->setModel(m_lines);
    QMenu* menu = DBGridEh1->popupMenu();
    menu->addMenu(newMenu); // "新建" with the toolbar's two items
    menu->addAction(QStringLiteral("打开"), this, [this] { openSheet(); });
    menu->addAction(kSave, this, [this] { save(); });
    menu->addAction(QStringLiteral("作废"), this, [this] { voidSheet(); });
    menu->addAction(QStringLiteral("添加配件"), this, [this] { addParts(); });
    menu->addAction(QStringLiteral("修正库存"), this, [this] { post(); });
    // Goes through the toolbar button instead of calling the print directly, so the menu gets the
    // same handling of an open count editor.
    menu->addAction(QStringLiteral("打印"), SpeedButton7, &QToolButton::click);
    {
        auto* v = new QVBoxLayout(sheetPage);
        v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7,
                          SpeedButton8, SpeedButton9, SpeedButton14},
                         {}));
        auto* head = new QGridLayout;
        head->addWidget(new QLabel(QStringLiteral("盘点仓库："), sheetPage), 0, 0);
        head->addWidget(Label2, 0, 1);
        head->addWidget(new QLabel(QStringLiteral("盘点日期："), sheetPage), 0, 2);
        head->addWidget(Label4, 0, 3);
        head->addWidget(new QLabel(QStringLiteral("盘点单号："), sheetPage), 0, 4);
        head->addWidget(Label6, 0, 5);
        head->addWidget(new QLabel(QStringLiteral("盘点范围："), sheetPage), 1, 0);
        head->addWidget(AdvEdit1, 1, 1, 1, 3);
        head->addWidget(new QLabel(QStringLiteral("经办人："), sheetPage), 1, 4);
        head->addWidget(AdvComboBox1, 1, 5);
        head->addWidget(new QLabel(QStringLiteral("盘点说明："), sheetPage), 2, 0);
        head->addWidget(AdvEdit2, 2, 1, 1, 5);
        head->setColumnStretch(1, 1);
        head->setColumnStretch(3, 1);
        head->setColumnStretch(5, 1);
        v->addLayout(head);
        v->addWidget(DBGridEh1, 1);
    }
    PageControl1->addTab(sheetPage, QStringLiteral("商品盘点"));

    // "历史盘点单"
    auto* historyPage = new QWidget(PageControl1);
    historyPage->setObjectName(QStringLiteral("TabSheet2"));
    dates = new reportkit::DateRangeBar(historyPage);
    // The caption is a child of the date bar found by its object name; if the bar has no such
    // label, its own caption simply stays.
    if (auto* caption = dates->findChild<QLabel*>(QStringLiteral("DateTimePicker1Label")))
        caption->setText(QStringLiteral("盘点日期："));
    AdvComboBox2 = combo(historyPage, QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItem(QStringLiteral("所有仓库"));
    AdvComboBox2->addItems(loginState().UserWarehouses);
    AdvComboBox2->setCurrentIndex(0);
    AdvComboBox3 = combo(historyPage, QStringLiteral("AdvComboBox3"));
    AdvComboBox3->addItem(QStringLiteral("所有操作员"));
    AdvComboBox3->addItems(operators());
    AdvComboBox3->setCurrentIndex(0);
    BitBtn1 = button(historyPage, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(historyPage, SpeedButton10, SpeedButton12, SpeedButton13);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), historyPage);
    DBGridEh2->setFilterRowVisible(true);
    DBGridEh2->setColumns(lineColumns(true));
    m_history = linesModel(this);
    DBGridEh2->setModel(m_history);
    addExportPrint(DBGridEh2, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));
    {
        auto* v = new QVBoxLayout(historyPage);
        v->addLayout(row({dates, label(historyPage, QStringLiteral("Label8"), QStringLiteral("仓库名称：")), AdvComboBox2,
                          label(historyPage, QStringLiteral("Label9"), QStringLiteral("操作员：")), AdvComboBox3, BitBtn1},
                         {SpeedButton10, SpeedButton12, SpeedButton13}));
        v->addWidget(DBGridEh2, 1);
    }
    PageControl1->addTab(historyPage, QStringLiteral("历史盘点单"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(SpeedButton2, &QToolButton::clicked, this, &TF_KcPd::openSheet);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_KcPd::save);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_KcPd::addParts);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_KcPd::post);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_KcPd::voidSheet);
    // takeEdit() comes first, so a count still being typed is dealt with before the print; if it
    // fails, nothing is printed.
    connect(SpeedButton7, &QToolButton::clicked, this, [this] {
        if (takeEdit(this))
            printGrid(DBGridEh1, QStringLiteral("库存盘点单"));
    });
    connect(SpeedButton8, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButton9, &QToolButton::clicked, this, &TF_KcPd::importCounts);
    connect(SpeedButton14, &QToolButton::clicked, this, [this] { exportGrid(DBGridEh1); });
    // The count is typed as text and read by the number reader; the edit is stored once the
    // editor has closed; then its row shows the line as stored.
    grid::typeAsText(DBGridEh1);
    // Rows are known by the line's id, not by position, which keeps the cursor on its line when
    // rows are sorted or filled again.
    DBGridEh1->setKeyField(QStringLiteral("id"));
    // The count is the one field stored from the grid; an edit reported for another field is
    // ignored.
    connect(DBGridEh1, &grid::DataGrid::cellEdited, this, [this](int r, const QString& field, const QVariant& value) {
        if (field == QStringLiteral("PD_SL"))
            countEdited(r, value.toString());
    });
    onKey(this, QKeySequence(Qt::Key_F5), [this] { addParts(); });

    reports::QueryFrame frame;
    frame.dates = dates;
    frame.requery = {AdvComboBox2, AdvComboBox3};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.tabs = PageControl1;
    frame.pages = {{DBGridEh1, QStringLiteral("库存盘点单"), [this] { reloadLines(); }, reports::FramePage::Refresh::KeepUntilQuery},
                   {DBGridEh2, QStringLiteral("历史盘点查询"), [this] { queryHistory(); },
                    reports::FramePage::Refresh::KeepUntilQuery}};
    frame.layouts = {DBGridEh1, DBGridEh2};
    setFrame(std::move(frame));
    // Starts with no current sheet. It runs this late because it writes to the labels, both text
    // fields and the line model, which must exist by then.
    clearSheet();
    PageControl1->setCurrentIndex(0);
}

ledger::Context TF_KcPd::context() const { return DM()->ledgerContext(); }

// The one place where the current sheet changes: number, labels and lines move together, so the
// grid cannot show lines of a sheet other than the labelled one. Range, remark and handler are not
// touched; callers that know them set them afterwards. An invalid date shows as blank.
void TF_KcPd::setSheet(const st::Sheet& sheet)
{
    m_sheet = sheet;
    Label2->setText(sheet.warehouse);
    Label4->setText(sheet.date.isValid() ? sheet.date.toString(kDay) : QString());
    Label6->setText(sheet.number);
    reloadLines();
}

// An empty sheet makes reloadLines() empty the grid without asking the database. The handler stays
// selected, ready for the next sheet.
void TF_KcPd::clearSheet()
{
    setSheet({});
    AdvEdit1->clear();
    AdvEdit2->clear();
}

// Counts the lines held for the sheet, not the rows left visible by the grid. newEmpty() and
// closeEvent() use it to decide whether there is anything to ask about.
int TF_KcPd::lineCount() const { return m_lines->rowCount(); }

void TF_KcPd::reloadLines()
{
    // Either one missing means no current sheet. The list and the model are emptied together, as
    // showLine() expects row i of the model to be m_shown[i].
    if (m_sheet.warehouse.isEmpty() || m_sheet.number.isEmpty()) {
        m_shown.clear();
        m_lines->clear();
        return;
    }
    m_shown = st::lines(conn(), m_sheet);
    showLines(m_lines, m_shown);
}

void TF_KcPd::showLine(qint64 id, int hint)
{
    // The stored count (or the one kept after a refusal) and its differences replace the typed
    // text in the line's own row; the footers follow the change. A line gone reloads the sheet.
    const auto holds = [&](qsizetype i) { return m_shown[i].id == id; };
    // The hint is a grid row and matches the list position only without sorting or filtering, so
    // it is tried and verified by id first. Example: a line at list position 4 that sorting shows
    // in row 0 fails the test at 0, and the loop below finds it at 4.
    qsizetype at = hint >= 0 && hint < m_shown.size() && holds(hint) ? hint : -1;
    for (qsizetype i = 0; at < 0 && i < m_shown.size(); ++i)
        if (holds(i))
            at = i;
    // The service moves the difference by the change of the count. Example: shown with count 5 and
    // difference -3, read again with count 7, it gets difference -1. A line not in the list and a
    // line gone from the database both end in a reload.
    const std::optional<st::Line> l = at < 0 ? std::nullopt : st::recounted(conn(), m_shown[at]);
    if (!l) {
        reloadLines();
        return;
    }
    // Must be stored back: the next edit measures its change from this count. With the old one
    // left in place, the same change would be added to the difference again.
    m_shown[at] = *l;
    // Writes at the list position, which is the model's row, not at the grid row. Only the count
    // and the two differences are put, since book, cost and the descriptive fields do not depend
    // on the count.
    const auto put = [&](const QString& field, const QVariant& value) {
        m_lines->setData(m_lines->index(int(at), int(kLineFields.indexOf(field))), value);
    };
    put(QStringLiteral("PD_SL"), l->count.toDb());
    put(QStringLiteral("yk_sl"), l->difference.toDb());
    put(QStringLiteral("yk_je"), l->differenceAmount.toDb());
}

void TF_KcPd::queryHistory()
{
    WaitCursor wait;
    // Posted lines of the chosen days, warehouse and operator; item 0 in a box leaves that
    // condition out.
    showLines(m_history, st::history(conn(), dates->from(), dates->to(), chosenName(AdvComboBox2), chosenName(AdvComboBox3)));
}

// Returns true when there was something to refuse, so callers can write a check and its exit in
// one line. An empty text shows nothing and returns false.
bool TF_KcPd::refused(const QString& refusal)
{
    if (refusal.isEmpty())
        return false;
    msg::info(refusal, msg::kInfoCaption, this);
    // Recognised by comparing the text, so the service has to hand this constant through
    // unchanged; a reworded copy would still be shown, but the focus would not move.
    if (refusal == st::kNoHandler)
        AdvComboBox1->setFocus(Qt::OtherFocusReason);
    return true;
}

void TF_KcPd::newEmpty()
{
    // Starting another sheet takes nothing from the database: the lines in the window stay stored
    // as an open sheet and can be opened again. The question is only about leaving them.
    if (lineCount() > 0 && !msg::ask(QStringLiteral("有商品正在盘点是否要生成新的盘点单吗？"), msg::kQuestionCaption, this))
        return;
    TF_kcpd_kpdd d(this);
    if (d.exec() != QDialog::Accepted)
        return;
    // The new sheet exists in this window alone until a line is added. Left without lines, it
    // never appears among the open sheets.
    setSheet(st::startEmpty(context(), d.warehouse()));
    AdvEdit1->setText(QStringLiteral("所有类型"));
}

// By the time the dialog is accepted, a sheet made from stock is already stored with its lines;
// here it is only shown. Cancelling the dialog leaves the current sheet as it was.
void TF_KcPd::newFromStock()
{
    TF_PdNew d(this);
    if (d.exec() != QDialog::Accepted)
        return;
    setSheet(d.sheet());
    AdvEdit1->setText(d.range());
}

void TF_KcPd::openSheet()
{
    TF_OpenPD d(this);
    if (d.exec() != QDialog::Accepted)
        return;
    const st::OpenSheet& o = d.chosen();
    // Cuts the stored text to its day part; a time behind it would not match kDay, and the date
    // would come out invalid.
    setSheet(st::Sheet{o.warehouse, QDate::fromString(o.date.left(10), kDay), o.number});
    // A name not in the list gives -1, which clears the box, so the operator must choose a handler
    // before the sheet can be posted.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(o.handler, Qt::MatchExactly));
}

void TF_KcPd::save()
{
    if (!takeEdit(this))
        return;
    QString refusal;
    // Two ways to fail, kept apart: a throw makes guardedSave return false, a refusal comes back
    // as text from a call that ran. After either one the sheet stays in the window with what was
    // typed.
    if (!guardedSave(this, [&] {
            refusal = st::save(context(), m_sheet, AdvComboBox1->currentText(), AdvEdit1->text(), AdvEdit2->text());
        }))
        return;
    if (refused(refusal))
        return;
    // Saving ends the work in this window, not the sheet: its lines remain open and it can be
    // opened again to go on counting.
    clearSheet();
}

void TF_KcPd::addParts()
{
    // Asked before the picker opens, so nobody picks parts for a sheet that cannot take them.
    // addPicked() can still refuse afterwards, as the sheet may change while the picker is open.
    if (refused(st::addRefusal(conn(), m_sheet)))
        return;
    // The history rows are dropped here; the next history query brings them back.
    m_history->clear();
    TF_SelectSP1 picker(this);
    // The picker works under the sheet's number, the same number by which addPicked() finds the
    // picked rows. The two must agree, or nothing would be moved.
    picker.setUp(m_sheet.warehouse, m_sheet.number, QStringLiteral("盘点数量："), TF_SelectSP1::Quantity::Counted);
    if (picker.exec() != QDialog::Accepted)
        return;
    QString refusal;
    // The result is not tested: after a throw the refusal is still empty, so refused() shows
    // nothing more, and the lines are read again in either case to show what is really stored.
    guardedSave(this, [&] { refusal = st::addPicked(context(), m_sheet); });
    refused(refusal);
    reloadLines();
}

void TF_KcPd::countEdited(int r, const QString& text)
{
    // A row without a usable id reads as 0, and then nothing is written.
    const qint64 id = DBGridEh1->value(r, QStringLiteral("id")).toLongLong();
    if (id <= 0)
        return;
    const money::NumberReading n = money::readNumber(text);
    QString problem = money::numberProblemText(n.problem, QStringLiteral("盘点数量"), text);
    // The number is used only when the reader had no complaint. If the write throws, problem stays
    // empty, so no second message follows.
    if (problem.isEmpty())
        guardedSave(this, [&] { problem = st::setCount(conn(), id, n.value); });
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    // Runs after success and refusal alike, because the cell holds the typed text until it is
    // replaced. Example: -1 is refused, and the cell goes back to the count stored before.
    showLine(id, r); // unsorted and unfiltered, the shown row is the line's row
    // The cursor stays where the operator went (the grid keeps it by the line's id).
}

void TF_KcPd::post()
{
    if (!takeEdit(this))
        return;
    // The right is asked before anything is read or confirmed; without it the sheet stays as it
    // is.
    if (!rights::check(rights::U_Kc, 5, this))
        return;
    // Taken once, so the check, the question and the posting all work with the same handler.
    const QString handler = AdvComboBox1->currentText();
    st::PostCheck c;
    // Reads only; the guard is there for a failing read. The question it returns already names the
    // parts whose stock has moved since their lines were made.
    if (!guardedSave(this, [&] { c = st::check(context(), m_sheet, handler); }))
        return;
    if (refused(c.refusal))
        return;
    if (!msg::ask(c.question, msg::kQuestionCaption, this))
        return;
    // Example: a part with stock 5 counted 4 gives a loss of 1 and a loss number; counted 6 it
    // gives an overflow; counted 5 it gives no movement. Either number may therefore be empty.
    st::Posted posted;
    // The question can stand open for a long time, so the service checks everything again inside
    // its transaction and throws if the sheet was posted or deleted meanwhile. The reload then
    // shows the sheet as it is now.
    if (!guardedSave(this, [&] { posted = st::post(context(), m_sheet, handler, AdvEdit1->text(), AdvEdit2->text()); })) {
        reloadLines();
        return;
    }
    // Each document the count posted, once (a count that changed nothing posted none).
    if (!posted.lossNumber.isEmpty())
        DM()->notifyDocumentPosted(QStringLiteral("BS"), posted.lossNumber);
    if (!posted.overflowNumber.isEmpty())
        DM()->notifyDocumentPosted(QStringLiteral("BY"), posted.overflowNumber);
    msg::info(QStringLiteral("修正库存完成！"), msg::kInfoCaption, this);
    // The posted sheet is closed to further work, so the window lets go of it; its lines are found
    // on the history tab.
    clearSheet();
}

void TF_KcPd::voidSheet()
{
    // Only the presence of a sheet is tested before the question. Whether it has been posted is
    // decided by voidSheet() itself, at the time of deleting.
    if (refused(m_sheet.warehouse.isEmpty() ? st::kNoWarehouse : m_sheet.number.isEmpty() ? st::kNoNumber : QString()))
        return;
    if (!msg::ask(QStringLiteral("是否要作废该盘点单?"), msg::kQuestionCaption, this))
        return;
    QString refusal;
    if (!guardedSave(this, [&] { refusal = st::voidSheet(conn(), m_sheet.number); }))
        return;
    // A refusal here means the sheet was posted, perhaps from another window. Nothing was deleted,
    // and the reload brings its lines up to date.
    if (refused(refusal)) {
        reloadLines();
        return;
    }
    clearSheet();
}

void TF_KcPd::importCounts()
{
    TF_KcPd_in d(m_sheet, this);
    // The result of exec() is ignored on purpose of the flow below: the dialog's sheet decides, so
    // lines imported before it was closed by any button still appear.
    d.exec();
    if (d.sheet().number.isEmpty())
        return;
    // Another number means the dialog worked on a sheet other than the one shown, which now
    // becomes current with a fresh range text. With the same number only the lines can have
    // changed, and the range typed by the operator is kept.
    if (d.sheet().number != m_sheet.number) {
        setSheet(d.sheet());
        AdvEdit1->setText(QStringLiteral("所有车型"));
    } else {
        reloadLines();
    }
}

void TF_KcPd::closeEvent(QCloseEvent* e)
{
    // Without lines there is nothing stored that handler, range or remark could be written onto,
    // so the window closes without a question.
    if (lineCount() > 0) {
        // Answering no loses no counts: lines and counts were stored as they were entered. Only
        // handler, range and remark are left unwritten. No is also the preselected button.
        const auto answer = msg::show({msg::kQuestionCaption, QStringLiteral("有配件正在盘点是否保存数据?"), QMessageBox::Question,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No},
                                      this);
        if (answer == QMessageBox::Cancel) {
            e->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            QString refusal;
            // The last argument keeps the operator already on the lines. refused() runs only when
            // the call itself went through, and either failure ignores the event, so the window
            // stays open with the entries still in it.
            if (!guardedSave(this, [&] {
                    refusal = st::save(context(), m_sheet, AdvComboBox1->currentText(), AdvEdit1->text(), AdvEdit2->text(),
                                       false);
                })
                || refused(refusal)) {
                e->ignore();
                return;
            }
        }
    }
    QueryWindow::closeEvent(e);
}
