/*
 * Runs the entry form for moving, writing off or adding stock, one body whose wording and boxes
 * depend on its StockKind. Lines are kept in a work table under the document number and not in the
 * form: an edit writes to the table, and LoadLines reads the rows back into the grid. m_number
 * ties the two together, so a change of date or number has to move the rows along with it. A save
 * hands a snapshot from document() to StockSheet, which checks and posts it through the inventory
 * service. Printing copies the head boxes and grid rows.
 */
#include "inventory/StockForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "docservices/GoodsPickers.h"
#include "docservices/WorkLines.h"
#include "docservices/entry/EntryForm.h"
#include "docservices/entry/FieldBoxes.h"
#include "docservices/entry/LineTools.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/PartService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/TextCells.h"
#include "platform/widgets/FixedEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace inventory {

namespace {

using docentry::Field;
using money::Money;

QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(conn()); }

// print() uses this one list for job.fields and for the cells of job.lines, which keeps names and
// values in step. It is wider than the grid: P_Type, P_Specifications, P_Brand, P_Address and
// P_Import have no column in lineColumns() and are read from the row by name.
const QStringList& lineFields()
{
    static const QStringList f{QStringLiteral("P_ID"),  QStringLiteral("P_Name"),    QStringLiteral("P_Unit"),
                               QStringLiteral("P_Type"), QStringLiteral("P_Specifications"), QStringLiteral("P_Brand"),
                               QStringLiteral("P_Address"), QStringLiteral("P_Import"), QStringLiteral("dj"),
                               QStringLiteral("sl"),    QStringLiteral("zje"),       QStringLiteral("bz")};
    return f;
}

// Quantity and remark are the editable columns, and lineTyped() stores just those two. Making
// another column editable needs a branch there too, or the typed value is dropped.
QList<grid::Column> lineColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(160).footerCount(),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("dj"), QStringLiteral("单价"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("数量"), 3).footerSum(3).asEditable(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(2),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160).asEditable()};
}

template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// Holds its own copy of the document, so a box changed after sheet() has run does not alter what
// check() and post() work on.
class StockSheet : public docentry::Sheet {
public:
    explicit StockSheet(StockDocument doc) : m_doc(std::move(doc)) {}
    // Translates the inventory check into the entry flow's verdict: the refusal text stays empty
    // when the check passed, while the question is carried over in either case.
    docentry::Verdict check(bool posting) const override
    {
        const Check c = inventory::check(context(), m_doc, posting);
        docentry::Verdict v{c.ok() ? QString() : c.text, Field::None, QString(), c.question, {}};
        // Names the field where the problem can be mended; StockEntry::focusOf() turns it into a
        // widget.
        switch (c.problem) {
        case Problem::NoLines:
        case Problem::BadQty:
        case Problem::NegativePrice:
        case Problem::OutOfRange:
        case Problem::UnknownPart:
        case Problem::Shortfall:
            v.focus = Field::Lines;
            break;
        case Problem::NoWarehouse:
        case Problem::UnknownWarehouse:
            v.focus = Field::Warehouse;
            break;
        case Problem::NoReceiver:
        case Problem::SameWarehouse:
            v.focus = Field::Counterpart; // the receiver list
            break;
        case Problem::NoHandler:
            v.focus = Field::Handler;
            break;
        case Problem::BadDate:
        case Problem::None:
            break;
        }
        return v;
    }
    docentry::Amounts amounts() const override { return {}; }
    // Throws instead of returning quietly, so a caller asking for a draft cannot take it as
    // stored.
    void saveDraft() const override { throw db::DbError(QStringLiteral("库存单据没有临时保存")); }
    QString post() const override { return inventory::post(context(), m_doc).number; }

private:
    StockDocument m_doc;
};

} // namespace

// build() has to run before openForm(), which fills and restores the boxes that build() creates.
StockEntry::StockEntry(StockKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    const Words& w = words(kind);
    // The object name is the ini section of the remembered boxes and the key of the grid layout.
    // It must be set before openForm() reads them, and a changed name no longer finds the settings
    // already stored.
    setObjectName(w.formName);
    setWindowTitle(w.caption);
    build();
    openForm();
}

StockEntry::~StockEntry() = default;

