/*
 * Runs the customer and plate boxes shared by repair forms, and holds small helpers for printing a
 * sheet, centring a form's body and registering a customer for an unknown plate. In CustomerSide,
 * typed text goes through quickSearch or pick to a customer code, which is read back from the
 * database and handed to take; that fills the boxes and emits customerTaken. CustomerId ties the
 * boxes to a stored customer and is emptied once the name is edited by hand. The plate box reports
 * through plateLeft, and only after the operator changed it.
 */
#include "repair/intake/RepairSheetParts.h"

#include "core/DataModule.h"
#include "docservices/CustomerPicker.h"
#include "docservices/print/DocumentPrint.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace repairintake {

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// The main Enter key and the keypad one arrive as different key codes, so both are tested.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// The form is the QObject parent and so deletes this helper. Its class is noted here because
// formWhole() compares against it later.
CustomerSide::CustomerSide(QWidget* form) : QObject(form), m_form(form), m_formClass(form->metaObject())
{
    AdvEdit1 = formkit::edit(form, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入客户编号、名称、名称简拼、车牌号码查询"));
    SpeedButton1 = formkit::toolButton(form, QStringLiteral("SpeedButton1"), QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));
    AdvEdit2 = formkit::edit(form, QStringLiteral("AdvEdit2"));
    AdvEdit3 = formkit::edit(form, QStringLiteral("AdvEdit3"));
    balanceLabel = formkit::label(form, QStringLiteral("Label4"), QStringLiteral("客户欠款："));
    AdvEdit4 = formkit::edit(form, QStringLiteral("AdvEdit4"));
    AdvEdit4->setReadOnly(true);
    AdvEdit4->setText(QStringLiteral("0.00"));
    AdvEdit4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AdvComboBox1 = new QComboBox(form);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    // Without this, Enter in the editable box would add the typed plate to the list.
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    AdvComboBox1->setToolTip(QStringLiteral("双击查找车牌号码"));

    // The candidate panel gets a fixed place on the form and joins no layout here, so it lies over
    // the other widgets; quickSearch() raises it when there is something to choose.
    Panel6 = new QFrame(form);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFrameShape(QFrame::Box);
    Panel6->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(Panel6);
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), Panel6);
    DBGridEh3->setColumns({grid::Column(QStringLiteral("C_ID"), QStringLiteral("客户编号")).footerLabel(QStringLiteral("记录数：")),
                           grid::Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(140).footerCount(),
                           grid::Column(QStringLiteral("NoteName"), QStringLiteral("客户类型")),
                           grid::Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")),
                           grid::Column(QStringLiteral("PJ_zk"), QStringLiteral("配件折扣"), 3),
                           grid::Column(QStringLiteral("WX_zk"), QStringLiteral("维修折扣"), 3),
                           grid::Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")),
                           grid::Column(QStringLiteral("C_Address"), QStringLiteral("联系地址")),
                           grid::Column(QStringLiteral("C_Personnel_Name"), QStringLiteral("业务员")),
                           grid::Column(QStringLiteral("C_BZ"), QStringLiteral("备注"))});
    v->addWidget(DBGridEh3);
    Button5 = formkit::button(Panel6, QStringLiteral("Button5"), QStringLiteral("选中"));
    Button6 = formkit::button(Panel6, QStringLiteral("Button6"), QStringLiteral("取消"));
    v->addLayout(formkit::buttonRow({Button5, Button6}));
    Panel6->setGeometry(40, 50, 720, 300);
    Panel6->hide();

    // A name typed over the customer taken is a customer typed by hand: the code a form saves
    // belongs to the name it shows.
    connect(AdvEdit1, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from typing, not from setText, so take() can fill this box without
        // dropping its own customer. The first keystroke empties the code and later ones return
        // here, so customerDropped is emitted once per customer taken. Contact and phone keep
        // their text.
        if (CustomerId.isEmpty())
            return;
        CustomerId.clear();
        setBalance(Money());
        Q_EMIT customerDropped();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { pick(AdvEdit1->text()); });
    connect(Button5, &QPushButton::clicked, this, &CustomerSide::takeCandidate);
    connect(Button6, &QPushButton::clicked, Panel6, &QWidget::hide);
    AdvEdit1->installEventFilter(this);
    AdvComboBox1->installEventFilter(this);
    AdvComboBox1->lineEdit()->installEventFilter(this);
    // Leaving the box looks the plate up again only after the operator changed it: a plate the
    // lookup has taken stays with the lines and boxes it brought or the operator filled since.
    connect(AdvComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { m_plateEdited = true; });
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { m_plateEdited = true; });
    // Keys arrive at the view but mouse events at its viewport, so Enter and double click need a
    // filter on each.
    DBGridEh3->view()->installEventFilter(this);
    DBGridEh3->view()->viewport()->installEventFilter(this);
}

