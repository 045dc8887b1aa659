/*
 * Builds the customer tracking window and answers its queries from memory. ComboBox1 picks one of
 * three condition pages; condition() turns the inputs of that page into a TrackingCondition, or
 * refuses an amount it cannot read. query() then runs every loaded customer through passes() and
 * puts those that pass into the grid. The customers are read from the database by the first
 * accepted query and kept in m_all, so later queries narrow the same data.
 */
#include "salesreports/CustomerTrackingForm.h"

#include "docservices/reports/ReportPages.h"
#include "core/DataModule.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/QuickRange.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

// Radio buttons exclude each other within one parent, so the parent given here decides the group.
QRadioButton* radio(QWidget* parent, const QString& name, const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

QComboBox* compareList(QWidget* parent, const QString& name)
{
    QComboBox* c = combo(parent, name);
    // The order is that of Compare, since condition() casts the index: "<" at index 2 becomes
    // Less.
    c->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")});
    return c;
}

QLineEdit* amountEdit(QWidget* parent, const QString& name)
{
    QLineEdit* e = edit(parent, name);
    // The validator lets unfinished input such as a lone minus sign stand, so amountOf() has to
    // read the text again. Standard notation keeps exponents out.
    auto* v = new QDoubleValidator(e);
    v->setDecimals(2);
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    e->setText(QStringLiteral("0.00"));
    return e;
}

// The amount typed, to the cent; empty with the refusal naming field when it is no number.
std::optional<Fixed4> amountOf(const QLineEdit* e, const QString& field, QString* refusal)
{
    const money::NumberReading n = money::readNumber(e->text(), money::Rounding::HalfAwayFromZero, money::kEntryLimit, 2);
    if (!n.ok()) {
        // A caller that wants no text may pass null; the empty result alone tells of the refusal.
        if (refusal)
            *refusal = money::numberProblemText(n.problem, field, e->text().trimmed());
        return std::nullopt;
    }
    return n.value;
}

QWidget* conditionPage(QStackedWidget* stack, const QString& name)
{
    auto* w = new QWidget(stack);
    w->setObjectName(name);
    // Pages get their index in the order they are added, and the index of ComboBox1 selects them
    // directly.
    stack->addWidget(w);
    return w;
}

} // namespace

TF_s_khxsfx::TF_s_khxsfx(QWidget* parent)
    : QueryWindow(QStringLiteral("F_s_khxsfx"), QStringLiteral("客户销售跟踪分析"), parent)
{
    ComboBox1 = combo(this, QStringLiteral("ComboBox1"));
    // These positions are used twice, as the page index in Notebook1 and as the case in
    // condition(), so items, pages and cases must change together.
    ComboBox1->addItems({QStringLiteral("消费时间跟踪"), QStringLiteral("消费金额跟踪"), QStringLiteral("客户欠款跟踪")});
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    QWidget* p1 = conditionPage(Notebook1, QStringLiteral("Page1"));
    RadioButton1 = radio(p1, QStringLiteral("RadioButton1"), QStringLiteral("显示最后一次消费后"));
    Edit1 = edit(p1, QStringLiteral("Edit1"));
    Edit1->setValidator(new QIntValidator(0, 99999, Edit1));
    Edit1->setText(QStringLiteral("0"));
    RadioButton2 = radio(p1, QStringLiteral("RadioButton2"), QStringLiteral("从未消费过的客户"));
    RadioButton1->setChecked(true);
    auto* v1 = new QVBoxLayout(p1);
    v1->addLayout(row({RadioButton1, Edit1, label(p1, QStringLiteral("Label2"), QStringLiteral("天内未再消费的客户"))}, {}));
    v1->addLayout(row({RadioButton2}, {}));

    QWidget* p2 = conditionPage(Notebook1, QStringLiteral("Page2"));
    ComboBox2 = compareList(p2, QStringLiteral("ComboBox2"));
    Edit2 = amountEdit(p2, QStringLiteral("Edit2"));
    auto* v2 = new QVBoxLayout(p2);
    v2->addLayout(row({label(p2, QStringLiteral("Label3"), QStringLiteral("累计消费金额")), ComboBox2, Edit2,
                       label(p2, QStringLiteral("Label4"), QStringLiteral(" 元的客户"))},
                      {}));
    v2->addStretch();

    QWidget* p3 = conditionPage(Notebook1, QStringLiteral("Page3"));
    RadioButton3 = radio(p3, QStringLiteral("RadioButton3"), QStringLiteral("累计欠款金额"));
    ComboBox3 = compareList(p3, QStringLiteral("ComboBox3"));
    Edit3 = amountEdit(p3, QStringLiteral("Edit3"));
    RadioButton4 = radio(p3, QStringLiteral("RadioButton4"), QStringLiteral("无欠款的客户"));
    RadioButton3->setChecked(true);
    auto* v3 = new QVBoxLayout(p3);
    v3->addLayout(row({RadioButton3, ComboBox3, Edit3, label(p3, QStringLiteral("Label5"), QStringLiteral(" 元的客户"))}, {}));
    v3->addLayout(row({RadioButton4}, {}));
    // Connected once the pages exist. Combo and stack both start at index 0, so no first call is
    // needed.
    connect(ComboBox1, &QComboBox::currentIndexChanged, Notebook1, &QStackedWidget::setCurrentIndex);

    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        enterClicks(e, BitBtn1);
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({Column(QStringLiteral("c_id"), QStringLiteral("客户编号")).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("c_name"), QStringLiteral("客户名称")).withWidth(140).footerCount(),
                           Column(QStringLiteral("khlx"), QStringLiteral("客户类型")),
                           Column(QStringLiteral("lxr"), QStringLiteral("联系人")),
                           Column(QStringLiteral("lxdh"), QStringLiteral("联系电话")).withWidth(120),
                           Column(QStringLiteral("ywy"), QStringLiteral("业务员")),
                           Column(QStringLiteral("xsrq"), QStringLiteral("最后消费日期")).withWidth(145),
                           Column(QStringLiteral("xsje"), QStringLiteral("累计消费"), 2).footerSum(),
                           Column(QStringLiteral("qkje"), QStringLiteral("欠款金额"), 2).footerSum(),
                           Column(QStringLiteral("lxdz"), QStringLiteral("联系地址")).withWidth(160)});
    m_rows = new grid::RowsModel(this);
    // query() fills its rows by position in this order, and the names are the ones the columns
    // above refer to; a field added here needs its value at the same place there.
    m_rows->setFields({QStringLiteral("c_id"), QStringLiteral("c_name"), QStringLiteral("khlx"), QStringLiteral("lxr"),
                       QStringLiteral("lxdh"), QStringLiteral("ywy"), QStringLiteral("xsrq"), QStringLiteral("xsje"),
                       QStringLiteral("qkje"), QStringLiteral("lxdz")});
    DBGridEh1->setModel(m_rows);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询条件：")), ComboBox1, Notebook1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12);
    frame.pages = {{DBGridEh1, windowTitle(), [this] { query(); }}};
    frame.layouts = {DBGridEh1};
    setFrame(std::move(frame));
}

