/*
 * Shows a dialog of five reminder tabs, each a grid filled by a query relative to a fixed date.
 * Four tabs share one layout, built by makeDueTab and reached through dueTab; the sales tab has
 * its own filters and grid. Choices and query buttons lead to runQuery, which turns the tab's
 * inputs into a RemindQuery and fills that tab's grid. The toolbar acts on the current tab through
 * gridOf, so tab positions and Tab values must agree. Documents open through a printer that has to
 * be installed beforehand, and grid layouts are saved once on leaving.
 */
#include "customers/RemindForms.h"

#include "core/DataModule.h"
#include "customers/SmsForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DateColumns.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace formkit;
using namespace customers;

namespace {

// Serves as the dialog's object name, the ini section of CheckBox1 and the key of the grid
// layouts, so changing it detaches settings already stored.
const QString kSection = QStringLiteral("F_Remind");
// The footer's caption before a count, as every list shows it.
const QString kCountCaption = QStringLiteral("记录数：");

grid::Column col(const char* field, const char* title, int decimals = -1)
{
    return grid::Column(QString::fromUtf8(field), QString::fromUtf8(title), decimals);
}

// The columns of the repayment and delivery tabs; dateField and dateTitle the last date.
QList<grid::Column> documentColumns(const char* dateField, const char* dateTitle)
{
    // The footer's caption sits under the first column and the count under the second, so they
    // read as one phrase; the owed amounts in qk are summed.
    return {col("id", "单据号").withWidth(140).footerLabel(kCountCaption),
            col("Date_Time", "日期").withWidth(grid::dateTimeWidth()).footerCount(),
            col("C_Name", "客户名称").withWidth(140),
            col("CarNO", "车牌号码"),
            col("Linkman", "联系人"),
            col("Tel", "联系电话").withWidth(100),
            col("Personnel_Name", "经办人"),
            col("qk", "欠款金额", 2).footerSum(),
            col(dateField, dateTitle).withWidth(90),
            col("bz", "备注").withWidth(140)};
}

QList<grid::Column> maintenanceColumns()
{
    return {col("Date_Time", "上次保养时间").withWidth(grid::dateTimeWidth()).footerCount(),
            col("C_Name", "客户名称").withWidth(140),
            col("CarNO", "车牌号码"),
            col("Linkman", "联系人"),
            col("Tel", "联系电话").withWidth(100),
            col("Personnel_Name", "经办人"),
            col("lcs", "里程数"),
            col("Next_by", "提醒保养时间").withWidth(100),
            col("bz", "备注").withWidth(140)};
}

QList<grid::Column> vehicleColumns()
{
    return {col("C_Name", "客户名称").withWidth(140).footerLabel(kCountCaption),
            col("C_CarNO", "车牌号码").footerCount(),
            col("CarType", "车型"),
            col("C_Linkman", "联系人"),
            col("C_Tel", "联系电话").withWidth(100),
            col("lx", "提醒类别"),
            col("tx", "到期日期").withWidth(90),
            col("bz", "备注").withWidth(140)};
}

QList<grid::Column> salesColumns()
{
    return {col("C_ID", "客户编号").footerLabel(kCountCaption),
            col("C_Name", "客户名称").withWidth(140).footerCount(),
            col("rq", "最后消费时间").withWidth(grid::dateTimeWidth()),
            col("zje", "消费总额", 2),
            col("C_Linkman", "联系人"),
            col("C_Tel", "联系电话").withWidth(100),
            col("C_Address", "联系地址").withWidth(160),
            col("C_BZ", "备注").withWidth(140)};
}

// Indexed by tab position, both for the tab captions and for the print title, so the order has to
// follow the Tab values.
const char* const kTitles[] = {"客户还款提醒", "客户销售提醒", "客户交车提醒", "车辆保养提醒", "其它提醒"};

} // namespace

