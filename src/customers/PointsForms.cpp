/*
 * Lets the user set the points rule, credit or debit a customer's points, and browse customers and
 * the points ledger. TF_jfgl opens TF_IntegralChange for the current row of its customer grid; the
 * dialog posts through the points service and announces the posting. The window listens for
 * postings and reloads both lists, so it does not refresh after the dialog itself. It remembers
 * the last search that was run for each page, and reloads repeat that search instead of using text
 * still being typed.
 */
#include "customers/PointsForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/CustomerForms.h"
#include "customers/PointsService.h"
#include "customers/SmsService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace customers;
using money::Money;

namespace {

QDoubleValidator* moneyValidator(QObject* parent)
{
    // Accepts 0 to 1e12 with two decimals. Standard notation rules out entries such as 1e5, and
    // the C locale fixes the decimal sign as a point whatever the system settings are.
    auto* v = new QDoubleValidator(0, 1e12, 2, parent);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c());
    return v;
}

Money boxValue(const QLineEdit* box)
{
    bool ok = false;
    const Money m = Money::fromString(box->text().trimmed(), &ok);
    // An empty or unreadable box counts as zero, so saving never stops on an unfinished number.
    return ok ? m : Money();
}

} // namespace

// ------------------------------------------------------------------------------ rule

TF_jfsz::TF_jfsz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_jfsz"));
    setWindowTitle(QStringLiteral("积分设置"));
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit2 = edit(this, QStringLiteral("AdvEdit2"));
    for (QLineEdit* e : {AdvEdit1, AdvEdit2}) {
        e->setValidator(moneyValidator(e));
        e->setMaximumWidth(90);
    }
    Button1 = button(this, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"), kExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("客户消费 ")), AdvEdit1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("元积 ")), AdvEdit2,
                      label(this, QStringLiteral("Label3"), QStringLiteral("分"))},
                     {}));
    v->addLayout(buttonRow({Button1, Button2}));
    // Enter walks through the dialog: from the first box to the second, and from there it saves.
    enterMovesTo(AdvEdit1, AdvEdit2);
    enterClicks(AdvEdit2, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_jfsz::Button1Click);

    const PointsRule r = pointsRule(DM()->ADOConnection1());
    AdvEdit1->setText(r.jfje.toString(2));
    AdvEdit2->setText(r.jfjf.toString(2));
}

void TF_jfsz::Button1Click()
{
    const PointsRule r{boxValue(AdvEdit1), boxValue(AdvEdit2)};
    // On failure the dialog stays open and the session keeps the old rule, because the lines below
    // run only after the rule is stored.
    if (!guardedSave(this, [&] { savePointsRule(DM()->ADOConnection1(), r); }))
        return;
    // The same rule as at the next start: the whole parts.
    loginState().SysJfje = int(r.wholeJfje());
    loginState().SysJfjf = int(r.wholeJfjf());
    accept();
}

// ------------------------------------------------------------------------------ credit / debit

TF_IntegralChange::TF_IntegralChange(bool debit, QWidget* parent) : QDialog(parent), m_debit(debit)
{
    // One dialog serves both directions. The debit flag selects the captions here and later the
    // remark list, the sign in showRest and the service function called on saving.
    setObjectName(debit ? QStringLiteral("F_Integral_Dec") : QStringLiteral("F_Integral_Add"));
    setWindowTitle(debit ? QStringLiteral("客户积分减少") : QStringLiteral("客户积分增加"));
    Rows rows(this, Rows::Nested);
    Label2 = label(this, QStringLiteral("Label2"), {});
    Label4 = label(this, QStringLiteral("Label4"), {});
    Label6 = label(this, QStringLiteral("Label6"), {});
    Label8 = label(this, QStringLiteral("Label8"), {});
    rows.add(QStringLiteral("客户编号："), Label2);
    rows.add(QStringLiteral("客户姓名："), Label4);
    rows.add(QStringLiteral("客户类型："), Label6);
    rows.add(QStringLiteral("当前积分："), Label8);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), debit ? QStringLiteral("积分减少：") : QStringLiteral("积分增加："));
    // Digits only, so the amount cannot carry a sign and the direction comes from m_debit alone.
    // Twelve digits fit easily into the qint64 that amount() returns.
    AdvEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}")), AdvEdit1));
    AdvEdit1->setText(QStringLiteral("0"));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("剩余积分："));
    AdvEdit2->setReadOnly(true);
    // Entered, it hands the focus back to the amount: Tab passes it by, or Tab could never leave the amount.
    AdvEdit2->setFocusPolicy(Qt::ClickFocus);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("编辑备注信息"));
    rows.add(QStringLiteral("积分备注："), AdvComboBox1, SpeedButton1);

    // The panel for editing the remarks is built by the form kit. Its parts are also kept under
    // this dialog's own member names; Memo1 is where saveRemarks reads the edited list.
    m_remarks = makeChoiceListPanel(this, kExit);
    Panel1 = m_remarks.panel;
    Memo1 = m_remarks.memo;
    Button3 = m_remarks.save;
    Button4 = m_remarks.cancel;
    rows.across(Panel1);

    Button1 = button(this, QStringLiteral("Button1"), kSaveF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(buttonRow({Button1, Button2}));

    // Remarks are a convenience: if they cannot be read the dialog still opens, and the editable
    // box accepts typed text.
    try {
        AdvComboBox1->addItems(pointsRemarks(DM()->ADOConnection1(), m_debit));
    } catch (const db::DbError&) {
        // no remarks to offer
    }
    // Adding items to an empty combo box selects the first one. Clearing the selection keeps a
    // remark from being posted that nobody chose.
    AdvComboBox1->setCurrentIndex(-1);
    enterMovesTo(AdvEdit1, AdvComboBox1);
    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);
    // Connected after both boxes exist, because showRest writes to AdvEdit2. Had it been connected
    // before the initial "0" was set, it would have run with that box not yet created.
    connect(AdvEdit1, &QLineEdit::textChanged, this, &TF_IntegralChange::showRest);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { openChoiceList(m_remarks, AdvComboBox1); });
    connect(Button3, &QPushButton::clicked, this, &TF_IntegralChange::saveRemarks);
    connect(Button1, &QPushButton::clicked, this, &TF_IntegralChange::Button1Click);
}