std::optional<TrackingCondition> TF_s_khxsfx::condition(QString* refusal) const
{
    TrackingCondition c;
    // Starts as zero, not empty, so that the cases that read no amount get past the check below.
    std::optional<Fixed4> amount = Fixed4();
    switch (ComboBox1->currentIndex()) {
    case 1:
        c.kind = TrackingCondition::Billed;
        // Without a choice the index is -1 and max makes it 0, Equal.
        c.op = Compare(std::max(0, ComboBox2->currentIndex()));
        amount = amountOf(Edit2, QStringLiteral("累计消费金额"), refusal);
        break;
    case 2:
        c.kind = RadioButton4->isChecked() ? TrackingCondition::NoDebt : TrackingCondition::Owing;
        c.op = Compare(std::max(0, ComboBox3->currentIndex()));
        // With the no-debt button checked the text of Edit3 is not read, so an unreadable amount
        // there cannot block the query.
        if (c.kind == TrackingCondition::Owing)
            amount = amountOf(Edit3, QStringLiteral("累计欠款金额"), refusal);
        break;
    // Index 0 and no choice at all both land here.
    default:
        c.kind = RadioButton2->isChecked() ? TrackingCondition::NeverBought : TrackingCondition::NotSinceDays;
        // Empty text gives 0 days, which lists the customers whose last sale is before today,
        // together with those who never bought.
        c.days = Edit1->text().toInt();
        break;
    }
    if (!amount)
        return std::nullopt;
    c.amount = *amount;
    return c;
}

void TF_s_khxsfx::query()
{
    // An amount that is no number ("-", ".") is refused; the rows shown stay.
    QString refusal;
    const std::optional<TrackingCondition> taken = condition(&refusal);
    if (!taken) {
        msg::info(refusal, msg::kInfoCaption, this);
        return;
    }
    const TrackingCondition& c = *taken;
    // The flag is set after the load returns: if the load throws, it stays false and the next
    // query tries again.
    if (!m_loaded) {
        m_all = loadCustomerTracking(DM()->ADOConnection1());
        m_loaded = true;
    }
    // Taken once, so all rows are counted back from the same day even if midnight passes during
    // the loop.
    const QDate today = reportkit::today();
    // Values go in the order of the fields of m_rows. The amounts become doubles only here, after
    // passes() has compared them as Fixed4.
    QList<QVariantList> rows;
    for (const TrackedCustomer& t : m_all)
        if (passes(t, c, today))
            rows << QVariantList{t.c_id, t.c_name, t.khlx, t.lxr, t.lxdh, t.ywy, t.xsrq, t.xsje.toDouble(), t.qkje.toDouble(),
                                 t.lxdz};
    // Done before the new rows go in, so that a filter set on the earlier result does not hide
    // part of this one.
    DBGridEh1->clearFilters();
    m_rows->setRows(rows);
}