// One printer is shared by all reminder windows. The reference lets the program assign it; being a
// local static, it is constructed on first use, whatever the order of static initialisation
// elsewhere.
TF_Remind::DocumentPrinter& TF_Remind::documentPrinter()
{
    static DocumentPrinter printer;
    return printer;
}

// Lays out one page and returns its widgets; signals are connected later by the constructor.
// captions needs five entries: four for the radio buttons and the text after the day field. The
// object names are numbered from firstRadio, so 5 gives RadioButton5 to RadioButton8.
TF_Remind::DueTab TF_Remind::makeDueTab(QWidget* page, int firstRadio, int number, const QStringList& captions)
{
    DueTab t;
    auto* choices = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // Radio buttons with the same parent exclude each other, so having the page as parent
        // gives each tab its own independent choice.
        t.choices[i] = new QRadioButton(captions[i], page);
        t.choices[i]->setObjectName(QStringLiteral("RadioButton%1").arg(firstRadio + i));
        choices->addWidget(t.choices[i]);
    }
    // No handler is connected yet, and setChecked does not emit clicked, so preselecting the first
    // choice starts no query.
    t.choices[0]->setChecked(true);
    t.days = edit(page, QStringLiteral("AdvEdit%1").arg(number));
    t.days->setValidator(new QIntValidator(0, 36500, t.days));
    t.days->setMaximumWidth(50);
    // Matches the preselected first choice; only the fourth one uses the number of days and
    // enables the field.
    t.days->setEnabled(false);
    choices->addWidget(t.days);
    choices->addWidget(new QLabel(captions[4], page));
    t.query = button(page, QStringLiteral("BitBtn%1").arg(number), QStringLiteral("查询"));
    choices->addWidget(t.query);
    choices->addStretch(1);
    t.grid = new grid::DataGrid(QStringLiteral("DBGridEh%1").arg(number), page);
    auto* v = new QVBoxLayout(page);
    v->addLayout(choices);
    v->addWidget(t.grid, 1);
    return t;
}

