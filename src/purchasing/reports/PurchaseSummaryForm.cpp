#include "purchasing/reports/PurchaseSummaryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/charts/BarChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace purchasing;

namespace {

const QString kTitles[] = {QStringLiteral("按商品汇总"), QStringLiteral("按商品类型汇总"), QStringLiteral("按供货商汇总")};

QList<Column> partColumns()
{
    return {Column(QStringLiteral("spid"), QStringLiteral("商品编码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("spmc"), QStringLiteral("商品名称")).withWidth(120).footerCount(),
            Column(QStringLiteral("dw"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("gg"), QStringLiteral("规格")),
            Column(QStringLiteral("splx"), QStringLiteral("商品类型")).withWidth(100),
            Column(QStringLiteral("jhsl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("总数量"), 3).footerSum(),
            Column(QStringLiteral("dj"), QStringLiteral("平均单价"), 2),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

QList<Column> totalColumns(const QString& field, const QString& title)
{
    return {Column(field, title).withWidth(field == QLatin1String("ghsmc") ? 180 : 120),
            Column(QStringLiteral("jhsl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("jhje"), QStringLiteral("进货总额"), 2).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("thje"), QStringLiteral("退货总额"), 2).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("数量合计"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("金额合计"), 2).footerSum()};
}

QList<Column> detailColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
            Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("商品编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("商品名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("Dj"), QStringLiteral("进价"), 2),
            Column(QStringLiteral("Sl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

QVariantList totalValues(const TotalRow& r)
{
    return {r.name,          r.jhsl.toDouble(), r.jhje.toDouble(), r.thsl.toDouble(), r.thje.toDouble(),
            r.zsl.toDouble(), r.zje.toDouble(), r.code};
}

} // namespace

TF_P_cghz::TF_P_cghz(QWidget* parent)
    : PurchaseFilterWindow(QStringLiteral("F_P_cghz"), QStringLiteral("采购汇总报表"), parent,
                           {QStringLiteral("也可以输入相关信息进行查询"), QStringLiteral("查询条件："), {}})
{
    RadioButton1 = new QRadioButton(QStringLiteral("表格显示"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("图表显示"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    byPart.keyField = byPart.captionField = QStringLiteral("spid");
    byPart.labelField = QStringLiteral("spmc");
    byPart.key = SummaryKey::Part;
    buildTab(byPart, QStringLiteral("TabSheet1"), kTitles[0], QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh5"),
             QStringLiteral("Chart1"), QStringLiteral("商品汇总图表"), QStringLiteral("商品编号："));
    byPart.summary->setColumns(partColumns());
    byPart.rows->setFields({QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("gg"),
                            QStringLiteral("splx"), QStringLiteral("jhsl"), QStringLiteral("thsl"), QStringLiteral("zsl"),
                            QStringLiteral("dj"), QStringLiteral("zje")});
    const QStringList totalFields{QStringLiteral("jhsl"), QStringLiteral("jhje"), QStringLiteral("thsl"),
                                  QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje")};
    byType.keyField = QStringLiteral("lxid");
    byType.labelField = byType.captionField = QStringLiteral("splx");
    byType.key = SummaryKey::Type;
    buildTab(byType, QStringLiteral("TabSheet2"), kTitles[1], QStringLiteral("DBGridEh7"), QStringLiteral("DBGridEh1"),
             QStringLiteral("Chart2"), QStringLiteral("商品类型图表"), QStringLiteral("商品类型："));
    byType.summary->setColumns(totalColumns(QStringLiteral("splx"), QStringLiteral("商品类型")));
    byType.rows->setFields(QStringList{QStringLiteral("splx")} + totalFields + QStringList{QStringLiteral("lxid")});
    bySupplier.keyField = QStringLiteral("ghsid");
    bySupplier.labelField = bySupplier.captionField = QStringLiteral("ghsmc");
    bySupplier.key = SummaryKey::Supplier;
    buildTab(bySupplier, QStringLiteral("TabSheet3"), kTitles[2], QStringLiteral("DBGridEh3"), QStringLiteral("DBGridEh4"),
             QStringLiteral("Chart3"), QStringLiteral("供货商汇总图表"), QStringLiteral("供货商名称："));
    bySupplier.summary->setColumns(totalColumns(QStringLiteral("ghsmc"), QStringLiteral("供货商名称")));
    bySupplier.rows->setFields(QStringList{QStringLiteral("ghsmc")} + totalFields + QStringList{QStringLiteral("ghsid")});

    for (Tab* t : {&byPart, &byType, &bySupplier}) {
        t->summary->setModel(t->rows);
        addExportPrint(t->summary, SpeedButton10, SpeedButton12);
        t->detail->view()->setContextMenuPolicy(Qt::NoContextMenu);
        connect(t->summary->view(), &QTableView::clicked, this, [this, t] { showDetail(*t); });
        connect(t->byAmount, &QRadioButton::clicked, this, [this, t] { rebuildChart(*t); });
        connect(t->byQuantity, &QRadioButton::clicked, this, [this, t] { rebuildChart(*t); });
    }

    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton13}, {RadioButton1, RadioButton2})->addWidget(PageControl1, 1);

    auto showPages = [this] {
        for (Tab* t : {&byPart, &byType, &bySupplier})
            t->pages->setCurrentIndex(RadioButton2->isChecked() ? 1 : 0);
    };
    connect(RadioButton1, &QRadioButton::toggled, this, showPages);

    reports::QueryFrame frame = filterFrame();
    frame.tabs = PageControl1;
    int i = 0;
    for (Tab* t : {&byPart, &byType, &bySupplier})
        frame.pages << reports::FramePage{t->summary, kTitles[i++], [this, t] { queryTab(*t); },
                                          reports::FramePage::Refresh::KeepUntilQuery};
    frame.layouts = {byPart.summary, byType.summary, bySupplier.summary};
    setFrame(std::move(frame));
}

void TF_P_cghz::buildTab(Tab& tab, const QString& sheet, const QString& title, const QString& gridName,
                         const QString& detailName, const QString& chartName, const QString& chartTitle,
                         const QString& captionText)
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(sheet);
    PageControl1->addTab(page, title);
    tab.pages = new QStackedWidget(page);
    (new QVBoxLayout(page))->addWidget(tab.pages);

    auto* gridPage = new QWidget(tab.pages);
    tab.summary = new grid::DataGrid(gridName, gridPage);
    tab.rows = new grid::RowsModel(this);
    tab.detail = new grid::DataGrid(detailName, gridPage);
    tab.detail->setColumns(detailColumns());
    tab.caption = label(gridPage, gridName + QStringLiteral("Key"), QString());
    auto* lower = new QWidget(gridPage);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(row({label(lower, QString(), captionText), tab.caption},
                      {label(lower, QString(), QStringLiteral("该商品进退明细"))}));
    lv->addWidget(tab.detail, 1);
    auto* split = new QSplitter(Qt::Vertical, gridPage);
    split->addWidget(tab.summary);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(gridPage))->addWidget(split);
    tab.pages->addWidget(gridPage);

    auto* chartPage = new QWidget(tab.pages);
    tab.chart = new charts::BarChart(chartName, chartPage);
    tab.chart->setTitle(chartTitle);
    tab.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    tab.byAmount->setChecked(true);
    tab.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    auto* cv = new QVBoxLayout(chartPage);
    cv->addLayout(row({tab.byAmount, tab.byQuantity}, {}));
    cv->addWidget(tab.chart, 1);
    tab.pages->addWidget(chartPage);
}

void TF_P_cghz::queryTab(Tab& tab)
{
    const PurchaseQueryFilter f = filter();
    const QSqlDatabase db = DM()->ADOConnection1();
    QList<QVariantList> values;
    // A failed query throws before anything is replaced: the tab keeps its summary.
    if (&tab == &byPart) {
        for (const PartSummaryRow& r : purchaseSummaryByPart(db, f))
            values << QVariantList{r.spid, r.spmc, r.dw, r.gg, r.splx, r.jhsl.toDouble(), r.thsl.toDouble(),
                                   r.zsl.toDouble(), r.dj.toDouble(), r.zje.toDouble()};
    } else {
        const QList<TotalRow> rows = &tab == &byType ? purchaseSummaryByType(db, f) : purchaseSummaryBySupplier(db, f);
        for (const TotalRow& r : rows)
            values << totalValues(r);
    }
    const int index = tabIndex(tab);
    m_lastFilter[index] = f;
    m_chartRows[index] = values;
    tab.summary->clearSort(); // a new table drops the old one's sort
    tab.rows->setRows(values);
    rebuildChart(tab);
}

void TF_P_cghz::rebuildChart(Tab& tab)
{
    const int index = tabIndex(tab);
    const QStringList fields = tab.rows->fields();
    const int labelAt = int(fields.indexOf(tab.labelField));
    const bool quantity = tab.byQuantity->isChecked();
    const int valueAt = int(fields.indexOf(quantity ? QStringLiteral("zsl") : QStringLiteral("zje")));
    tab.chart->setMarkDecimals(quantity ? 3 : 2); // as the grid shows them
    QList<charts::BarChart::Bar> bars;
    for (const QVariantList& r : m_chartRows[index])
        bars << charts::BarChart::Bar{r.value(labelAt).toString(), r.value(valueAt).toDouble()};
    tab.chart->setBars(bars);
}

void TF_P_cghz::showDetail(Tab& tab)
{
    const int index = tabIndex(tab);
    reports::showCurrentDetail(tab.summary, tab.captionField, tab.caption, tab.detail, DM()->ADOConnection1(), [&] {
        return summaryDetail(m_lastFilter[index], tab.key, tab.summary->currentValue(tab.keyField).toString());
    });
}

int TF_P_cghz::tabIndex(const Tab& tab) const
{
    return &tab == &byPart ? 0 : &tab == &byType ? 1 : 2;
}