// Must be called before the dialog is run. Label2 is more than display, since Button1Click takes
// the customer code from it, and CurrentPoints is the basis for the remaining points.
void TF_IntegralChange::setCustomer(const QString& code, const QString& name, const QString& type, qint64 points)
{
    Label2->setText(code);
    Label4->setText(name);
    Label6->setText(type);
    Label8->setText(QString::number(points) + QStringLiteral("分"));
    CurrentPoints = points;
    showRest();
}

// An empty box gives 0, as toLongLong returns 0 for text that is no number.
qint64 TF_IntegralChange::amount() const { return AdvEdit1->text().trimmed().toLongLong(); }

void TF_IntegralChange::showRest()
{
    // A preview that posts nothing. From 120 points, an amount of 30 shows 90 for a debit and 150
    // for a credit; a debit of 200 shows -80, and it is the service that accepts or refuses it on
    // saving.
    AdvEdit2->setText(QString::number(m_debit ? CurrentPoints - amount() : CurrentPoints + amount()));
}

bool TF_IntegralChange::eventFilter(QObject* watched, QEvent* event)
{
    // The read-only box sends the focus back to the amount. The reason given is not a mouse click,
    // so the next test then selects the amount as well.
    if (watched == AdvEdit2 && event->type() == QEvent::FocusIn)
        AdvEdit1->setFocus(Qt::OtherFocusReason);
    // Entered by any way but a click, the amount is selected so typing replaces it.
    if (watched == AdvEdit1 && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
        AdvEdit1->selectAll();
    return QDialog::eventFilter(watched, event);
}

void TF_IntegralChange::Button1Click()
{
    if (!takeEdit(this))
        return;
    const qint64 n = amount();
    const QString remark = AdvComboBox1->currentText();
    // Two kinds of failure are kept apart: guardedSave returns false when the save itself fails,
    // while a refusal by the points service arrives in out, which is therefore declared outside
    // the lambda.
    Outcome out;
    if (!guardedSave(this, [&] {
            // The context is fetched at the moment of saving, not when the dialog was opened.
            const ledger::Context ctx = DM()->ledgerContext();
            out = m_debit ? debitPoints(ctx, Label2->text(), n, remark) : creditPoints(ctx, Label2->text(), n, remark);
        }))
        return;
    if (!out.ok()) {
        // A refusal leaves the dialog open with the amount selected, so that a new number can be
        // typed straight over it.
        msg::info(out.message, msg::kInfoCaption, this);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        AdvEdit1->selectAll();
        return;
    }
    // Sent only after a successful change. This is what makes TF_jfgl reload its lists through
    // followPostings.
    DM()->notifyDocumentPosted(m_debit ? QStringLiteral("积分减少") : QStringLiteral("积分增加"), {});
    accept();
}

void TF_IntegralChange::saveRemarks()
{
    QStringList items;
    // The combo box is refilled from the list the service returns, not from the raw memo text, and
    // only if saving succeeded.
    if (!guardedSave(this, [&] { items = savePointsRemarks(DM()->ADOConnection1(), m_debit, Memo1->toPlainText()); }))
        return;
    takeChoices(m_remarks, AdvComboBox1, items);
}

// ------------------------------------------------------------------------------ window

namespace {

// The customer list's columns without the balance, discounts and flags.
QList<grid::Column> pointsCustomerColumns()
{
    // Starts from the customer window's own columns and removes some by field name, so a column
    // added there shows up here too unless it is listed below.
    QList<grid::Column> columns = customers::customerColumns();
    const QStringList hidden{QStringLiteral("C_Money"), QStringLiteral("PJ_zk"), QStringLiteral("WX_zk"), QStringLiteral("mr"),
                             QStringLiteral("C_Stop")};
    columns.removeIf([&](const grid::Column& c) { return hidden.contains(c.field); });
    return columns;
}

QList<grid::Column> ledgerColumns()
{
    using grid::Column;
    // Increases and decreases are summed in the footer. The current points are a balance after
    // each entry, so adding them up would give a meaningless figure and the column has no sum.
    return {Column(QStringLiteral("C_ID"), QStringLiteral("客户编号")).withWidth(70).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(150).footerCount(),
            Column(QStringLiteral("rq"), QStringLiteral("日期")).withWidth(120),
            Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")).withWidth(100),
            Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")).withWidth(70),
            Column(QStringLiteral("jf_zj"), QStringLiteral("积分增加"), 2).withWidth(70).footerSum(2),
            Column(QStringLiteral("jf_js"), QStringLiteral("积分减少"), 2).withWidth(70).footerSum(2),
            Column(QStringLiteral("dqjf"), QStringLiteral("当前积分"), 2).withWidth(70),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150),
            Column(QStringLiteral("u_name"), QStringLiteral("操作员")).withWidth(70)};
}

void exportGrid(grid::DataGrid* g) { g->exportInteractive(); }

} // namespace