void StockEntry::build()
{
    const Words& w = words(m_kind);
    const bool transfer = m_kind == StockKind::Transfer;
    // The title and group boxes start as children of the form; adding them to this layout moves
    // them into m_body, which resizeEvent() places as one block.
    m_body = new QWidget(this);
    auto* root = new QVBoxLayout(m_body);
    auto* title = formkit::label(this, QStringLiteral("Label1"), w.title);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);

    auto* head = new QGroupBox(this);
    auto* h = new QGridLayout(head);
    DateTimePicker2 = formkit::dateEdit(head, QStringLiteral("DateTimePicker2"));
    AdvEdit6 = formkit::edit(head, QStringLiteral("AdvEdit6"));
    AdvEdit6->setReadOnly(true);
    AdvEdit6->setFocusPolicy(Qt::ClickFocus);
    AdvComboBox1 = formkit::combo(head, QStringLiteral("AdvComboBox1"));
    AdvComboBox2 = formkit::combo(head, QStringLiteral("AdvComboBox2"));
    AdvEdit12 = formkit::edit(head, QStringLiteral("AdvEdit12"));
    const auto cap = [head](const QString& text) { return new QLabel(text, head); };
    h->addWidget(cap(QStringLiteral("日期：")), 0, 0);
    h->addWidget(DateTimePicker2, 0, 1);
    h->addWidget(cap(QStringLiteral("单号：")), 0, 2);
    h->addWidget(AdvEdit6, 0, 3);
    h->addWidget(cap(w.warehouse), 1, 0);
    h->addWidget(AdvComboBox1, 1, 1);
    // Counts the cells used in row 1. A transfer ends at 6, so the remark below spans 5 columns
    // and columns 1, 3 and 5 stretch; the other kinds end at 4, with a span of 3 and columns 1 and
    // 3.
    int col = 2;
    if (transfer) {
        AdvComboBox3 = formkit::combo(head, QStringLiteral("AdvComboBox3"));
        h->addWidget(cap(QStringLiteral("收货仓库：")), 1, col++);
        h->addWidget(AdvComboBox3, 1, col++);
    }
    h->addWidget(cap(QStringLiteral("经办人：")), 1, col++);
    h->addWidget(AdvComboBox2, 1, col++);
    h->addWidget(cap(QStringLiteral("备注：")), 2, 0);
    h->addWidget(AdvEdit12, 2, 1, 1, col - 1);
    // The boxes share the row's width, so the handler's list is not squeezed by the number.
    for (int c = 1; c < col; c += 2)
        h->setColumnStretch(c, 1);
    // Tab follows the row: sender, receiver, handler, then the remark.
    if (transfer) {
        // The receiver box is created after the handler and the remark, so Qt's default order,
        // which is that of creation, would reach it last.
        setTabOrder(AdvComboBox1, AdvComboBox3);
        setTabOrder(AdvComboBox3, AdvComboBox2);
        setTabOrder(AdvComboBox2, AdvEdit12);
    }
    root->addWidget(head);

    auto* lineBox = new QGroupBox(this);
    auto* lb = new QVBoxLayout(lineBox);
    docentry::makeLineButtons(lineBox, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5);
    SpeedButton6 = formkit::button(lineBox, QStringLiteral("SpeedButton6"), QStringLiteral("单据设置"));
    for (QPushButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        b->setFocusPolicy(Qt::NoFocus);
    lb->addLayout(formkit::row({SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6}, {}));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), lineBox);
    DBGridEh1->setColumns(lineColumns());
    lb->addWidget(DBGridEh1, 1);
    DBGridEh1->setDoubleClickAction([this] {
        if (lineCount() == 0)
            addLines();
        else
            modifyLine();
    });
    // The quantity and the remark are typed over in their cells, read as typed.
    grid::typeAsText(DBGridEh1);
    DBGridEh1->setKeyField(QStringLiteral("Auto_ID"));
    connect(DBGridEh1, &grid::DataGrid::cellEdited, this,
            [this](int row, const QString& field, const QVariant& value) { lineTyped(row, field, value.toString()); });
    QMenu* menu = DBGridEh1->popupMenu();
    // Taken before anything is inserted: the new items and then the separator go in front of this
    // action, which leaves the grid's own items below the line.
    QAction* first = menu->actions().value(0);
    docentry::insertItems(menu, first, this,
                          {{QStringLiteral("添加配件"), [this] { addLines(); }},
                           {QStringLiteral("修改配件"), [this] { modifyLine(); }},
                           {QStringLiteral("删除配件"), [this] { deleteLine(); }},
                           {QStringLiteral("打印单据"), [this] { printSheet(); }},
                           {QStringLiteral("单据设置"), [this] { design(); }},
                           {QStringLiteral("保    存"), [this] { save(); }}});
    menu->insertSeparator(first);

    // The line editor.
    Panel3 = named(new QFrame(lineBox), QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAutoFillBackground(true);
    AdvEdit13 = formkit::edit(Panel3, QStringLiteral("AdvEdit13"));
    AdvEdit13->setReadOnly(true);
    AdvEdit14 = named(new widgets::QtyEdit(Panel3), QStringLiteral("AdvEdit14"));
    AdvEdit15 = formkit::edit(Panel3, QStringLiteral("AdvEdit15"));
    AdvEdit15->setReadOnly(true);
    AdvEdit21 = formkit::edit(Panel3, QStringLiteral("AdvEdit21"));
    AdvEdit21->setMaxLength(200);
    SpeedButton8 = formkit::button(Panel3, QStringLiteral("SpeedButton8"), formkit::kConfirm);
    SpeedButton9 = formkit::button(Panel3, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    formkit::Rows(Panel3)
        .add(QStringLiteral("成本价："), AdvEdit13)
        .add(QStringLiteral("数量："), AdvEdit14)
        .add(QStringLiteral("总金额："), AdvEdit15)
        .add(QStringLiteral("备注："), AdvEdit21)
        .across(formkit::buttonRow({SpeedButton8, SpeedButton9}));
    // The panel belongs to no layout, so it floats over the grid and needs its size and position
    // set by hand.
    Panel3->adjustSize();
    Panel3->move(300, 60);
    Panel3->hide();
    formkit::hideWhenFocusLeaves(Panel3);
    // Recomputes the total from the price box and the new quantity: a price of 12.5 and a quantity
    // of 4 give a product of 50.
    connect(AdvEdit14, &QLineEdit::textChanged, this, [this] {
        AdvEdit15->setText(money::productText({Money::fromString(AdvEdit13->text()), AdvEdit14->value()}));
    });
    formkit::enterClicks(AdvEdit14, SpeedButton8);
    formkit::enterClicks(AdvEdit21, SpeedButton8);
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { confirmPanel(); });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { hidePanel(); });
    root->addWidget(lineBox, 1);

    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
    Button2 = formkit::button(this, QStringLiteral("Button2"), formkit::kExitEsc);
    CheckBox2 = formkit::check(this, QStringLiteral("CheckBox2"), QStringLiteral("保存后打印单据"));
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    root->addLayout(formkit::row({CheckBox2}, {Button1, Button2}));

    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { addLines(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { modifyLine(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { printSheet(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { design(); });
    // Listens to clicked and not to toggled, so the setChecked() in openForm() does not write the
    // setting back.
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(apphome::sysSetupIni()).writeBool(objectName(), QStringLiteral("CheckBox2"), on); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            dateChanged();
    });
    // A transfer's sender is left out, matching the condition openForm() uses when it restores the
    // boxes; change both together.
    QList<QComboBox*> remembered{AdvComboBox2};
    if (!transfer)
        remembered << AdvComboBox1;
    for (QComboBox* box : remembered)
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& text) {
            // Filling a list also changes its current text. Without the guard, openForm() would
            // overwrite the stored name with the first item before restore() could read it.
            if (!m_filling)
                IniFile(apphome::sysSetupIni()).writeString(objectName(), box->objectName(), text);
        });
    if (transfer) {
        formkit::enterMovesTo(AdvComboBox1, AdvComboBox3);
        formkit::enterMovesTo(AdvComboBox3, AdvComboBox2);
        formkit::enterMovesTo(AdvComboBox2, AdvEdit12);
    }
}