// Builds the tabs first, since the connections and menus below need their grids, then restores the
// layouts and runs the first queries. The date passed in remains the reference for every query
// during the window's life.
TF_Remind::TF_Remind(QWidget* parent, const QDate& today) : QDialog(parent), m_today(today)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("提醒查询"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("导出"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("打印"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("设置显示列"));
    SpeedButton5 = toolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("群发短信"));
    SpeedButton6 = toolButton(this, QStringLiteral("SpeedButton6"), kExit);
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("系统启动时显示该窗口"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(PageControl1);
        pages[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addTab(pages[i], QString::fromUtf8(kTitles[i]));
    }

    // The choices must stay in the order today, overdue, all, next N days, because runQuery
    // converts the button's position straight into a Due value.
    repayment = makeDueTab(pages[Repayment], 1, 1,
                           {QStringLiteral("显示当天还款客户"), QStringLiteral("显示超期还款客户"), QStringLiteral("显示所有还款客户"),
                            QStringLiteral("显示近"), QStringLiteral("天还款的客户")});
    repayment.grid->setColumns(documentColumns("HK_Date_Time", "还款日期"));
    delivery = makeDueTab(pages[Delivery], 5, 2,
                          {QStringLiteral("显示当天交车客户"), QStringLiteral("显示超期交车客户"), QStringLiteral("显示所有交车客户"),
                           QStringLiteral("显示近"), QStringLiteral("天交车的客户")});
    delivery.grid->setColumns(documentColumns("JC_Date_Time", "交车日期"));
    other = makeDueTab(pages[Other], 9, 3,
                       {QStringLiteral("显示当天提醒"), QStringLiteral("显示超期提醒"), QStringLiteral("显示所有提醒"),
                        QStringLiteral("显示近"), QStringLiteral("天的提醒")});
    other.grid->setColumns(vehicleColumns());
    maintenance = makeDueTab(pages[Maintenance], 13, 4,
                             {QStringLiteral("显示当天保养提醒"), QStringLiteral("显示超期保养车辆"), QStringLiteral("显示所有保养车辆"),
                              QStringLiteral("显示近"), QStringLiteral("天保养的车辆")});
    maintenance.grid->setColumns(maintenanceColumns());

    QWidget* sales = pages[Sales];
    CheckBox2 = check(sales, QStringLiteral("CheckBox2"), QStringLiteral("显示超过"));
    AdvEdit7 = edit(sales, QStringLiteral("AdvEdit7"));
    AdvEdit7->setValidator(new QIntValidator(0, 36500, AdvEdit7));
    AdvEdit7->setMaximumWidth(50);
    AdvEdit7->setEnabled(false);
    CheckBox3 = check(sales, QStringLiteral("CheckBox3"), QStringLiteral("显示消费总额少于"));
    AdvEdit8 = edit(sales, QStringLiteral("AdvEdit8"));
    AdvEdit8->setValidator(new QDoubleValidator(AdvEdit8));
    AdvEdit8->setMaximumWidth(90);
    AdvEdit8->setText(QStringLiteral("0.00"));
    AdvEdit8->setEnabled(false);
    BitBtn6 = button(sales, QStringLiteral("BitBtn6"), QStringLiteral("查询"));
    DBGridEh6 = new grid::DataGrid(QStringLiteral("DBGridEh6"), sales);
    DBGridEh6->setColumns(salesColumns());
    auto* sv = new QVBoxLayout(sales);
    sv->addLayout(row({CheckBox2, AdvEdit7, new QLabel(QStringLiteral(" 天未销售的客户"), sales), CheckBox3, AdvEdit8,
                       new QLabel(QStringLiteral(" 元的客户"), sales), BitBtn6},
                      {}));
    sv->addWidget(DBGridEh6, 1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6}, {CheckBox1}));
    v->addWidget(PageControl1, 1);

    for (const Tab tab : {Repayment, Delivery, Maintenance, Other}) {
        // Points to a member of the dialog, not to a copy, so the lambdas below may keep it for as
        // long as the dialog exists.
        const DueTab* t = dueTab(tab);
        for (int i = 0; i < 4; ++i)
            connect(t->choices[i], &QRadioButton::clicked, this, [this, t, tab, i] {
                // The handler hangs on clicked, which comes once from the button the user picks;
                // toggled would also fire for the button losing its mark and query twice.
                t->days->setEnabled(i == 3);
                runQuery(tab);
            });
        enterClicks(t->days, t->query);
        connect(t->query, &QPushButton::clicked, this, [this, tab] { runQuery(tab); });
    }
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        AdvEdit7->setEnabled(on);
        if (on)
            AdvEdit7->setFocus();
    });
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        AdvEdit8->setEnabled(on);
        if (on)
            AdvEdit8->setFocus();
    });
    enterClicks(AdvEdit7, BitBtn6);
    enterClicks(AdvEdit8, BitBtn6);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { runQuery(Sales); });

    for (const Tab tab : {Repayment, Sales, Delivery, Maintenance, Other}) {
        grid::DataGrid* g = gridOf(tab);
        QMenu* menu = g->popupMenu();
        menu->addAction(QStringLiteral("导    出"), SpeedButton1, &QToolButton::click);
        menu->addAction(QStringLiteral("打    印"), SpeedButton2, &QToolButton::click);
        // Rows of the last tab have neither documents nor text messages, so its menu keeps just
        // export and print. On the sales and maintenance tabs the entry and the double click still
        // reach viewDocument, which checks the tab itself.
        if (tab != Other) {
            menu->addAction(QStringLiteral("查看单据"), this, &TF_Remind::viewDocument);
            menu->addAction(QStringLiteral("群发短信"), this, &TF_Remind::sendSms);
            connect(g->view(), &QTableView::doubleClicked, this, &TF_Remind::viewDocument);
        }
    }
    // The grid's export says "导出完成！" itself.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        gridOf(currentTab())->exportInteractive();
    });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { gridOf(currentTab())->printPreview({QString::fromUtf8(kTitles[currentTab()])}); });
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Remind::viewDocument);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { gridOf(currentTab())->SeTtitle(); });
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Remind::sendSms);
    connect(SpeedButton6, &QToolButton::clicked, this, &QDialog::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        const Tab tab = currentTab();
        // Documents can be opened from the repayment and delivery tabs only, and text messages go
        // out from all but the last tab.
        SpeedButton3->setEnabled(tab == Repayment || tab == Delivery);
        SpeedButton5->setEnabled(tab != Other);
    });

    // A missing entry counts as true, so the window is shown at start until the user clears the
    // box.
    CheckBox1->setChecked(IniFile(apphome::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox1"), true));
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        // Caught here because an exception must not leave a slot and pass through Qt's event
        // handling.
        try {
            IniFile(apphome::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox1"), on);
        } catch (const std::exception& e) {
            msg::info(errorText(e), msg::kInfoCaption, this);
        }
    });

    // Comes after each grid has received its columns, and uses the same section name as
    // saveLayouts.
    for (const Tab tab : {Repayment, Sales, Delivery, Maintenance, Other})
        gridOf(tab)->restoreLayout(kSection);
    PageControl1->setCurrentIndex(Repayment);
    // These three tabs are loaded at once with their preselected choice, today. Sales and
    // maintenance stay empty until the user runs their query.
    runQuery(Repayment);
    runQuery(Delivery);
    runQuery(Other);
    resize(900, 560);
}