TF_jfgl::TF_jfgl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_jfgl"));
    setWindowTitle(QStringLiteral("积分管理"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    AdvEdit1 = edit(page1, QStringLiteral("AdvEdit1"));
    BitBtn1 = button(page1, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton3 = toolButton(page1, QStringLiteral("SpeedButton3"), QStringLiteral("积分增加"));
    SpeedButton1 = toolButton(page1, QStringLiteral("SpeedButton1"), QStringLiteral("积分减少"));
    SpeedButton10 = toolButton(page1, QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = toolButton(page1, QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton13 = toolButton(page1, QStringLiteral("SpeedButton13"), kExit);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), page1);
    DBGridEh1->setColumns(pointsCustomerColumns());
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({label(page1, QStringLiteral("Label1"), QStringLiteral("客户编号或车牌号码：")), AdvEdit1, BitBtn1},
                      {SpeedButton3, SpeedButton1, SpeedButton10, SpeedButton12, SpeedButton13}));
    v1->addWidget(DBGridEh1, 1);
    PageControl1->addTab(page1, QStringLiteral("客户积分管理"));

    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    dates = new reportkit::DateRangeBar(page2, QStringLiteral("DateTimePicker1"), QStringLiteral("DateTimePicker2"),
                                        QStringLiteral("SpeedButton6"));
    DateTimePicker1 = dates->fromBox();
    DateTimePicker2 = dates->toBox();
    SpeedButton6 = dates->menuButton();
    // Choosing a period from the bar runs the ledger query immediately, without a press of the
    // query button.
    connect(dates, &reportkit::DateRangeBar::rangeChosen, this, &TF_jfgl::BitBtn2Click);
    AdvEdit2 = edit(page2, QStringLiteral("AdvEdit2"));
    BitBtn2 = button(page2, QStringLiteral("BitBtn2"), QStringLiteral("查询"));
    SpeedButton2 = toolButton(page2, QStringLiteral("SpeedButton2"), QStringLiteral("导出"));
    SpeedButton4 = toolButton(page2, QStringLiteral("SpeedButton4"), QStringLiteral("打印"));
    SpeedButton5 = toolButton(page2, QStringLiteral("SpeedButton5"), kExit);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page2);
    DBGridEh2->setColumns(ledgerColumns());
    auto* v2 = new QVBoxLayout(page2);
    v2->addLayout(row({dates, label(page2, QStringLiteral("Label4"), QStringLiteral("客户编号或车牌号码：")), AdvEdit2, BitBtn2},
                      {SpeedButton2, SpeedButton4, SpeedButton5}));
    v2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(page2, QStringLiteral("积分变动查询"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);

    // One pop-up menu for both grids; export and print act on the customers.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2}) {
        QMenu* menu = g->popupMenu();
        // changePoints reads the customer grid, so choosing this from the ledger grid changes the
        // points of the customer current on the first page, not those of the ledger row clicked.
        menu->addAction(QStringLiteral("积分增加"), this, [this] { changePoints(false); });
        menu->addAction(QStringLiteral("积分减少"), this, [this] { changePoints(true); });
        menu->addAction(QStringLiteral("导出"), SpeedButton10, &QToolButton::click);
        menu->addAction(QStringLiteral("打印"), SpeedButton12, &QToolButton::click);
    }

    enterClicks(AdvEdit1, BitBtn1);
    // The lambda drops the signal's checked argument, so BitBtn1Click runs with its default code
    // and not with a bool it could not accept.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TF_jfgl::BitBtn2Click);
    // The ledger follows the search text as it is typed.
    connect(AdvEdit2, &QLineEdit::textEdited, this, &TF_jfgl::BitBtn2Click);
    enterClicks(AdvEdit2, BitBtn2);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { changePoints(false); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { changePoints(true); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { exportGrid(DBGridEh1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { exportGrid(DBGridEh2); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { DBGridEh1->printPreview({QStringLiteral("客户积分管理")}); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { DBGridEh2->printPreview({QStringLiteral("积分变动查询")}); });
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButton5, &QToolButton::clicked, this, &QWidget::close);

    // Customers are listed as soon as the window opens. The ledger waits for its first query, as
    // m_ledger is not set here.
    BitBtn1Click();
    // Points follow what is posted and reversed.
    followPostings(this, [this] {
        // The current customer's code is read before the list is reloaded, so that the same
        // customer can be selected again. With no rows the code is empty.
        listCustomers(DBGridEh1->rowCount() > 0 ? DBGridEh1->currentValue(QStringLiteral("C_ID")).toString() : QString());
        // Before the first ledger query there is nothing to repeat, and listLedger would
        // dereference an empty value.
        if (m_ledger)
            listLedger();
    });
}

void TF_jfgl::BitBtn1Click(const QString& code)
{
    // Stored separately from the box: a reload after a posting repeats the search that was run,
    // even if the user has begun to type another.
    m_customersSearched = AdvEdit1->text();
    listCustomers(code);
}

void TF_jfgl::listCustomers(const QString& code)
{
    WaitCursor wait;
    pointsCustomers(*DBGridEh1, DM()->ADOConnection1(), m_customersSearched);
    // The row is found again by its code because a reload may shift row numbers. If the customer
    // is no longer in the result, or no code was given, the first row becomes current.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("C_ID")).toString() == code) {
            DBGridEh1->setCurrentRow(r);
            return;
        }
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void TF_jfgl::BitBtn2Click()
{
    // Period and text are frozen together, so a later reload shows the same selection even if the
    // date boxes have been changed since.
    m_ledger = LedgerQuery{DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit2->text()};
    listLedger();
}

void TF_jfgl::listLedger()
{
    WaitCursor wait;
    // Requires m_ledger to be set. BitBtn2Click sets it just before the call, and the reload after
    // a posting tests it first.
    pointsLedger(*DBGridEh2, DM()->ADOConnection1(), m_ledger->from, m_ledger->to, m_ledger->text);
}

void TF_jfgl::quickPeriod(const QString& which)
{
    dates->choose(which);
}

void TF_jfgl::changePoints(bool debit)
{
    // Without a current customer there is nobody to credit or debit, so the request is ignored
    // without a message.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    const QString code = DBGridEh1->currentValue(QStringLiteral("C_ID")).toString();
    // The dialog works in whole points, so a stored fraction is rounded first and then converted:
    // 12.6 is shown as 13, where truncating alone would give 12.
    const qint64 points = Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("c_jf"))).rounded(0).truncated();
    // Both dialogs are handled through their common base, so filling and running them is written
    // once; the pointer deletes the dialog when this method ends.
    std::unique_ptr<TF_IntegralChange> d;
    if (debit)
        d = std::make_unique<TF_Integral_Dec>(this);
    else
        d = std::make_unique<TF_Integral_Add>(this);
    d->setCustomer(code, DBGridEh1->currentValue(QStringLiteral("C_Name")).toString(),
                   DBGridEh1->currentValue(QStringLiteral("NoteName")).toString(), points);
    d->exec(); // a change posted is followed as every posting is (followPostings)
}

void TF_jfgl::keyPressEvent(QKeyEvent* event)
{
    // Escape is offered to the form kit first; a key it does not use goes on to the normal widget
    // handling.
    if (!formkit::closedOnEscape(this, event))
        QWidget::keyPressEvent(event);
}