void StockEntry::openForm()
{
    const IniFile ini(apphome::sysSetupIni());
    CheckBox2->setChecked(ini.readBool(objectName(), QStringLiteral("CheckBox2"), true));
    m_filling = true;
    AdvComboBox1->addItems(loginState().UserWarehouses);
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(conn()));
    if (AdvComboBox3) {
        // The receiver is offered from the master data's warehouse names, while the sender above
        // is limited to the warehouses of the logged-in user.
        AdvComboBox3->addItems(masterdata::warehouseNames(conn()));
        // Adding items to an empty combo box selects the first one; clearing it makes the user
        // pick the receiver.
        AdvComboBox3->setCurrentIndex(-1);
    }
    // Leaves the box blank when nothing is stored or when the stored name has gone from the list,
    // since findText() then gives -1. The user must choose again instead of getting the first item
    // unnoticed.
    const auto restore = [&ini, this](QComboBox* box, bool remembered) {
        const QString stored = remembered ? ini.readString(objectName(), box->objectName()) : QString();
        box->setCurrentIndex(stored.isEmpty() ? -1 : box->findText(stored));
    };
    restore(AdvComboBox1, m_kind != StockKind::Transfer);
    restore(AdvComboBox2, true);
    m_filling = false;
    DateTimePicker2->setEnabled(rights::granted(rights::U_Kc, 13));
    DBGridEh1->restoreLayout(objectName());
    NewDocument();
}