// While the form is being destroyed, its metaObject() falls back to that of a base class, which no
// longer inherits the class noted at construction. Child widgets can still send events then, such
// as a focus loss, and eventFilter() must not emit signals into a half-destroyed form.
bool CustomerSide::formWhole() const { return m_form->metaObject()->inherits(m_formClass); }

bool CustomerSide::eventFilter(QObject* watched, QEvent* event)
{
    if (!formWhole())
        return QObject::eventFilter(watched, event);
    const auto type = event->type();
    if (watched == AdvEdit1) {
        if (type == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (isEnter(k)) {
                quickSearch();
                return true;
            }
            // Space opens the picker and is swallowed, so a space cannot be typed into this box.
            if (k->key() == Qt::Key_Space) {
                pick(AdvEdit1->text());
                return true;
            }
        } else if (type == QEvent::MouseButtonDblClick) {
            pick(AdvEdit1->text());
            return true;
        }
    } else if (watched == AdvComboBox1 || watched == AdvComboBox1->lineEdit()) {
        if (type == QEvent::MouseButtonDblClick) {
            pick(AdvComboBox1->currentText());
            return true;
        }
        // The keys reach the list box, which hands them to its line edit past that edit's filters:
        // Enter is taken here, on either.
        if (type == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)) && m_plateNext) {
            formkit::focusByKey(m_plateNext);
            return true;
        }
        // Both the combo box and its line edit are watched, so focus moving between them does not
        // count as leaving. An empty plate emits nothing and leaves the flag set.
        if (type == QEvent::FocusOut && m_plateEdited && !AdvComboBox1->hasFocus() && !AdvComboBox1->lineEdit()->hasFocus()
            && !AdvComboBox1->currentText().trimmed().isEmpty()) {
            // Reset before the signal: a slot that opens a dialog moves the focus again, and a
            // second FocusOut would otherwise report the same plate twice.
            m_plateEdited = false;
            Q_EMIT plateLeft();
        }
    } else if (watched == DBGridEh3->view() || watched == DBGridEh3->view()->viewport()) {
        if ((type == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) || type == QEvent::MouseButtonDblClick) {
            takeCandidate();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// No match shows a message and changes nothing, one match is taken at once, and several open the
// panel for a choice.
void CustomerSide::quickSearch()
{
    repairCustomerList(*DBGridEh3, conn(), AdvEdit1->text());
    if (DBGridEh3->rowCount() == 0) {
        msg::info(QStringLiteral("没有找到相关的客户信息！"), msg::kInfoCaption, m_form);
        return;
    }
    // takeCandidate() reads the current row, so one must be set before it is called.
    DBGridEh3->setCurrentRow(0);
    if (DBGridEh3->rowCount() == 1) {
        takeCandidate();
        return;
    }
    Panel6->show();
    Panel6->raise();
    DBGridEh3->view()->setFocus(Qt::OtherFocusReason);
}

// The grid has no balance column, so the customer is read again by its code. If that code is no
// longer found, the panel closes and the boxes stay as they were.
void CustomerSide::takeCandidate()
{
    const QString id = DBGridEh3->currentValue(QStringLiteral("C_ID")).toString();
    Panel6->hide();
    if (const auto c = repairCustomer(conn(), id))
        take(*c);
}

// Serves the name box and the plate box alike, with their text as the search text. Cancelling
// leaves the customer already taken in place.
void CustomerSide::pick(const QString& text)
{
    TF_SelectKh picker(m_form);
    picker.CustomerFilter = 2;
    picker.addPlateColumn();
    picker.AdvEdit1->setText(text);
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted)
        return;
    if (const auto c = repairCustomer(conn(), picker.value(QStringLiteral("C_ID")).toString()))
        take(*c);
}

// The signal comes last, so a slot finds the code, boxes and balance already those of the new
// customer.
void CustomerSide::take(const RepairCustomer& c)
{
    CustomerId = c.id;
    AdvEdit1->setText(c.name);
    AdvEdit2->setText(c.linkman);
    AdvEdit3->setText(c.tel);
    setBalance(c.balance);
    Q_EMIT customerTaken(c);
}

// Unlike take(), this emits no customerTaken; a caller that needs further steps must do them
// itself.
void CustomerSide::takeSaved(const customers::SavedCustomer& c)
{
    AdvEdit1->setText(c.name);
    AdvEdit2->setText(c.linkman);
    AdvEdit3->setText(c.tel);
    CustomerId = c.id;
}

void CustomerSide::setBalance(Money balance)
{
    const BalanceView b = balanceView(balance);
    balanceLabel->setText(b.caption);
    AdvEdit4->setText(b.text);
}

void CustomerSide::clear()
{
    CustomerId.clear();
    AdvEdit1->clear();
    AdvEdit2->clear();
    AdvEdit3->clear();
    AdvEdit4->setText(QStringLiteral("0.00"));
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(QString());
}

QString CustomerSide::plate() const { return AdvComboBox1->currentText(); }

void CustomerSide::setPlate(const QString& plate) { AdvComboBox1->setEditText(plate); }

// Adding items to an empty combo box selects the first one; the index of -1 and the empty text
// undo that, so no plate is chosen for the operator. None of this sets m_plateEdited, so plateLeft
// does not follow from it.
void CustomerSide::fillPlates(const QStringList& plates)
{
    AdvComboBox1->clear();
    AdvComboBox1->addItems(plates);
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox1->setEditText(QString());
}

namespace {
SheetPrinter& sheetPrinter()
{
    static SheetPrinter printer;
    return printer;
}
} // namespace

// The printer set here replaces the normal output for later printSheet() calls; an empty one
// brings the normal output back.
void setSheetPrinter(SheetPrinter printer) { sheetPrinter() = std::move(printer); }

void printSheet(QWidget* parent, const docprint::PrintData& data, bool preview)
{
    if (sheetPrinter()) {
        sheetPrinter()(parent, data, preview);
        return;
    }
    try {
        docprint::output(data, preview ? docprint::Output::Preview : docprint::Output::PrintDialog, parent);
    } catch (const std::exception&) {
    }
}

namespace {

// One widget at most at its designed size, centred in the room the layout is given.
class CentredLayout : public QLayout {
public:
    CentredLayout(QWidget* parent, const QSize& designed) : QLayout(parent), m_designed(designed) { setContentsMargins(0, 0, 0, 0); }
    ~CentredLayout() override { delete m_item; }
    // The layout owns one item, so a second replaces and deletes the first. takeAt() passes
    // ownership to its caller.
    void addItem(QLayoutItem* item) override
    {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int i) const override { return i == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int i) override { return i == 0 ? std::exchange(m_item, nullptr) : nullptr; }
    QSize sizeHint() const override { return m_item ? m_item->sizeHint().boundedTo(m_designed).expandedTo(minimumSize()) : QSize(); }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : QSize(); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect& r) override
    {
        QLayout::setGeometry(r);
        if (!m_item)
            return;
        // The designed size is cut to the room but never below the item's minimum. Designed
        // 800×600 in a room of 1000×500 gives 800×500, placed 100 from the left and 0 from the
        // top. When the minimum exceeds the room, the offset stays 0 and the excess runs out to
        // the right or bottom.
        const QSize size = m_designed.boundedTo(r.size()).expandedTo(m_item->minimumSize());
        m_item->setGeometry(QRect(r.x() + std::max(0, (r.width() - size.width()) / 2), r.y() + std::max(0, (r.height() - size.height()) / 2),
                                  size.width(), size.height()));
    }

private:
    QSize m_designed;
    QLayoutItem* m_item = nullptr;
};

} // namespace

// The layout installs itself on the form, so the form must not have one already. Callers build
// their widgets on the returned body.
QWidget* centredBody(QWidget* form, const QSize& designed)
{
    auto* body = new QWidget(form);
    body->setObjectName(QStringLiteral("Body"));
    (new CentredLayout(form, designed))->addWidget(body);
    return body;
}

void selectListed(QComboBox* combo, const QString& text)
{
    // The match covers the whole text but ignores case. Unlisted text gives -1, which leaves the
    // box without a selection.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
}

// Declining the question returns a default answer, closing the editor without accepting returns
// true and no customer, and accepting returns false with the saved customer. The caller supplies
// run, which decides how the dialog is executed.
PlateAnswer askUnregisteredPlate(QWidget* form, const QString& question, const customers::TypedRepairCustomer& typed,
                                 const std::function<int(QDialog&)>& run)
{
    if (!msg::ask(question, msg::kQuestionCaption, form))
        return {};
    TF_Set_CustomerAdd editor(form);
    editor.addTyped(typed);
    if (run(editor) != QDialog::Accepted)
        return {true, std::nullopt};
    return {false, editor.saved()};
}

} // namespace repairintake
