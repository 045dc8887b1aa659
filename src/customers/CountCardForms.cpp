/*
 * Runs a two-page window: one page books uses of a customer's count cards, the other lists uses
 * already booked. On the first, a search fills the customer panel, a choice there loads the cards,
 * typed uses recalculate what is left, and saving hands the rows to useCards in one call.
 * m_customer carries the chosen customer from the choice to the save. m_quiet is shared by the
 * handlers: it is raised while the window changes its own widgets, so that their change signals
 * are not taken for the user's typing.
 */
#include "customers/CountCardForms.h"

#include "core/DataModule.h"
#include "customers/CountCardService.h"
#include "customers/CustomerService.h"
#include "customers/SmsService.h"
#include "masterdata/RegisterCommon.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/grid/DateColumns.h"

#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace customers;
using money::Money;

namespace {

// Red on pale yellow marks the one column of the cards grid that takes input.
const QColor kUsedText(Qt::red);
const QColor kUsedBack(255, 255, 225);

// chooseCustomer reads C_ID, C_Name, NoteName and CarNO from this grid by these field names, so a
// renamed field must be changed there too.
QList<grid::Column> customerPanelColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("C_ID"), QStringLiteral("客户编号")).withWidth(70),
            Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(150),
            Column(QStringLiteral("NoteName"), QStringLiteral("客户类型")).withWidth(80),
            Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")).withWidth(100),
            Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")).withWidth(70),
            Column(QStringLiteral("C_Personnel_Name"), QStringLiteral("业务员")).withWidth(70),
            Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")).withWidth(100),
            Column(QStringLiteral("C_Address"), QStringLiteral("联系地址")).withWidth(150),
            Column(QStringLiteral("C_BZ"), QStringLiteral("备注")).withWidth(150)};
}

// The field names are those selected by cardUsesQuery. The uses are summed in the footer but the
// count left is not, since it is a balance after each use: a card going from 10 to 7 to 5 has 5
// left, not 12.
QList<grid::Column> useColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("rq"), QStringLiteral("消费日期")).withWidth(grid::dateTimeWidth()).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(150).footerCount(),
            Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")).withWidth(100),
            Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")).withWidth(100),
            Column(QStringLiteral("xfcs"), QStringLiteral("消费次数")).withWidth(70).footerSum(0),
            Column(QStringLiteral("sycs"), QStringLiteral("剩余次数")).withWidth(70),
            Column(QStringLiteral("u_name"), QStringLiteral("操作员")).withWidth(70),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150)};
}

// The whole number in a cell. A missing item, empty text or text that is not a whole number, such
// as "2.5", gives 0.
qint64 cellNumber(const QTableWidgetItem* item)
{
    return item ? item->data(Qt::EditRole).toString().trimmed().toLongLong() : 0;
}

} // namespace