int StockEntry::lineCount() const { return DBGridEh1->rowCount(); }

QString StockEntry::GetDocumentId(const QDate& date) const { return nextNumber(context(), m_kind, date); }

void StockEntry::LoadLines()
{
    // The grid keeps the current cell on its line (by Auto_ID).
    docservices::workRowList(*DBGridEh1, conn(), m_number);
    // Lines are picked for one warehouse, so it is locked while any line stands. Deleting the last
    // line comes through here as well and frees it.
    AdvComboBox1->setEnabled(lineCount() == 0);
}

// Starts the next document with today's date and a fresh number. The warehouse, handler and remark
// boxes keep their contents.
void StockEntry::NewDocument()
{
    // After a post the old lines still stand in the grid. If setDate() were allowed to run
    // dateChanged(), takeNumber() would renumber those lines as if they belonged to the new
    // document.
    m_filling = true;
    DateTimePicker2->setDate(QDate::currentDate());
    m_filling = false;
    // Set by hand because the guard has just kept dateChanged() from doing it.
    m_date = DateTimePicker2->date();
    m_number = GetDocumentId(m_date);
    AdvEdit6->setText(m_number);
    LoadLines();
}

// Takes the lines from the work table and not from the grid, so m_number must be the number the
// rows are stored under. The receiver stays empty unless the kind is a transfer.
StockDocument StockEntry::document() const
{
    StockDocument d;
    d.kind = m_kind;
    d.number = m_number;
    d.date = DateTimePicker2->date();
    d.warehouse = AdvComboBox1->currentText();
    if (AdvComboBox3)
        d.receiver = AdvComboBox3->currentText();
    d.handler = AdvComboBox2->currentText();
    d.lines = workRowLines(conn(), m_number);
    return d;
}

void StockEntry::save() { docentry::saveflow::save(*this); }

// Hiding the panel drops values typed there but not confirmed. The number is then settled together
// with its rows, because document() finds the lines by m_number.
void StockEntry::beforeSave()
{
    hidePanel();
    redrawTakenNumber();
}

std::unique_ptr<docentry::Sheet> StockEntry::sheet()
{
    // A date still being typed counts as left.
    if (DateTimePicker2->hasFocus())
        dateChanged();
    return std::make_unique<StockSheet>(document());
}

// AdvComboBox3 is null outside transfers, which is one reason refuse() tests the result before
// focusing it.
QWidget* StockEntry::focusOf(Field f) const
{
    return docentry::boxOf(f, {{Field::Lines, DBGridEh1->view()},
                               {Field::Warehouse, AdvComboBox1},
                               {Field::Counterpart, AdvComboBox3},
                               {Field::Handler, AdvComboBox2}});
}

void StockEntry::refuse(const docentry::Verdict& v)
{
    msg::info(v.refusal, msg::kInfoCaption, this);
    if (QWidget* w = focusOf(v.focus))
        w->setFocus(Qt::OtherFocusReason);
}

