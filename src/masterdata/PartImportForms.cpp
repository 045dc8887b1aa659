/*
 * Lets the user choose a workbook, assign its columns to import fields and run a row importer over
 * it, for new parts and for opening stock. The parts dialog leaves file, mapping and log to
 * MappedImportDialog and adds a warehouse choice that matters only while the quantity field is
 * mapped. The opening-stock dialog does the whole sequence itself: openFile loads the book and
 * fills the field lists, the lists write into m_map, and Button1Click checks the choices, runs the
 * rows and prints the summary. Both hand the importer a context and warehouse fixed at the start
 * of the run.
 */
#include "masterdata/PartImportForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "masterdata/PartImport.h"
#include "masterdata/PartService.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

namespace {

ledger::Context importContext()
{
    // Built afresh for each run from the current login and the shared connection. The row
    // functions capture the result by value, so every row of a run is booked under the same
    // operator.
    ledger::Context ctx;
    ctx.db = DM()->ADOConnection1();
    ctx.operatorName = loginState().UserName;
    ctx.operatorCode = loginState().UserId;
    return ctx;
}

const QString kNoExcel = QStringLiteral("您没有安装Excell,不能进行导入操作");

} // namespace

TF_M_Input_new::TF_M_Input_new(QWidget* parent)
    : MappedImportDialog({QStringLiteral("F_M_Input_new"), QStringLiteral("导入商品信息"), kNoExcel,
                          QStringLiteral("请选配件编码对应字段！"), QStringLiteral("导入商品：")},
                         partImportFields(), PI_Code, parent)
{
    Label5 = label(this, QStringLiteral("Label5"), QStringLiteral("存放仓库："));
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItems(warehouseNames(DM()->ADOConnection1()));
    // Filling an empty combo box selects its first entry. Clearing that forces a deliberate
    // choice, which canStart recognises by an index below 0.
    AdvComboBox2->setCurrentIndex(-1);
    extraRow()->addWidget(Label5);
    extraRow()->addWidget(AdvComboBox2, 1);
    // While the base constructor runs, virtual calls do not reach this class's override, so the
    // initial visibility is set here, after both widgets exist.
    mappingChanged(PI_Qty);
}

void TF_M_Input_new::mappingChanged(int field)
{
    if (field != PI_Qty)
        return;
    // The hidden state set here doubles as the flag for "no quantity mapped", which canStart and
    // rowImport read back from AdvComboBox2. Showing or hiding the box for another reason would
    // change what is imported.
    const bool mapped = columnMap().isMapped(PI_Qty);
    Label5->setVisible(mapped);
    AdvComboBox2->setVisible(mapped);
}

bool TF_M_Input_new::canStart()
{
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false
    // while the dialog is not on screen.
    if (!AdvComboBox2->isHidden() && AdvComboBox2->currentIndex() < 0) {
        msg::info(QStringLiteral("导入的配件有库存数量，请选择存放仓库！"), msg::kInfoCaption, this);
        AdvComboBox2->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

imports::RowImport TF_M_Input_new::rowImport()
{
    // A warehouse picked earlier stays selected in the box when the quantity is unmapped again.
    // Passing an empty name in that case keeps the old choice out of the import.
    const QString warehouse = AdvComboBox2->isHidden() ? QString() : AdvComboBox2->currentText();
    return [ctx = importContext(), warehouse](const imports::Row& row) { return importPartRow(ctx, row, warehouse); };
}

void TF_M_Input_new::importFinished(const imports::Summary& s)
{
    // Runs after the rows are done and adds a line only when the summary yields a text about
    // unread content.
    if (const QString unread = imports::unreadText(s); !unread.isEmpty())
        appendLog(unread);
}

// ------------------------------------------------------------------------------ opening stock

TF_Qcjz_in::TF_Qcjz_in(QWidget* parent) : QDialog(parent), m_map(openingImportFields())
{
    setObjectName(QStringLiteral("F_Qcjz_in"));
    setWindowTitle(QStringLiteral("导入期初商品数量"));
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("1"));
    Rows rows(page1, Rows::Nested);
    AdvComboBox1 = combo(page1, QStringLiteral("AdvComboBox1"));
    AdvEdit1 = formkit::edit(page1, QStringLiteral("AdvEdit1"));
    AdvEdit1->setReadOnly(true);
    SpeedButton1 = toolButton(page1, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    AdvComboBox2 = combo(page1, QStringLiteral("AdvComboBox2"));
    AdvComboBox3 = combo(page1, QStringLiteral("AdvComboBox3"));
    AdvComboBox4 = combo(page1, QStringLiteral("AdvComboBox4"));
    rows.add(QStringLiteral("选择导入仓库："), AdvComboBox1)
        .add(QStringLiteral("选择导入文件："), AdvEdit1, SpeedButton1)
        .across(label(page1, QStringLiteral("Label6"), QStringLiteral("请选择商品编码、期初数量和期初成本在Excel文件中对应的字段：")))
        .add(QStringLiteral("商品编码对应字段："), AdvComboBox2)
        .add(QStringLiteral("期初数量对应字段："), AdvComboBox3)
        .add(QStringLiteral("期初成本对应字段："), AdvComboBox4);
    Button1 = button(page1, QStringLiteral("Button1"), QStringLiteral("开始导入"));
    Button2 = exitButton(this, QStringLiteral("Button2"), kExitEsc, page1);
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(rows.layout());
    v1->addStretch(1);
    v1->addLayout(buttonRow({Button1, Button2}));

    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("2"));
    Memo1 = new QPlainTextEdit(page2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Button3 = exitButton(this, QStringLiteral("Button3"), kExitEsc, page2);
    auto* v2 = new QVBoxLayout(page2);
    v2->addWidget(Memo1, 1);
    v2->addLayout(buttonRow({Button3}));

    // The order of these two calls fixes the page numbers: 0 is the settings page shown first, 1
    // is the log page that Button1Click switches to.
    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);
    resize(460, 360);

    AdvComboBox1->addItems(loginState().UserWarehouses);
    AdvComboBox1->setCurrentIndex(-1);
    // The field lists have nothing to offer until openFile has read the titles, and it enables
    // them again.
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4})
        box->setEnabled(false);
    const auto bind = [this](QComboBox* box, int field) {
        // List entries count from 0, but the map counts columns from 1 and uses 0 for none.
        // Choosing the third title (i = 2) maps column 3, and clearing the choice (i = -1) maps 0.
        connect(box, &QComboBox::currentIndexChanged, this, [this, field](int i) { m_map.map(field, i + 1); });
    };
    bind(AdvComboBox2, QI_Code);
    bind(AdvComboBox3, QI_Qty);
    bind(AdvComboBox4, QI_Cost);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString path = imports::chooseWorkbook(this);
        if (!path.isEmpty())
            openFile(path);
    });
    connect(Button1, &QPushButton::clicked, this, &TF_Qcjz_in::Button1Click);
}

