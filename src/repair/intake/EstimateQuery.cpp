/*
 * Shows saved estimates in a grid filtered by period, customer text and handler, and lets the user
 * preview, hand over or delete them. The constructor packs the filter boxes into an EstimateFilter
 * through f.takes, and search() reads it back with lastQuery, so a refresh repeats the last query
 * and not what the boxes hold by then. A confirmed hand-over or deletion ends in refresh(). The
 * dialog at the end wraps the window, and m_closing keeps the closing of one from setting off the
 * other again.
 */
#include "repair/intake/EstimateQuery.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/Rights.h"
#include "docservices/print/DocumentPrint.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/ReportSql.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "repair/intake/EstimateHandOver.h"
#include "repair/intake/RepairSheetData.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace repairintake;

namespace {

// Shared by the base window, the saved grid layout and the dialog's object name. A changed text
// would leave layouts stored earlier under the old section.
const QString kSection = QStringLiteral("F_wx_QuotationsCX");

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// The repair order window of the hand-over, modal: the registered one filled from the estimate,
// or the placeholder of a function not built yet.
void openRepairOrder(QWidget* parent, const EstimateHead& estimate)
{
    formkit::WaitCursor wait;
    const functions::FormFactory factory = functions::Registry::instance().form(QStringLiteral("TF_wx_wxd"));
    // Without a registered factory this stays null, and the placeholder further down takes its
    // place.
    std::unique_ptr<QWidget> shown(factory ? factory(parent) : nullptr);
    // A cast across from QWidget to the interface: it gives null both for a missing window and for
    // one that cannot take an estimate, and both cases go on below.
    if (auto* taker = dynamic_cast<EstimateTaker*>(shown.get())) {
        taker->takeEstimate(estimate);
        // The wait cursor has to end before the modal loop starts, or it would stay on while the
        // user works in the order.
        wait.done();
        // The window is gone once showModally returns, so a pointer still held here would delete
        // it a second time.
        shown.release(); // the modal window's from here on
        taker->showModally(parent);
        return;
    }
    wait.done();
    // Reached with a window only when the registered one is no EstimateTaker; that one is then
    // shown in the holder without the estimate's data.
    if (!shown)
        if (const functions::Function* f = functions::Registry::instance().find(QStringLiteral("WX"), QStringLiteral("AdvShapeButton2")))
            shown.reset(functions::placeholder(*f));
    if (!shown)
        return;
    QDialog holder(parent);
    holder.setObjectName(QStringLiteral("F_wx_wxd"));
    holder.setWindowTitle(shown->windowTitle());
    auto* v = new QVBoxLayout(&holder);
    v->setContentsMargins(0, 0, 0, 0);
    shown->setParent(&holder);
    // The holder stands on the stack and deletes its children when it goes out of scope, so the
    // unique_ptr must give up the widget it has just been made parent of.
    v->addWidget(shown.release());
    holder.resize(900, 600);
    holder.exec();
}

} // namespace