// Counts open dialogs so that keyPressEvent() can hold back the form's keys. A counter, unlike a
// flag, stays right when one dialog opens inside another; addLines() does the same around its
// picker.
int StockEntry::runModal(QDialog& dialog)
{
    ++m_modal;
    const int r = dialog.exec();
    --m_modal;
    return r;
}

QString StockEntry::postedKind() const
{
    return stockKindRule(m_kind).shell.numbering.prefix;
}

bool StockEntry::printAfterPost() const { return CheckBox2->isChecked(); }

void StockEntry::addLines()
{
    hidePanel();
    const Words& w = words(m_kind);
    if (AdvComboBox1->currentText().isEmpty()) {
        msg::info(w.noWarehouse, msg::kInfoCaption, this);
        AdvComboBox1->setFocus(Qt::OtherFocusReason);
        return;
    }
    TF_SelectSP1 picker(this);
    picker.setUp(AdvComboBox1->currentText(), m_number, w.pickQty, TF_SelectSP1::Quantity::Moved);
    ++m_modal;
    const int r = picker.exec();
    --m_modal;
    if (r != QDialog::Accepted)
        return;
    // The picker returns no lines to this method; they are read back from the work table under
    // m_number, which was passed to it above.
    LoadLines();
    if (AdvComboBox3)
        AdvComboBox3->setFocus(Qt::OtherFocusReason);
}

void StockEntry::modifyLine()
{
    if (lineCount() == 0)
        return;
    // With lines present but no current row, the first one is edited.
    if (DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
    AdvEdit13->setText(money::moneyText(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("dj")))));
    AdvEdit14->setValue(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("sl"))));
    AdvEdit21->setText(DBGridEh1->currentValue(QStringLiteral("bz")).toString());
    Panel3->show();
    Panel3->raise();
    AdvEdit14->setFocus(Qt::OtherFocusReason);
    AdvEdit14->selectAll();
}

void StockEntry::confirmPanel()
{
    if (!Panel3->isVisible() || lineCount() == 0)
        return;
    // The row is looked up now and not remembered by modifyLine(), so the current row must still
    // be the one the panel was filled from.
    const qint64 id = DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    const QString problem = setWorkLine(conn(), id, AdvEdit14->value(), AdvEdit21->text());
    // An empty text means the line was stored. Otherwise the panel stays open with the typed
    // values, ready to be corrected.
    if (!problem.isEmpty()) {
        msg::info(problem, msg::kInfoCaption, this);
        AdvEdit14->setFocus(Qt::OtherFocusReason);
        return;
    }
    Panel3->hide();
    LoadLines();
    DBGridEh1->setFocus(Qt::OtherFocusReason);
}

void StockEntry::hidePanel() { Panel3->hide(); }

void StockEntry::lineTyped(int row, const QString& field, const QString& text)
{
    // A value that is missing or not a number converts to 0, so such a row is left alone.
    const qint64 id = DBGridEh1->value(row, QStringLiteral("Auto_ID")).toLongLong();
    if (id <= 0)
        return;
    QString problem;
    if (field == QStringLiteral("sl")) {
        // The text is parsed first, and setWorkQty() runs only for a readable number. Its own
        // refusal comes back through the same problem variable.
        const money::NumberReading n = money::readNumber(text);
        problem = money::numberProblemText(n.problem, QStringLiteral("数量"), text);
        if (problem.isEmpty())
            formkit::guardedSave(this, [&] { problem = setWorkQty(conn(), id, n.value); });
    } else if (field == QStringLiteral("bz")) {
        formkit::guardedSave(this, [&] { docservices::setWorkRemark(conn(), id, text); });
    } else {
        return;
    }
    // A refused value goes on to the reload too, which puts the stored quantity back into the
    // cell.
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    // The lines again; the cursor stays where the operator went.
    LoadLines();
}