TF_Remind::~TF_Remind() = default;

// Returns null for Sales, which has no DueTab; callers must either exclude that tab or test the
// result.
const TF_Remind::DueTab* TF_Remind::dueTab(Tab tab) const
{
    switch (tab) {
    case Repayment:
        return &repayment;
    case Delivery:
        return &delivery;
    case Maintenance:
        return &maintenance;
    case Other:
        return &other;
    case Sales:
        break;
    }
    return nullptr;
}

grid::DataGrid* TF_Remind::gridOf(Tab tab) const
{
    const DueTab* t = dueTab(tab);
    return t ? t->grid : DBGridEh6;
}

// The pages were added in loop order while the constructor addresses them by Tab value, so an
// index converts directly. Inserting a page means changing the enumeration and kTitles together.
TF_Remind::Tab TF_Remind::currentTab() const { return Tab(PageControl1->currentIndex()); }

// Reads the inputs of the given tab, which need not be the visible one; the constructor depends on
// that to load hidden tabs.
void TF_Remind::runQuery(Tab tab)
{
    RemindQuery q;
    if (tab == Sales) {
        // Empty fields are filled with 0, so the user sees the value the query works with.
        if (AdvEdit7->text().trimmed().isEmpty())
            AdvEdit7->setText(QStringLiteral("0"));
        if (AdvEdit8->text().trimmed().isEmpty())
            AdvEdit8->setText(QStringLiteral("0"));
        SalesReminder f;
        // Both limits are always passed along; the two flags tell whether each one is meant to
        // apply.
        f.byIdleDays = CheckBox2->isChecked();
        f.idleDays = AdvEdit7->text().trimmed().toInt();
        f.byTotal = CheckBox3->isChecked();
        f.belowTotal = money::Money::fromString(AdvEdit8->text().trimmed());
        q = salesReminders(f, m_today);
    } else {
        // Not null here, as Sales took the other branch.
        const DueTab* t = dueTab(tab);
        Due due = Due::Today;
        for (int i = 0; i < 4; ++i)
            if (t->choices[i]->isChecked())
                due = Due(i);
        // Passed whichever choice is marked. An empty field gives 0, since toInt returns 0 for
        // text that is not a number.
        const int days = t->days->text().trimmed().toInt();
        switch (tab) {
        case Repayment:
            q = repaymentReminders(due, days, m_today);
            break;
        case Delivery:
            q = deliveryReminders(due, days, m_today);
            break;
        case Maintenance:
            q = maintenanceReminders(due, days, m_today);
            break;
        // Only Other arrives here.
        default:
            q = vehicleReminders(due, days, m_today);
            break;
        }
    }
    // A database error is reported in a message box over this dialog, using the text handed to the
    // second lambda.
    waiting<db::DbError>(
        [&] { masterdata::fill(*gridOf(tab), DM()->ADOConnection1(), q); },
        [this](const QString& text) { msg::info(text, msg::kInfoCaption, this); });
}

