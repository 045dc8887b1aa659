#include "purchasing/PurchaseForms.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "docservices/Drafts.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/PricePicker.h"
#include "docservices/SavePrompt.h"
#include "docservices/SupplierPicker.h"
#include "docservices/WorkLines.h"
#include "masterdata/EmployeeForms.h"
#include "masterdata/SettlementForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {

PrintHook& hookSlot()
{
    static PrintHook hook;
    return hook;
}

using money::Money;

QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(); }

QString linesSql()
{
    return QStringLiteral("select t.Auto_ID,t.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_Specifications,p.P_Brand,p.P_Address,"
                          "p.P_Import,t.DJ as dj,t.SL as sl,round(t.DJ*t.SL,4) as zje,t.bz from T_Table t "
                          "left join PartBasic p on p.P_ID=t.P_ID where t.id=:v0 order by t.Auto_ID");
}

QLineEdit* readOnly(QLineEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Counts a modal window of the form while it runs: a key that reaches the form meanwhile (the
// main window hands the docked form its keys) must not start another save or picker.
struct ModalScope {
    int& depth;
    explicit ModalScope(int& d) : depth(d) { ++depth; }
    ~ModalScope() { --depth; }
};

} // namespace

static DesignHook& designSlot()
{
    static DesignHook hook;
    return hook;
}

void setPrintHook(PrintHook hook) { hookSlot() = std::move(hook); }
void setDesignHook(DesignHook hook) { designSlot() = std::move(hook); }
PrintHook printHook() { return hookSlot(); }

PurchaseEntry::PurchaseEntry(DocKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    const bool ret = kind == DocKind::Return;
    setObjectName(ret ? QStringLiteral("F_P_TH") : QStringLiteral("F_P_Purchase"));
    setWindowTitle(ret ? QStringLiteral("配件退货") : QStringLiteral("配件入库单"));
    build();

    // Opening.
    const IniFile ini(apphome::sysSetupIni());
    CheckBox2->setChecked(ini.readBool(section(), QStringLiteral("CheckBox2"), true));
    fillLists();
    AdvEdit2->clear();
    AdvEdit3->clear();
    SelectGhs({});
    AdvEdit7->clear();
    m_filling = true;
    DateTimePicker2->setDate(QDate::currentDate());
    m_filling = false;
    m_date = DateTimePicker2->date();
    m_number = GetJhid();
    AdvEdit6->setText(m_number);
    const bool priceRight = rights::granted(rights::U_Purchase, ret ? 4 : 2);
    AdvEdit13->setEnabled(priceRight);
    SpeedButton10->setEnabled(priceRight);
    DateTimePicker2->setEnabled(rights::granted(rights::U_Purchase, 17));
    DBGridEh1->restoreLayout(section());
    OpenPJ();
}

PurchaseEntry::~PurchaseEntry() = default;

QString PurchaseEntry::section() const { return objectName().isEmpty() ? QStringLiteral("F_P_Purchase") : objectName(); }

void PurchaseEntry::build()
{
    const bool ret = m_kind == DocKind::Return;
    auto* root = new QVBoxLayout(this);

    // Supplier and document.
    auto* head = new QGroupBox(this);
    auto* h = new QGridLayout(head);
    AdvEdit1 = named(new QLineEdit(head), "AdvEdit1");
    AdvEdit1->setToolTip(QStringLiteral("可以输入供货商编号、名称或名称简拼查询"));
    AdvEdit1->installEventFilter(this);
    SpeedButton1 = formkit::toolButton(head, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("查找供货商"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    AdvEdit2 = readOnly(named(new QLineEdit(head), "AdvEdit2"));
    AdvEdit3 = readOnly(named(new QLineEdit(head), "AdvEdit3"));
    AdvEdit16 = readOnly(named(new QLineEdit(head), "AdvEdit16"));
    AdvEdit4Label = formkit::label(head, QStringLiteral("AdvEdit4Label"), QStringLiteral("我方欠款："));
    AdvEdit4 = readOnly(named(new QLineEdit(head), "AdvEdit4"));
    AdvEdit6 = readOnly(named(new QLineEdit(head), "AdvEdit6"));
    DateTimePicker2 = formkit::dateEdit(head, QStringLiteral("DateTimePicker2"));
    AdvComboBox1 = formkit::combo(head, QStringLiteral("AdvComboBox1"));
    AdvComboBox2 = formkit::combo(head, QStringLiteral("AdvComboBox2"));
    AdvComboBox3 = formkit::combo(head, QStringLiteral("AdvComboBox3"));
    SpeedButton11 = formkit::toolButton(head, QStringLiteral("SpeedButton11"), QStringLiteral("+"));
    SpeedButton12 = formkit::toolButton(head, QStringLiteral("SpeedButton12"), QStringLiteral("+"));
    SpeedButton11->setFocusPolicy(Qt::NoFocus);
    SpeedButton12->setFocusPolicy(Qt::NoFocus);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(AdvEdit1, 1);
    supplierRow->addWidget(SpeedButton1);
    const auto cap = [head](const char* text) { return new QLabel(QString::fromUtf8(text), head); };
    h->addWidget(cap("供货商名称："), 0, 0);
    h->addLayout(supplierRow, 0, 1);
    h->addWidget(cap("联系电话："), 0, 2);
    h->addWidget(AdvEdit2, 0, 3);
    h->addWidget(cap("联系人："), 0, 4);
    h->addWidget(AdvEdit3, 0, 5);
    h->addWidget(AdvEdit4Label, 0, 6);
    h->addWidget(AdvEdit4, 0, 7);
    h->addWidget(cap("联系地址："), 1, 0);
    h->addWidget(AdvEdit16, 1, 1, 1, 3);
    h->addWidget(cap("单号："), 1, 4);
    h->addWidget(AdvEdit6, 1, 5);
    h->addWidget(cap("日期："), 1, 6);
    h->addWidget(DateTimePicker2, 1, 7);
    h->addWidget(cap("仓库："), 2, 0);
    h->addWidget(AdvComboBox1, 2, 1);
    auto* handlerRow = new QHBoxLayout;
    handlerRow->addWidget(AdvComboBox2, 1);
    handlerRow->addWidget(SpeedButton11);
    auto* settlementRow = new QHBoxLayout;
    settlementRow->addWidget(AdvComboBox3, 1);
    settlementRow->addWidget(SpeedButton12);
    h->addWidget(cap("经办人："), 2, 2);
    h->addLayout(handlerRow, 2, 3);
    h->addWidget(cap("付款方式："), 2, 4);
    h->addLayout(settlementRow, 2, 5);
    root->addWidget(head);

    // Lines.
    auto* lineBox = new QGroupBox(this);
    lineBox->setObjectName(QStringLiteral("LineBox"));
    auto* lb = new QVBoxLayout(lineBox);
    SpeedButton2 = formkit::button(lineBox, QStringLiteral("SpeedButton2"), QStringLiteral("添加配件"));
    SpeedButton2->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton3 = formkit::button(lineBox, QStringLiteral("SpeedButton3"), QStringLiteral("修改配件"));
    SpeedButton3->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton4 = formkit::button(lineBox, QStringLiteral("SpeedButton4"), QStringLiteral("删除配件"));
    SpeedButton4->setToolTip(QStringLiteral("快捷键F10"));
    SpeedButton5 = formkit::button(lineBox, QStringLiteral("SpeedButton5"), QStringLiteral("打印单据"));
    SpeedButton7 = formkit::toolButton(lineBox, QStringLiteral("SpeedButton7"), QStringLiteral("▼"));
    SpeedButton7->setToolTip(QStringLiteral("选择其它价格"));
    for (QWidget* b : std::initializer_list<QWidget*>{SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton7})
        b->setFocusPolicy(Qt::NoFocus);
    lb->addLayout(formkit::row({SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton7}, {}));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), lineBox);
    grid::Column id(QStringLiteral("P_ID"), QStringLiteral("配件编码"));
    id.footerLabel(QStringLiteral("记录数："));
    grid::Column name(QStringLiteral("P_Name"), QStringLiteral("配件名称"));
    name.withWidth(160).footerCount();
    grid::Column qty(QStringLiteral("sl"), QStringLiteral("数量"), 3);
    qty.footerSum(3);
    grid::Column total(QStringLiteral("zje"), QStringLiteral("总金额"), 2);
    total.footerSum(2);
    DBGridEh1->setColumns({id, name, grid::Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
                           grid::Column(QStringLiteral("P_Unit"), QStringLiteral("单位")),
                           grid::Column(QStringLiteral("dj"), QStringLiteral("单价"), 2), qty, total,
                           grid::Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160)});
    DBGridEh1->view()->installEventFilter(this);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] {
        if (lineCount() == 0)
            addLines();
        else
            modifyLine();
    });
    lb->addWidget(DBGridEh1, 1);

    // The menu: the grid's own (the return's only through SpeedButton7).
    PopupMenu1 = DBGridEh1->popupMenu();
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* first = PopupMenu1->actions().value(0);
    const auto item = [this, first](const QString& text, std::function<void()> fn) {
        auto* a = new QAction(text, PopupMenu1);
        connect(a, &QAction::triggered, this, std::move(fn));
        PopupMenu1->insertAction(first, a);
    };
    item(QStringLiteral("添加配件"), [this] { addLines(); });
    item(QStringLiteral("修改配件"), [this] { modifyLine(); });
    item(QStringLiteral("删除配件"), [this] { deleteLine(); });
    item(QStringLiteral("选择其它价格"), [this] {
        const int row = DBGridEh1->currentRow();
        if (row < 0 || lineCount() == 0 || !AdvEdit13->isEnabled())
            return;
        const QString part = DBGridEh1->value(row, QStringLiteral("P_ID")).toString();
        ModalScope modal(m_modal);
        const std::optional<Money> price = TF_SelectPrice::choose(
            this, docservices::purchasePriceOptions(conn(), part, m_kind == DocKind::Receipt));
        if (!price)
            return;
        const qint64 autoId = DBGridEh1->value(row, QStringLiteral("Auto_ID")).toLongLong();
        setWorkRow(conn(), autoId, *price, money::Qty::fromVariant(DBGridEh1->value(row, QStringLiteral("sl"))));
        OpenPJ();
        DBGridEh1->setCurrentRow(row);
    });
    PopupMenu1->insertSeparator(first);
    item(QStringLiteral("保    存"), [this] { save(); });
    item(QStringLiteral("打    开"), [this] { openSheet(); });
    item(QStringLiteral("打印单据"), [this] { printSheet(); });
    item(QStringLiteral("单据设置"), [this] {
        if (const DesignHook design = designSlot())
            design(m_kind == DocKind::Return ? QStringLiteral("thd") : QStringLiteral("rkd"), this);
    });
    item(QStringLiteral("导出Excel"), [this] {
        if (lineCount() > 0)
            DBGridEh1->exportInteractive();
    });
    PopupMenu1->insertSeparator(first);
    if (ret)
        DBGridEh1->view()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(SpeedButton7, &QToolButton::clicked, this,
            [this] { PopupMenu1->popup(SpeedButton7->mapToGlobal(QPoint(0, SpeedButton7->height()))); });

    // Line panel.
    Panel3 = named(new QFrame(lineBox), "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAutoFillBackground(true);
    auto* p = new QGridLayout(Panel3);
    AdvEdit13 = named(new widgets::MoneyEdit(Panel3), "AdvEdit13");
    AdvEdit14 = named(new widgets::QtyEdit(Panel3), "AdvEdit14");
    AdvEdit15 = readOnly(named(new QLineEdit(Panel3), "AdvEdit15"));
    SpeedButton8 = formkit::button(Panel3, QStringLiteral("SpeedButton8"), formkit::kConfirm);
    SpeedButton9 = formkit::button(Panel3, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    SpeedButton10 = formkit::toolButton(Panel3, QStringLiteral("SpeedButton10"), QStringLiteral("…"));
    SpeedButton10->setToolTip(QStringLiteral("选择其它价格"));
    p->addWidget(new QLabel(ret ? QStringLiteral("退价：") : QStringLiteral("进价："), Panel3), 0, 0);
    p->addWidget(AdvEdit13, 0, 1);
    p->addWidget(SpeedButton10, 0, 2);
    p->addWidget(new QLabel(QStringLiteral("数量："), Panel3), 1, 0);
    p->addWidget(AdvEdit14, 1, 1);
    p->addWidget(new QLabel(QStringLiteral("总金额："), Panel3), 2, 0);
    p->addWidget(AdvEdit15, 2, 1);
    p->addLayout(formkit::buttonRow({SpeedButton8, SpeedButton9}), 3, 0, 1, 3);
    Panel3->adjustSize();
    Panel3->move(370, 86);
    Panel3->hide();
    const auto panelTotal = [this] { AdvEdit15->setText(money::moneyText(AdvEdit13->value() * AdvEdit14->value())); };
    connect(AdvEdit13, &QLineEdit::textChanged, this, panelTotal);
    connect(AdvEdit14, &QLineEdit::textChanged, this, panelTotal);
    formkit::enterMovesTo(AdvEdit13, AdvEdit14);
    formkit::enterClicks(AdvEdit14, SpeedButton8);
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { confirmPanel(); });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { hidePanel(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { panelPrice(); });
    root->addWidget(lineBox, 1);

    // Money, invoice and remark.
    auto* money = new QGroupBox(this);
    auto* m = new QGridLayout(money);
    AdvEdit8 = readOnly(named(new QLineEdit(money), "AdvEdit8"));
    AdvEdit9 = named(new widgets::MoneyEdit(money), "AdvEdit9");
    AdvEdit10 = named(new widgets::MoneyEdit(money), "AdvEdit10");
    AdvEdit11 = readOnly(named(new QLineEdit(money), "AdvEdit11"));
    AdvEdit7 = named(new QLineEdit(money), "AdvEdit7");
    AdvEdit12 = named(new QLineEdit(money), "AdvEdit12");
    m->addWidget(new QLabel(ret ? QStringLiteral("本单应收金额：") : QStringLiteral("本单应付金额："), money), 0, 0);
    m->addWidget(AdvEdit8, 0, 1);
    m->addWidget(new QLabel(ret ? QStringLiteral("本单实收金额：") : QStringLiteral("本单实付金额："), money), 0, 2);
    m->addWidget(AdvEdit9, 0, 3);
    m->addWidget(new QLabel(QStringLiteral("本单优惠金额："), money), 0, 4);
    m->addWidget(AdvEdit10, 0, 5);
    m->addWidget(new QLabel(QStringLiteral("本单欠款金额："), money), 0, 6);
    m->addWidget(AdvEdit11, 0, 7);
    m->addWidget(new QLabel(QStringLiteral("发票号："), money), 1, 0);
    m->addWidget(AdvEdit7, 1, 1);
    m->addWidget(new QLabel(QStringLiteral("备注："), money), 1, 2);
    m->addWidget(AdvEdit12, 1, 3, 1, 5);
    root->addWidget(money);
    connect(AdvEdit9, &QLineEdit::textChanged, this, [this] { recomputeDebt(); });
    connect(AdvEdit10, &QLineEdit::textChanged, this, [this] { recomputeDebt(); });

    // Buttons.
    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
    Button2 = formkit::button(this, QStringLiteral("Button2"), formkit::kExitEsc);
    Button3 = formkit::button(this, QStringLiteral("Button3"), QStringLiteral("打开(F4)"));
    Button3->setToolTip(ret ? QStringLiteral("打开临时保存的单据、采购进货单") : QStringLiteral("打开临时保存的单据"));
    CheckBox2 = formkit::check(this, QStringLiteral("CheckBox2"), QStringLiteral("保存后打印单据"));
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    root->addLayout(formkit::row({CheckBox2}, {Button3, Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    connect(Button3, &QPushButton::clicked, this, [this] { openSheet(); });
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(apphome::sysSetupIni()).writeBool(section(), QStringLiteral("CheckBox2"), on); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseSupplier(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { addLines(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { modifyLine(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { printSheet(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { addEmployee(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { addSettlement(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            dateChanged();
    });
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& text) {
            if (!m_filling)
                IniFile(apphome::sysSetupIni()).writeString(section(), box->objectName(), text);
        });

    formkit::enterMovesTo(AdvComboBox1, AdvEdit7);
    formkit::enterMovesTo(AdvEdit7, AdvEdit9);
    formkit::enterMovesTo(AdvEdit9, AdvEdit10);
    formkit::enterMovesTo(AdvEdit10, AdvComboBox2);
    formkit::enterMovesTo(AdvComboBox2, AdvComboBox3);
    formkit::enterMovesTo(AdvComboBox3, AdvEdit12);
    formkit::enterMovesTo(AdvEdit12, Button1);
    formkit::enterClicks(Button1, Button1);
    setTabOrder(AdvEdit1, AdvComboBox1);
    setTabOrder(AdvComboBox1, AdvEdit7);
    setTabOrder(AdvEdit7, AdvEdit9);
    setTabOrder(AdvEdit9, AdvEdit10);
    setTabOrder(AdvEdit10, AdvComboBox2);
    setTabOrder(AdvComboBox2, AdvComboBox3);
    setTabOrder(AdvComboBox3, AdvEdit12);
    setTabOrder(AdvEdit12, Button1);
}

void PurchaseEntry::fillLists()
{
    m_filling = true;
    AdvComboBox1->clear();
    AdvComboBox1->addItems(loginState().UserWarehouses);
    AdvComboBox2->clear();
    QSqlQuery q = db::exec(conn(), QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0)=0 "
                                                  "order by Personnel_id"));
    while (q.next())
        AdvComboBox2->addItem(q.value(0).toString());
    AdvComboBox3->clear();
    q = db::exec(conn(), QStringLiteral("select Settlement from Settlement order by rowid"));
    while (q.next())
        AdvComboBox3->addItem(q.value(0).toString());
    q.finish();
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        restoreChoice(box);
    m_filling = false;
}

void PurchaseEntry::restoreChoice(QComboBox* box)
{
    const QString stored = IniFile(apphome::sysSetupIni()).readString(section(), box->objectName());
    box->setCurrentIndex(stored.isEmpty() ? -1 : box->findText(stored));
}

void PurchaseEntry::SelectGhs(const QString& code)
{
    QSqlQuery q = code.isEmpty()
                      ? db::exec(conn(), QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                                        "Provide_Money from ProvideBasic where coalesce(mr,0)<>0 order by rowid limit 1"))
                      : db::exec(conn(), QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                                        "Provide_Money from ProvideBasic where Provide_id=:v0"),
                                 {code});
    if (!q.next()) {
        SupplierId.clear();
        for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit16})
            e->clear();
        AdvEdit4Label->setText(QStringLiteral("我方欠款："));
        AdvEdit4->setText(money::moneyText(Money()));
        return;
    }
    SupplierId = q.value(0).toString();
    AdvEdit1->setText(q.value(1).toString());
    AdvEdit3->setText(q.value(2).toString());
    AdvEdit2->setText(q.value(3).toString());
    AdvEdit16->setText(q.value(4).toString());
    const Money balance = Money::fromVariant(q.value(5));
    AdvEdit4Label->setText(balance.isNegative() ? QStringLiteral("我方预付：") : QStringLiteral("我方欠款："));
    AdvEdit4->setText(money::moneyText(balance.abs()));
}

QString PurchaseEntry::GetJhid() const { return nextNumber(context(), m_kind, DateTimePicker2->date()); }

void PurchaseEntry::OpenPJ()
{
    const qint64 keep = DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0
                            ? DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong()
                            : 0;
    DBGridEh1->setQuery(conn(), linesSql(), {m_number});
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("Auto_ID")).toLongLong() == keep)
            DBGridEh1->setCurrentRow(r);
    const Money due = document().due();
    AdvEdit8->setText(money::moneyText(due));
    if (due != m_due || lineCount() == 0)
        AdvEdit9->setValue(due);
    m_due = due;
    if (lineCount() == 0)
        DraftId.clear();
    if (m_kind == DocKind::Return)
        AdvComboBox1->setEnabled(lineCount() == 0);
    recomputeDebt();
}

int PurchaseEntry::lineCount() const { return DBGridEh1->rowCount(); }

void PurchaseEntry::recomputeDebt() { AdvEdit11->setText(money::moneyText(m_due - AdvEdit9->value() - AdvEdit10->value())); }

PurchaseDoc PurchaseEntry::document() const
{
    PurchaseDoc d;
    d.kind = m_kind;
    d.number = m_number;
    d.date = DateTimePicker2->date();
    d.supplierId = SupplierId;
    d.warehouse = AdvComboBox1->currentText();
    d.handler = AdvComboBox2->currentText();
    d.settlement = AdvComboBox3->currentText();
    d.invoiceNo = AdvEdit7->text();
    d.remark = AdvEdit12->text();
    d.paid = AdvEdit9->value();
    d.discount = AdvEdit10->value();
    d.draftId = DraftId;
    d.lines = workRowLines(conn(), m_number);
    return d;
}

void PurchaseEntry::NextSheet()
{
    m_filling = true;
    DateTimePicker2->setDate(QDate::currentDate());
    m_filling = false;
    m_date = DateTimePicker2->date();
    m_number = GetJhid();
    AdvEdit6->setText(m_number);
    AdvEdit7->clear();
    AdvEdit12->clear();
    DraftId.clear();
    AdvEdit10->setValue(Money());
    SelectGhs({});
    OpenPJ();
}

void PurchaseEntry::focusFor(Problem p)
{
    QWidget* target = nullptr;
    switch (p) {
    case Problem::NoLines:
    case Problem::NegativeQty:
    case Problem::Shortfall:
        target = DBGridEh1->view();
        break;
    case Problem::NoSupplier:
        target = AdvEdit1;
        break;
    case Problem::NoWarehouse:
        target = AdvComboBox1;
        break;
    case Problem::NoHandler:
        target = AdvComboBox2;
        break;
    case Problem::NoSettlement:
        target = AdvComboBox3;
        break;
    case Problem::NegativePaid:
    case Problem::NegativeDebt:
        target = AdvEdit9;
        break;
    case Problem::NegativeDiscount:
        target = AdvEdit10;
        break;
    case Problem::None:
        break;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntry::save()
{
    hidePanel();
    const PurchaseDoc d = document();
    const Check c = check(context(), d, false);
    if (!c.ok()) {
        msg::info(c.text, msg::kInfoCaption, this);
        focusFor(c.problem);
        return;
    }
    AdvEdit1->setText(c.supplierName);
    const bool ret = m_kind == DocKind::Return;
    TF_Hint hint(this);
    hint.AdvEdit1->setValue(d.due());
    hint.AdvEdit2->setValue(d.paid);
    hint.AdvEdit3->setValue(d.discount);
    hint.AdvEdit4->setValue(d.debt());
    if (ret) {
        hint.AdvEdit1Label->setText(QStringLiteral("本单应收金额："));
        hint.AdvEdit2Label->setText(QStringLiteral("本单实收金额："));
        hint.AdvEdit3Label->setText(QStringLiteral("本单优惠金额："));
        hint.AdvEdit4Label->setText(QStringLiteral("本单欠款金额："));
    }
    if (!rights::granted(rights::U_Purchase, ret ? 10 : 8))
        hint.onlyDraft();
    {
        ModalScope modal(m_modal);
        if (hint.exec() != QDialog::Accepted)
            return;
    }
    IniFile(apphome::sysSetupIni()).writeString(section(), QStringLiteral("GHS"), SupplierId);
    if (hint.draft())
        SaveTempRK();
    else
        SaveRK();
}

bool PurchaseEntry::SaveTempRK()
{
    const PurchaseDoc d = document();
    QString id;
    if (!formkit::guardedSave(this, [&] { id = saveDraft(context(), d); }))
        return false;
    NextSheet();
    return true;
}

bool PurchaseEntry::SaveRK()
{
    const ledger::Context ctx = context();
    const PurchaseDoc d = document();
    const Check c = check(ctx, d, true);
    if (!c.ok()) {
        msg::info(c.text, msg::kInfoCaption, this);
        focusFor(c.problem);
        return false;
    }
    if (!c.question.isEmpty() && !msg::ask(c.question, msg::kQuestionCaption, this))
        return false;
    PostResult r;
    if (!formkit::guardedSave(this, [&] { r = post(ctx, d); }))
        return false;
    Q_EMIT DM()->documentPosted(m_kind == DocKind::Receipt ? QStringLiteral("RK") : QStringLiteral("CT"), r.number);
    if (CheckBox2->isChecked()) {
        try {
            print(true, r.number);
        } catch (...) {
            // A failed print leaves the posting as it is.
        }
    }
    NextSheet();
    return true;
}

void PurchaseEntry::print(bool direct, const QString& number)
{
    const PrintHook hook = printHook();
    if (!hook)
        return;
    const bool ret = m_kind == DocKind::Return;
    PrintJob job;
    job.kind = m_kind;
    job.number = number;
    job.direct = direct;
    const auto var = [&job](const char* name, const QString& value) { job.variables.append({QString::fromUtf8(name), value}); };
    var("供货商", AdvEdit1->text());
    var("联系人", AdvEdit3->text());
    var("联系电话", AdvEdit2->text());
    var("联系地址", AdvEdit16->text());
    var("日期", DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    var("单号", number);
    var(ret ? "出货仓库" : "收货仓库", AdvComboBox1->currentText());
    var("经办人", AdvComboBox2->currentText());
    var(ret ? "应收金额" : "应付金额", AdvEdit8->text());
    var(ret ? "实收金额" : "实付金额", money::moneyText(AdvEdit9->value()));
    var("优惠金额", money::moneyText(AdvEdit10->value()));
    var("欠款金额", AdvEdit11->text());
    var("备注", AdvEdit12->text());
    var("发票号", AdvEdit7->text());
    var("结算方式", AdvComboBox3->currentText());
    job.fields = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zje"),
                  QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("bz"), QStringLiteral("P_Type")};
    if (!direct)
        for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
            QVariantList row;
            for (const QString& f : job.fields)
                row << DBGridEh1->value(r, f);
            job.lines << row;
        }
    hook(this, job);
}

void PurchaseEntry::printSheet()
{
    if (lineCount() > 0)
        print(false, m_number);
}

void PurchaseEntry::chooseSupplier()
{
    TF_SelectGhs picker(this);
    picker.SpeedButton6Click();
    {
        ModalScope modal(m_modal);
        if (picker.exec() != QDialog::Accepted)
            return;
    }
    SelectGhs(picker.value(QStringLiteral("Provide_id")).toString());
    AdvComboBox1->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntry::addLines()
{
    hidePanel();
    const bool ret = m_kind == DocKind::Return;
    std::unique_ptr<GoodsPicker> picker;
    if (ret) {
        if (AdvComboBox1->currentText().isEmpty()) {
            msg::info(QStringLiteral("请先选择仓库！"), msg::kInfoCaption, this);
            AdvComboBox1->setFocus(Qt::OtherFocusReason);
            return;
        }
        picker = std::make_unique<TF_SelectSP1>(this);
        picker->setWindowTitle(QStringLiteral("选择配件 当前仓库(") + AdvComboBox1->currentText() + u')');
        picker->WareName = AdvComboBox1->currentText();
        picker->setSupplierTabVisible(true);
    } else {
        picker = std::make_unique<TF_SelectSP>(this);
        if (!AdvEdit1->text().isEmpty())
            picker->setWindowTitle(picker->windowTitle() + QStringLiteral("(供货商：") + AdvEdit1->text() + u')');
    }
    picker->DocNo = m_number;
    picker->SupplierId = SupplierId;
    picker->AdvEdit2->setEnabled(AdvEdit13->isEnabled());
    picker->reloadSelection();
    picker->showCallerHistory(docservices::supplierLines(AdvEdit1->text(), ret ? 3 : 2));
    if (ret)
        picker->SpeedButton6Click();
    {
        ModalScope modal(m_modal);
        if (picker->exec() != QDialog::Accepted)
            return;
    }
    OpenPJ();
    AdvEdit9->setFocus(Qt::OtherFocusReason);
    AdvEdit9->selectAll();
}

void PurchaseEntry::modifyLine()
{
    if (lineCount() == 0)
        return;
    if (DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
    AdvEdit13->setValue(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("dj"))));
    AdvEdit14->setValue(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("sl"))));
    Panel3->show();
    Panel3->raise();
    QLineEdit* first = AdvEdit13->isEnabled() ? static_cast<QLineEdit*>(AdvEdit13) : AdvEdit14;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

void PurchaseEntry::confirmPanel()
{
    if (!Panel3->isVisible() || lineCount() == 0)
        return;
    const qint64 autoId = DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    setWorkRow(conn(), autoId, AdvEdit13->value(), AdvEdit14->value());
    Panel3->hide();
    OpenPJ();
    DBGridEh1->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntry::hidePanel() { Panel3->hide(); }

void PurchaseEntry::panelPrice()
{
    if (lineCount() == 0 || !AdvEdit13->isEnabled())
        return;
    const QString part = DBGridEh1->currentValue(QStringLiteral("P_ID")).toString();
    ModalScope modal(m_modal);
    const std::optional<Money> price =
        TF_SelectPrice::choose(this, docservices::purchasePriceOptions(conn(), part, m_kind == DocKind::Receipt));
    if (!price)
        return;
    AdvEdit13->setValue(*price);
    AdvEdit14->setFocus(Qt::OtherFocusReason);
    AdvEdit14->selectAll();
}

void PurchaseEntry::deleteLine()
{
    hidePanel();
    if (lineCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
        return;
    docservices::deleteWorkLine(conn(), DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong());
    OpenPJ();
}

void PurchaseEntry::dateChanged()
{
    const QString old = m_number;
    const QString fresh = GetJhid();
    if (fresh == old) {
        m_date = DateTimePicker2->date();
        return;
    }
    try {
        if (lineCount() > 0)
            renumber(conn(), old, fresh);
    } catch (const db::DbError& e) {
        // The lines stay under the old number: so do the number and the date.
        m_filling = true;
        DateTimePicker2->setDate(m_date);
        m_filling = false;
        msg::info(QStringLiteral("更改日期失败：") + e.text(), msg::kInfoCaption, this);
        return;
    }
    m_number = fresh;
    m_date = DateTimePicker2->date();
    AdvEdit6->setText(m_number);
    OpenPJ();
}

void PurchaseEntry::openSheet()
{
    hidePanel();
    const functions::FormFactory factory = functions::Registry::instance().form(QString::fromLatin1(kSheetOpener));
    if (!factory)
        return;
    std::unique_ptr<QWidget> w(factory(this));
    auto* dialog = qobject_cast<QDialog*>(w.get());
    if (!dialog)
        return;
    const bool ret = m_kind == DocKind::Return;
    QStringList handlers;
    for (int i = 0; i < AdvComboBox2->count(); ++i)
        handlers << AdvComboBox2->itemText(i);
    QStringList suppliers;
    QSqlQuery q = db::exec(conn(), QStringLiteral("select Provide_Name from ProvideBasic where coalesce(Provide_Stop,0)=0"));
    while (q.next())
        suppliers << q.value(0).toString();
    q.finish();
    dialog->setProperty("SheetKind", ret ? 3 : 2);
    dialog->setProperty("Handlers", handlers);
    dialog->setProperty("Suppliers", suppliers);
    {
        ModalScope modal(m_modal);
        if (dialog->exec() != QDialog::Accepted)
            return;
    }
    const QString id = dialog->property("ChosenId").toString();
    const bool posted = dialog->property("ChosenPosted").toBool();
    if (id.isEmpty())
        return;
    const ledger::Context ctx = context();
    if (posted && ret) {
        m_filling = true;
        DateTimePicker2->setDate(QDate::currentDate());
        m_filling = false;
        m_date = DateTimePicker2->date();
        const QString old = m_number;
        m_number = GetJhid();
        AdvEdit6->setText(m_number);
        try {
            db::exec(conn(), QStringLiteral("delete from T_Table where id=:v0"), {old});
            takeOverReceiptLines(ctx, m_number, id);
        } catch (const db::DbError& e) {
            msg::info(e.text(), QStringLiteral("打开单据失败"), this);
            return;
        }
        SelectGhs(db::scalar(conn(), QStringLiteral("select Provide_id from PJ_RK where id=:v0"), {id}).toString());
        AdvEdit12->setText(QStringLiteral("采购单：") + id);
    } else {
        try {
            takeOverDraftLines(ctx, m_number, id);
        } catch (const db::DbError& e) {
            msg::info(e.text(), QStringLiteral("打开单据失败"), this);
            return;
        }
        if (const std::optional<docservices::Draft> draft = docservices::loadDraft(conn(), id)) {
            const docservices::DraftHeader& h = draft->header;
            SelectGhs(h.counterpartId);
            DraftId = h.id;
            if (!h.warehouse.isEmpty() && AdvComboBox1->findText(h.warehouse) >= 0)
                AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(h.warehouse));
            if (!h.handler.isEmpty() && AdvComboBox2->findText(h.handler) >= 0)
                AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(h.handler));
            AdvEdit7->setText(h.invoiceNo);
            if (!ret)
                AdvEdit12->setText(h.remark);
        }
    }
    OpenPJ();
    AdvEdit9->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntry::addEmployee()
{
    TF_Set_PersonnelAdd dlg(this);
    dlg.CheckBox3->hide();
    ModalScope modal(m_modal);
    if (dlg.exec() != QDialog::Accepted)
        return;
    AdvComboBox2->addItem(dlg.AdvEdit2->text());
    AdvComboBox2->setCurrentIndex(AdvComboBox2->count() - 1);
}

void PurchaseEntry::addSettlement()
{
    TF_Set_SettlementAdd dlg(this);
    dlg.OpenMode = 1;
    ModalScope modal(m_modal);
    if (dlg.exec() != QDialog::Accepted)
        return;
    AdvComboBox3->addItem(dlg.AdvEdit1->text());
    AdvComboBox3->setCurrentIndex(AdvComboBox3->count() - 1);
}

void PurchaseEntry::keyPressEvent(QKeyEvent* e)
{
    if (m_modal > 0) {
        e->accept();
        return;
    }
    if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        if (Panel3->isVisible())
            hidePanel();
        else
            close();
        return;
    case Qt::Key_F4:
        openSheet();
        return;
    case Qt::Key_F5:
        save();
        return;
    case Qt::Key_F8:
        addLines();
        return;
    case Qt::Key_F9:
        modifyLine();
        return;
    case Qt::Key_F10:
        deleteLine();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool PurchaseEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
                chooseSupplier();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            chooseSupplier();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PurchaseEntry::closeEvent(QCloseEvent* e)
{
    if (lineCount() > 0) {
        const QString text = m_kind == DocKind::Return ? QStringLiteral("有配件正在退货是否确认要退出?")
                                                       : QStringLiteral("有配件正在入库是否确认要退出?");
        if (!msg::ask(text, msg::kQuestionCaption, this)) {
            e->ignore();
            return;
        }
        docservices::clearWorkLines(conn(), m_number);
    }
    DBGridEh1->saveLayout(section());
    e->accept();
}

} // namespace purchasing

TF_P_Purchase::TF_P_Purchase(QWidget* parent) : purchasing::PurchaseEntry(purchasing::DocKind::Receipt, parent) {}

TF_P_TH::TF_P_TH(QWidget* parent) : purchasing::PurchaseEntry(purchasing::DocKind::Return, parent) {}