void StockEntry::deleteLine()
{
    hidePanel();
    // Unlike modifyLine(), this does not fall back to the first row: without a current row nothing
    // is deleted.
    if (lineCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
        return;
    docservices::deleteWorkLine(conn(), DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong());
    LoadLines();
}

// Numbers depend on the date, so a new date draws a new number and moves the rows to it. m_date is
// the last date accepted; an equal date returns early, which makes the extra call from sheet()
// harmless.
void StockEntry::dateChanged()
{
    const QDate date = DateTimePicker2->date();
    if (date == m_date)
        return;
    try {
        takeNumber(GetDocumentId(date));
    } catch (const db::DbError& e) {
        docentry::refuseDateChange(DateTimePicker2, m_date, m_filling, e.text(), this);
        return;
    }
    // Reached only once the number has been taken, so after a failure m_date still holds the date
    // that refuseDateChange() is given.
    m_date = date;
}

void StockEntry::takeNumber(const QString& fresh)
{
    if (lineCount() > 0 && fresh != m_number)
        docservices::renumberWorkLines(conn(), m_number, fresh);
    // Follows the renumbering on purpose: if that throws, m_number still names the rows as they
    // are stored.
    m_number = fresh;
    AdvEdit6->setText(m_number);
    LoadLines();
}

void StockEntry::redrawTakenNumber()
{
    docentry::redrawTakenNumber(
        m_number, [this](const QString& shown) { return numberToPost(context(), m_kind, DateTimePicker2->date(), shown); },
        [this](const QString& now) { takeNumber(now); });
}

// Fills the job from the boxes and the grid as they stand. direct is true for the print after a
// post and false for the one started by hand.
void StockEntry::print(bool direct, const QString& number)
{
    docentry::PrintJob job;
    job.kind = words(m_kind).templateKind;
    job.number = number;
    job.direct = direct;
    const auto var = [&job](const QString& name, const QString& value) { job.variables.append({name, value}); };
    var(QStringLiteral("日期"), DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    var(QStringLiteral("单号"), number);
    if (m_kind == StockKind::Transfer) {
        var(QStringLiteral("发货仓库"), AdvComboBox1->currentText());
        var(QStringLiteral("收货仓库"), AdvComboBox3->currentText());
    } else {
        var(m_kind == StockKind::Loss ? QStringLiteral("报损仓库") : QStringLiteral("报溢仓库"), AdvComboBox1->currentText());
    }
    var(QStringLiteral("经办人"), AdvComboBox2->currentText());
    var(QStringLiteral("备注"), AdvEdit12->text());
    job.fields = lineFields();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        QVariantList row;
        for (const QString& f : lineFields())
            row << DBGridEh1->value(r, f);
        job.lines << row;
    }
    docentry::printHook()(this, job);
}

void StockEntry::printSheet()
{
    // Must succeed before the lines are read, because print() copies the grid's values.
    if (!formkit::takeEdit(this))
        return;
    if (lineCount() == 0)
        return;
    redrawTakenNumber();
    print(false, m_number);
}

// After posting the lines still stand in the grid (the next document is not yet loaded): the
// print takes them with the number stored.
void StockEntry::printPosted(const QString& number) { print(true, number); }

void StockEntry::design()
{
    docentry::designHook()(words(m_kind).templateKind, this);
}

void StockEntry::closeEvent(QCloseEvent* e)
{
    // An empty document closes without a question. Otherwise a refusal keeps the form open, and a
    // yes deletes the work rows, which would otherwise stay behind under this number.
    if (lineCount() > 0) {
        if (!msg::ask(words(m_kind).closeQuestion, msg::kQuestionCaption, this)) {
            e->ignore();
            return;
        }
        docservices::clearWorkLines(conn(), m_number);
    }
    DBGridEh1->saveLayout(objectName());
    e->accept();
}

void StockEntry::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    redrawTakenNumber();
}

void StockEntry::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A form of 1000 by 700 puts the 820 by 560 body at (90, 70); one of 600 by 400 shrinks the
    // body to that size at (0, 0).
    const QSize size = designSize().boundedTo(this->size());
    m_body->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void StockEntry::keyPressEvent(QKeyEvent* e)
{
    // Accepting the event ends it here, so a line key cannot change the document under an open
    // dialog.
    if (m_modal > 0) {
        e->accept();
        return;
    }
    if (!docentry::lineKey(this, e))
        QWidget::keyPressEvent(e);
}

} // namespace inventory

TF_KC_Change::TF_KC_Change(QWidget* parent) : StockEntry(inventory::StockKind::Transfer, parent) {}
TF_Bsd::TF_Bsd(QWidget* parent) : StockEntry(inventory::StockKind::Loss, parent) {}
TF_Byd::TF_Byd(QWidget* parent) : StockEntry(inventory::StockKind::Overflow, parent) {}