// Collects from every row of the current grid, not just the selected one. Blank numbers are
// skipped but repeated ones are kept, so a customer with two documents listed appears twice.
QStringList TF_Remind::smsNumbers() const
{
    const Tab tab = currentTab();
    if (tab == Other)
        return {};
    // The sales rows carry the customer's own field name, the document and maintenance rows use
    // Tel.
    const QString field = tab == Sales ? QStringLiteral("C_Tel") : QStringLiteral("Tel");
    const grid::DataGrid* g = gridOf(tab);
    QStringList numbers;
    for (int r = 0; r < g->rowCount(); ++r) {
        const QString tel = g->value(r, field).toString().trimmed();
        if (!tel.isEmpty())
            numbers << tel;
    }
    return numbers;
}

void TF_Remind::sendSms()
{
    const Tab tab = currentTab();
    // An empty grid opens nothing. Rows without a phone number do count, so the window can open
    // with an empty list of numbers.
    if (tab == Other || gridOf(tab)->rowCount() == 0)
        return;
    TF_SMS sms(this);
    // Has to precede exec, which blocks until the message window is closed.
    sms.showCustomSend(smsNumbers());
    sms.exec();
}

// Reached from the toolbar, the menus and double clicks, so it tests the tab, the row and the kind
// of document itself before printing.
void TF_Remind::viewDocument()
{
    const Tab tab = currentTab();
    if (tab != Repayment && tab != Delivery)
        return;
    const grid::DataGrid* g = gridOf(tab);
    if (g->rowCount() == 0 || g->currentRow() < 0)
        return;
    // Values are fetched by field name from the current row. Dj_zt is not among the displayed
    // columns, so the repayment query has to deliver it as well; without a number there the kind
    // becomes 0 and nothing opens.
    const QString id = g->currentValue(QStringLiteral("id")).toString();
    // The repayment tab lists sales (Dj_zt 1) and repair orders (4), the delivery tab repair orders.
    const int kind = tab == Delivery ? 4 : g->currentValue(QStringLiteral("Dj_zt")).toInt();
    if (kind != 1 && kind != 4)
        return;
    // A missing printer is a mistake in the program's setup, not a user error, hence an exception
    // instead of a message.
    if (!documentPrinter())
        throw std::logic_error("no document printer installed for the reminders");
    // The kind is 1 or 4 at this point, and value() depends on methodForDocKind having a method
    // for both on the customer side.
    documentPrinter()(docprint::methodForDocKind(ledger::DocSide::Customer, kind).value(), id, this);
}

// Called from closeEvent and from done, because neither covers every way out: the exit button goes
// through reject to done without needing a close event.
void TF_Remind::saveLayouts()
{
    if (m_layoutsSaved)
        return;
    // Closing a visible dialog makes QDialog::closeEvent call reject and so done, which would
    // write the five layouts a second time without this flag.
    m_layoutsSaved = true;
    for (const Tab tab : {Repayment, Sales, Delivery, Maintenance, Other})
        gridOf(tab)->saveLayout(kSection);
}

void TF_Remind::closeEvent(QCloseEvent* event)
{
    // Saved before the base class runs, while the grids are still as the user left them.
    saveLayouts();
    QDialog::closeEvent(event);
}

// Covers accept and reject alike, including Esc, which QDialog turns into reject.
void TF_Remind::done(int result)
{
    saveLayouts();
    QDialog::done(result);
}