int TF_Qcjz_in::exec()
{
    // The check comes before the dialog is shown, so its message belongs to the parent window.
    // Rejected looks to the caller like a dialog that was cancelled.
    if (!imports::readerAvailable(QStringLiteral("您没有安装Excell,不能导入商品"), parentWidget()))
        return Rejected;
    return QDialog::exec();
}

bool TF_Qcjz_in::openFile(const QString& path)
{
    AdvEdit1->setText(path);
    // The file is loaded into a local workbook first. Only an opened one replaces m_book and the
    // mapping, so a cancelled or failed load leaves both as they were.
    excel::Workbook book;
    switch (imports::loadWorkbook(book, path, this)) {
    case imports::Load::Opened:
        break;
    case imports::Load::Cancelled:
        return false;
    case imports::Load::Failed:
        msg::show({msg::kQuestionCaption, book.failureText(excel::kOpenFileFailed), QMessageBox::Critical}, this);
        return false;
    }
    m_book = std::move(book);
    const QStringList titles = imports::readTitles(imports::cellsOf(m_book), 30);
    m_map.setTitles(titles);
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4}) {
        // Without the blocker, clear and addItems would fire currentIndexChanged, and the
        // automatic selection of the first title would map column 1 to the field. As the map hears
        // nothing of these changes, the loop after this one resets it to match the unchosen lists.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(titles);
        box->setCurrentIndex(-1);
        box->setEnabled(true);
    }
    // The lists start unchosen, whatever the titles.
    for (int f = 0; f < m_map.fieldCount(); ++f)
        m_map.map(f, 0);
    return true;
}

void TF_Qcjz_in::Button1Click()
{
    // Each refusal shows its text, moves the focus to the box in question and ends the click,
    // leaving the settings page in front.
    const auto refuse = [this](const QString& text, QWidget* focus) {
        msg::info(text, msg::kInfoCaption, this);
        focus->setFocus(Qt::OtherFocusReason);
    };
    if (AdvComboBox1->currentIndex() < 0)
        return refuse(QStringLiteral("请选择导入仓库！"), AdvComboBox1);
    if (!m_map.isMapped(QI_Code))
        return refuse(QStringLiteral("请选商品编码对应字段！"), AdvComboBox2);
    // Warehouse, code and quantity are required, in that order. The cost field is not asked for,
    // so an import may start without it.
    if (!m_map.isMapped(QI_Qty))
        return refuse(QStringLiteral("请选期初数量对应字段！"), AdvComboBox3);
    // The log page comes up before the run starts, and nothing in this class switches back to the
    // settings page afterwards.
    PageControl1->setCurrentIndex(1);
    Memo1->clear();
    const QString warehouse = AdvComboBox1->currentText();
    m_summary = imports::runWithProgress(this, imports::cellsOf(m_book), m_map, QI_Code,
                                         [ctx = importContext(), warehouse](const imports::Row& row) {
                                             return importOpeningRow(ctx, row, warehouse);
                                         });
    // The log is written in one go after the run has ended, also when it was cancelled.
    for (const imports::LogEntry& e : m_summary.log)
        Memo1->appendPlainText(imports::logLine(QStringLiteral("导入商品："), e));
    // Sheet row 1 holds the titles, so data starts at row 2. With 5 logged rows, rows 2 to 6 are
    // done and the message names row 7, which is 5 + 2. This counts on one log entry for each row
    // handled.
    if (m_summary.cancelled)
        Memo1->appendPlainText(QStringLiteral("导入已取消，第%1行及以后的数据没有导入").arg(m_summary.log.size() + 2));
    Memo1->appendPlainText(QStringLiteral("导入商品完成；") + imports::totalsText(m_summary));
}