EstimateQueryWindow::EstimateQueryWindow(QWidget* parent) : QueryWindow(kSection, QStringLiteral("估价单查询"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    // Enter in an editable combo box would otherwise add the typed text to the list of customers.
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    AdvComboBox1->addItems(repairCustomerNames(conn()));
    // Adding items to an empty combo box selects the first one. The text is cleared so that the
    // query at opening does not start with that customer as its filter.
    AdvComboBox1->setEditText(QString());
    AdvComboBox1->setMinimumWidth(150);
    AdvComboBox2 = formkit::combo(this, QStringLiteral("AdvComboBox2"));
    reports::fillHandlers(AdvComboBox2);
    BitBtn1 = formkit::button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    SpeedButton4 = tool(this, QStringLiteral("SpeedButton4"), QStringLiteral("删除单据"));

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({grid::Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(150).footerLabel(QStringLiteral("记录数：")),
                           grid::Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(140).footerCount(),
                           grid::Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(140),
                           grid::Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")),
                           grid::Column(QStringLiteral("C_Type"), QStringLiteral("车型")),
                           grid::Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
                           grid::Column(QStringLiteral("PJ_je"), QStringLiteral("配件估价"), 2).footerSum(),
                           grid::Column(QStringLiteral("WX_je"), QStringLiteral("维修估价"), 2).footerSum(),
                           grid::Column(QStringLiteral("Other_je"), QStringLiteral("其它费用"), 2).footerSum(),
                           grid::Column(QStringLiteral("zje"), QStringLiteral("费用合计"), 2).footerSum()});
    DBGridEh1->setFilterRowVisible(true);

    deleteMenu = new QMenu(QStringLiteral("删除估价单"), this);
    deleteMenu->addAction(QStringLiteral("删除当前选中的估价单"), this, &EstimateQueryWindow::deleteSelected);
    deleteMenu->addAction(QStringLiteral("删除当前查询到的估价单"), this, &EstimateQueryWindow::deleteListed);
    deleteMenu->addAction(QStringLiteral("删除所有的估价单"), this, &EstimateQueryWindow::deleteAll);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"), this, &EstimateQueryWindow::view);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("生成维修单"), this, &EstimateQueryWindow::handOver);
    DBGridEh1->popupMenu()->addMenu(deleteMenu);
    connect(SpeedButton3, &QToolButton::clicked, this, &EstimateQueryWindow::view);
    connect(SpeedButton4, &QToolButton::clicked, this,
            [this] { deleteMenu->popup(SpeedButton4->mapToGlobal(QPoint(0, SpeedButton4->height()))); });
    // The customer box is not in f.requery below, so a text typed there takes effect with Enter or
    // the query button.
    connect(AdvComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &QueryWindow::runQuery);

    auto* v = new QVBoxLayout(this);
    v->addLayout(formkit::row({dates, formkit::label(this, QStringLiteral("Label3"), QStringLiteral("客户名称：")), AdvComboBox1,
                               formkit::label(this, QStringLiteral("Label4"), QStringLiteral("经办人：")), AdvComboBox2, BitBtn1},
                              {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton4, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    reports::QueryFrame f;
    f.dates = dates;
    f.requery = {AdvComboBox2};
    f.queryButton = BitBtn1;
    f.exportButton = SpeedButton10;
    f.printButton = SpeedButton12;
    f.pages = {{DBGridEh1, QStringLiteral("估价单查询"), [this] { search(); }}};
    // Runs for each new query and fixes the filter values in one object. search() asks for the
    // same type, so both places must change together if the filter type does.
    f.takes([this] {
        EstimateFilter filter;
        filter.from = dates->from();
        filter.to = dates->to();
        filter.customer = AdvComboBox1->currentText();
        filter.handler = reports::listFilter(AdvComboBox2);
        return filter;
    });
    f.runAtOpen = true;
    // Comes last because the frame points to the grid, buttons and boxes built above and asks for
    // a query at opening.
    setFrame(std::move(f));
}

void EstimateQueryWindow::search()
{
    formkit::WaitCursor wait;
    // Column filters left from the former list could hide rows of the new one.
    DBGridEh1->clearFilters();
    estimateList(*DBGridEh1, conn(), lastQuery<EstimateFilter>());
}

void EstimateQueryWindow::view()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    docprint::print(docprint::Method::GJD, DBGridEh1->currentValue(QStringLiteral("id")).toString(), docprint::Output::Preview, this);
}

void EstimateQueryWindow::handOver()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    // XS_ZT is not among the grid's columns, yet the row must carry it: estimateList has to keep
    // selecting it for this check to work.
    const QString refusal = handOverRefusal(DBGridEh1->currentValue(QStringLiteral("XS_ZT")).toInt());
    if (!refusal.isEmpty()) {
        msg::info(refusal, msg::kInfoCaption, this);
        return;
    }
    if (!msg::ask(QStringLiteral("确认要生成维修单吗?"), msg::kQuestionCaption, this))
        return;
    // The estimate is read again by its number, as the grid holds only part of it. If none is
    // found, no order opens and the list is still refreshed.
    if (const auto estimate = estimateHead(conn(), DBGridEh1->currentValue(QStringLiteral("id")).toString()))
        openRepairOrder(this, *estimate);
    // Runs after the modal order has closed, so an estimate that was settled by posting the order
    // shows its new state.
    refresh();
}

// The three delete commands call this before anything else, so a user without the right is never
// asked to confirm.
bool EstimateQueryWindow::mayDelete() { return rights::check(rights::U_Wx, 7, this); }

// Runs one deletion and reports a database error as a message. The refresh follows after a failure
// too, so the grid shows what is really left in the database.
void EstimateQueryWindow::deleting(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        msg::info(e.text(), msg::kInfoCaption, this);
    }
    refresh();
}

void EstimateQueryWindow::deleteSelected()
{
    if (!mayDelete() || DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除当前选中的估价单?"), msg::kQuestionCaption, this))
        return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    deleting([id] { deleteEstimates(conn(), {id}); });
}

void EstimateQueryWindow::deleteListed()
{
    if (!mayDelete() || DBGridEh1->rowCount() == 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除当前查询到的%1条估价单?").arg(DBGridEh1->rowCount()), msg::kQuestionCaption, this))
        return;
    // The question named the grid's row count and the same rows are gathered here: with 12 rows, r
    // runs from 0 to 11 and 12 numbers go to one deleteEstimates call.
    QStringList ids;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        ids << DBGridEh1->value(r, QStringLiteral("id")).toString();
    deleting([ids] { deleteEstimates(conn(), ids); });
}

// Does not look at the grid, so it also reaches estimates outside the current query and works
// while the list is empty.
void EstimateQueryWindow::deleteAll()
{
    if (!mayDelete() || !msg::ask(QStringLiteral("是否要删除所有的估价单?"), msg::kQuestionCaption, this))
        return;
    deleting([] { deleteAllEstimates(conn()); });
}

// Also runs when the dialog is closed first, because done() closes the body; the column layout is
// kept either way.
void EstimateQueryWindow::closeEvent(QCloseEvent* e)
{
    DBGridEh1->saveLayout(kSection);
    QueryWindow::closeEvent(e);
}

TF_wx_QuotationsCX::TF_wx_QuotationsCX(QWidget* parent) : QDialog(parent)
{
    setObjectName(kSection);
    body = new EstimateQueryWindow(this);
    // Lets the dialog notice when the embedded window closes itself, which would otherwise leave
    // an empty dialog open.
    body->installEventFilter(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(body);
    setWindowTitle(body->windowTitle());
    resize(960, 580);
}

bool TF_wx_QuotationsCX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body && event->type() == QEvent::Close && !m_closing)
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// Accepting and rejecting both pass through here, so the body gets its close event on either way
// out. m_closing is set before body->close(), since the event filter would otherwise answer that
// close with another reject().
void TF_wx_QuotationsCX::done(int r)
{
    if (!m_closing) {
        m_closing = true;
        body->close();
    }
    QDialog::done(r);
}