// Builds both pages first and connects the signals last, so filling the widgets here starts no
// search or recalculation. The pointers are used by the other methods without a null check, so
// each widget must be created here.
TF_jcxf::TF_jcxf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_jcxf"));
    setWindowTitle(QStringLiteral("计次卡消费"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- "客户计次消费"
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    AdvEdit1 = edit(page1, QStringLiteral("AdvEdit1"));
    SpeedButton1 = toolButton(page1, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));
    Label2 = label(page1, QStringLiteral("Label2"), {});
    Label4 = label(page1, QStringLiteral("Label4"), {});
    Label2->setMinimumWidth(100);
    Label4->setMinimumWidth(100);

    Panel1 = new QFrame(page1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), Panel1);
    DBGridEh3->setColumns(customerPanelColumns());
    Button3 = button(Panel1, QStringLiteral("Button3"), QStringLiteral("选中"));
    Button4 = button(Panel1, QStringLiteral("Button4"), kExit);
    auto* pv = new QVBoxLayout(Panel1);
    pv->addWidget(DBGridEh3, 1);
    pv->addLayout(buttonRow({Button3, Button4}));
    // Hidden until searchCustomers shows it. It has the same stretch as the cards grid, so the two
    // share the height while it is open.
    Panel1->hide();

    // The titles stand in the order of ItemColumn; a column added to one must be added to the
    // other at the same place.
    const QStringList titles{QStringLiteral("计次名称"), QStringLiteral("交费时间"), QStringLiteral("可用次数"),
                             QStringLiteral("交费金额"), QStringLiteral("剩余次数"), QStringLiteral("消费次数"),
                             QStringLiteral("备注")};
    DBGridEh1 = new QTableWidget(0, ColumnCount, page1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // The payment time shows whole.
    DBGridEh1->setColumnWidth(ColDate, grid::dateTimeWidth());
    Footer1 = label(page1, QStringLiteral("Footer1"), {});
    AdvEdit2 = edit(page1, QStringLiteral("AdvEdit2"));
    Button1 = button(page1, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"), kExit, page1);

    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({label(page1, QStringLiteral("Label1"), QStringLiteral("客户名称：")), AdvEdit1, SpeedButton1,
                       label(page1, QStringLiteral("Label5"), QStringLiteral("客户类型：")), Label2,
                       label(page1, QStringLiteral("Label3"), QStringLiteral("车牌号码：")), Label4},
                      {}));
    v1->addWidget(Panel1, 1);
    v1->addWidget(DBGridEh1, 1);
    v1->addWidget(Footer1);
    v1->addLayout(row({label(page1, QStringLiteral("Label6"), QStringLiteral("备注信息：")), AdvEdit2}, {Button1, Button2}));
    PageControl1->addTab(page1, QStringLiteral("客户计次消费"));

    // ---- "计次消费记录"
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    dates = new reportkit::DateRangeBar(page2, QStringLiteral("DateTimePicker1"), QStringLiteral("DateTimePicker2"),
                                        QStringLiteral("SpeedButton11"));
    DateTimePicker1 = dates->fromBox();
    DateTimePicker2 = dates->toBox();
    SpeedButton11 = dates->menuButton();
    // A period picked from the date bar lists at once, through the same slot as the query button.
    connect(dates, &reportkit::DateRangeBar::rangeChosen, this, &TF_jcxf::BitBtn1Click);
    AdvEdit3 = edit(page2, QStringLiteral("AdvEdit3"));
    BitBtn1 = button(page2, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton2 = toolButton(page2, QStringLiteral("SpeedButton2"), QStringLiteral("导出"));
    SpeedButton3 = toolButton(page2, QStringLiteral("SpeedButton3"), QStringLiteral("打印"));
    SpeedButton4 = toolButton(page2, QStringLiteral("SpeedButton4"), kExit);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page2);
    DBGridEh2->setColumns(useColumns());
    auto* v2 = new QVBoxLayout(page2);
    v2->addLayout(row({dates, label(page2, QStringLiteral("Label9"), QStringLiteral("客户名称、电话、车牌查询：")), AdvEdit3, BitBtn1},
                      {SpeedButton2, SpeedButton3, SpeedButton4}));
    v2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(page2, QStringLiteral("计次消费记录"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);
    resize(860, 560);

    // Setting the name of a chosen customer also emits textChanged. Without the m_quiet test that
    // would search again and refill the panel the choice is being read from.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_quiet)
            searchCustomers(t);
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { searchCustomers(QString()); });
    connect(Button3, &QPushButton::clicked, this, &TF_jcxf::chooseCustomer);
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, &TF_jcxf::chooseCustomer);
    connect(Button4, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(DBGridEh1, &QTableWidget::cellChanged, this, &TF_jcxf::usedChanged);
    connect(Button1, &QPushButton::clicked, this, &TF_jcxf::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_jcxf::BitBtn1Click);
    enterClicks(AdvEdit3, BitBtn1);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { DBGridEh2->exportInteractive(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { DBGridEh2->printPreview({QStringLiteral("计次消费查询")}); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    updateFooter();
}

// Fills the panel's grid and shows it even when nothing matches. The first row is made current so
// that the select button works without a click in the grid.
void TF_jcxf::searchCustomers(const QString& text)
{
    WaitCursor wait;
    customerList(*DBGridEh3, DM()->ADOConnection1(), text, false);
    if (DBGridEh3->rowCount() > 0)
        DBGridEh3->setCurrentRow(0);
    Panel1->show();
}

// The code is kept in m_customer, since the name in the edit box does not identify the customer
// for loadItems and the save. Without a current row nothing changes and the panel stays open.
void TF_jcxf::chooseCustomer()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0)
        return;
    m_customer = DBGridEh3->currentValue(QStringLiteral("C_ID")).toString();
    // Raised only around setText: loadItems sets the flag itself and leaves it false, so it must
    // not be called from inside a section that relies on it staying true.
    m_quiet = true;
    AdvEdit1->setText(DBGridEh3->currentValue(QStringLiteral("C_Name")).toString());
    m_quiet = false;
    Label2->setText(DBGridEh3->currentValue(QStringLiteral("NoteName")).toString());
    Label4->setText(DBGridEh3->currentValue(QStringLiteral("CarNO")).toString());
    loadItems();
    Panel1->hide();
}

// Rebuilds the grid from the database for m_customer; uses typed but not saved are lost. Available
// and left both start from the card's stored count left, and used starts at 0.
void TF_jcxf::loadItems()
{
    const QList<CardToUse> cards = cardsToUse(DM()->ADOConnection1(), m_customer);
    // Inserting items emits cellChanged for each cell; the flag keeps usedChanged out until the
    // rows are complete, and the footer is then computed once.
    m_quiet = true;
    DBGridEh1->setRowCount(0);
    // Makes one cell. The value goes in as EditRole data, so an int stays an int and gets Qt's
    // number editor, while the amount is stored as its two-decimal text.
    const auto put = [this](int r, int c, const QVariant& value, bool number) {
        auto* item = new QTableWidgetItem;
        item->setData(Qt::EditRole, value);
        if (c != ColUsed)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        else {
            item->setForeground(kUsedText);
            item->setBackground(kUsedBack);
        }
        if (number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGridEh1->setItem(r, c, item);
    };
    for (int r = 0; r < cards.size(); ++r) {
        const CardToUse& card = cards[r];
        DBGridEh1->insertRow(r);
        put(r, ColName, card.name, false);
        put(r, ColDate, card.date, false);
        put(r, ColCount, card.left, true);
        put(r, ColAmount, card.amount.toString(2), true);
        put(r, ColLeft, card.left, true);
        put(r, ColUsed, 0, true);
        put(r, ColRemark, card.remark, false);
        // The card's id travels hidden on the name cell. Button1Click reads it from there to tell
        // which card a row books, since names may repeat.
        DBGridEh1->item(r, ColName)->setData(Qt::UserRole, card.id);
    }
    m_quiet = false;
    updateFooter();
}

// Recalculates the row after the user edits the used count: with 10 available and 3 used, left
// becomes 7. The limits are not checked here; a negative or too large use is refused by useCards
// on saving.
void TF_jcxf::usedChanged(int row, int column)
{
    if (m_quiet || column != ColUsed)
        return;
    const qint64 used = cellNumber(DBGridEh1->item(row, ColUsed));
    // Both setData calls emit cellChanged again; without the flag, writing the used cell back
    // would re-enter this slot.
    m_quiet = true;
    // Written back as a number, so the cell shows the value that was counted: text that is not a
    // whole number turns into 0.
    DBGridEh1->item(row, ColUsed)->setData(Qt::EditRole, int(used));
    DBGridEh1->item(row, ColLeft)->setData(Qt::EditRole, int(cellNumber(DBGridEh1->item(row, ColCount)) - used));
    m_quiet = false;
    updateFooter();
}

// Sums the cells as they stand in the grid, so left follows the typed uses while available stays
// as loaded. An empty grid gives zeros, which is what the constructor and clearCustomer show. Each
// row must have its amount item, as loadItems ensures, because that item is read without a null
// check.
void TF_jcxf::updateFooter()
{
    qint64 count = 0;
    qint64 left = 0;
    Money amount;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        count += cellNumber(DBGridEh1->item(r, ColCount));
        left += cellNumber(DBGridEh1->item(r, ColLeft));
        amount = amount + Money::fromVariant(DBGridEh1->item(r, ColAmount)->text());
    }
    Footer1->setText(QStringLiteral("记录数：%1    可用次数：%2    交费金额：%3    剩余次数：%4")
                         .arg(DBGridEh1->rowCount())
                         .arg(count)
                         .arg(amount.toString(2))
                         .arg(left));
}

// Returns the page to its state before a choice. The flag covers the name box, whose clear() would
// otherwise start a search for all customers and open the panel.
void TF_jcxf::clearCustomer()
{
    m_quiet = true;
    DBGridEh1->setRowCount(0);
    AdvEdit1->clear();
    m_quiet = false;
    AdvEdit2->clear();
    Label2->clear();
    Label4->clear();
    m_customer.clear();
    updateFooter();
}

// Books the uses in the grid. The cells are read only after takeEdit has succeeded, and the two
// checks for a customer and for cards come before any database work.
void TF_jcxf::Button1Click()
{
    if (!takeEdit(this))
        return;
    if (m_customer.isEmpty()) {
        msg::info(QStringLiteral("请先选择客户信息！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (DBGridEh1->rowCount() == 0) {
        msg::info(QStringLiteral("该客户没有记次信息！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    QList<CardUse> uses;
    // One CardUse for each grid row, in grid order, including rows whose used count was left at 0.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        uses << CardUse{DBGridEh1->item(r, ColName)->data(Qt::UserRole).toLongLong(), cellNumber(DBGridEh1->item(r, ColUsed))};
    // Two kinds of failure are kept apart: guardedSave returning false ends the save here without
    // a further message, while a refusal by useCards arrives in out with the text to show. Both
    // leave the grid as typed, so the user can correct it and save again.
    Outcome out;
    if (!guardedSave(this, [&] { out = useCards(DM()->ledgerContext(), m_customer, uses, AdvEdit2->text()); }))
        return;
    if (!out.ok()) {
        msg::info(out.message, msg::kInfoCaption, this);
        return;
    }
    // Reached only after a successful booking. The page is cleared before the message appears, so
    // the same uses are not still on it to be saved twice.
    DM()->notifyDocumentPosted(QStringLiteral("计次消费"), {});
    clearCustomer();
    msg::info(QStringLiteral("保存完成！"), msg::kInfoCaption, this);
}

void TF_jcxf::BitBtn1Click()
{
    WaitCursor wait;
    cardUses(*DBGridEh2, DM()->ADOConnection1(), DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit3->text());
}

// Only sets the period; the listing comes from the bar's rangeChosen signal, which the constructor
// connects to BitBtn1Click.
void TF_jcxf::quickPeriod(const QString& which)
{
    dates->choose(which);
}
