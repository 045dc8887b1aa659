/*
 * Builds the dialogs that list and edit the repair categories and fault descriptions, plus the
 * helpers for the category box. LookupList and LookupEditor do the work for both tables, and the
 * LookupKind given to the constructor selects table and texts. The list opens an editor through
 * makeEditor, sets its Tag and, for a change, OldName before exec(), and reads the table again
 * once the editor is accepted. The editor saves through saveLookupEntry and closes only on
 * success.
 */
#include "repair/intake/RepairListForms.h"

#include "core/DataModule.h"
#include "masterdata/RegisterForms.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace repairintake {

// Builds the box and buttons for one kind; the box's label is the kind's field name. The
// constructor leaves Tag at 0, so an editor opened without further setup adds an entry.
LookupEditor::LookupEditor(LookupKind kind, const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    formkit::Rows rows(this, formkit::Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), lookupTexts(kind).field + QStringLiteral("："));
    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSave);
    Button2 = formkit::exitButton(this, QStringLiteral("Button2"), formkit::kExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(formkit::buttonRow({Button1, Button2}));
    // The height of 0 leaves the real height to the layout's minimum.
    resize(360, 0);
    formkit::enterClicks(AdvEdit1, Button1);
    connect(Button1, &QPushButton::clicked, this, &LookupEditor::Button1Click);
}

// Tag and OldName are read at the moment of saving. On a refusal the dialog stays open and saved()
// keeps its earlier value; on success saved() holds the trimmed text, which may differ from what
// the box shows.
void LookupEditor::Button1Click()
{
    QString stored;
    const bool ok = masterdata::settleSave(
        this, [&] { return saveLookupEntry(DM()->ADOConnection1(), m_kind, Tag == 0, AdvEdit1->text(), OldName, &stored); },
        AdvEdit1);
    if (!ok)
        return;
    m_saved = stored;
    accept();
}

LookupList::LookupList(LookupKind kind, const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(420, 460);
    SpeedButton5 = formkit::button(this, QStringLiteral("SpeedButton5"), QStringLiteral("添加"));
    SpeedButton7 = formkit::button(this, QStringLiteral("SpeedButton7"), QStringLiteral("修改"));
    SpeedButton8 = formkit::button(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除"));
    SpeedButton13 = formkit::exitButton(this, QStringLiteral("SpeedButton13"), formkit::kExit);
    // Push buttons in a QDialog are auto-default, so without this Enter in the list could trigger
    // one of these three.
    for (QPushButton* b : {SpeedButton5, SpeedButton7, SpeedButton8})
        b->setAutoDefault(false);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    // Table and column share one name, so the table name also serves as the grid's field; the
    // change and delete handlers read the current row by the same name.
    const QString field = QString::fromLatin1(lookupTexts(kind).table);
    DBGridEh1->setColumns({grid::Column(field, lookupTexts(kind).field).withWidth(320).footerLabel(QStringLiteral("记录数："))});
    auto* v = new QVBoxLayout(this);
    v->addLayout(formkit::row({SpeedButton5, SpeedButton7, SpeedButton8}, {SpeedButton13}));
    v->addWidget(DBGridEh1, 1);
    connect(SpeedButton5, &QPushButton::clicked, this, &LookupList::SpeedButton5Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &LookupList::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &LookupList::SpeedButton8Click);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &LookupList::SpeedButton7Click);
    // Runs last because it needs the finished grid. It must not come to use makeEditor(), which is
    // still pure virtual while this constructor runs.
    list();
}

QString LookupList::changeCaption() const
{
    return m_kind == LookupKind::Category ? QStringLiteral("修改维修类别") : QStringLiteral("修改故障描述");
}

void LookupList::list()
{
    formkit::WaitCursor wait;
    lookupList(*DBGridEh1, DM()->ADOConnection1(), m_kind);
    // Row indexes start at 0, so 12 rows make row 11 current; an empty list is left without a
    // current row.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
}

void LookupList::SpeedButton5Click()
{
    // The editor has this list as its parent and would live as long as it does; the unique_ptr
    // deletes it at the end of the click instead.
    std::unique_ptr<LookupEditor> editor(makeEditor());
    editor->Tag = 0;
    if (editor->exec() == QDialog::Accepted)
        list();
}

void LookupList::SpeedButton7Click()
{
    // Double-clicks in the grid arrive here too, and without rows there is no entry to change.
    if (DBGridEh1->rowCount() == 0)
        return;
    const QString current = DBGridEh1->currentValue(QString::fromLatin1(lookupTexts(m_kind).table)).toString();
    std::unique_ptr<LookupEditor> editor(makeEditor());
    editor->Tag = 1;
    // The editor's constructor sets the caption for adding, so a change has to replace it.
    editor->setWindowTitle(changeCaption());
    // OldName keeps the text as stored, which the update uses to find the row, while the box holds
    // the copy the user edits.
    editor->OldName = current;
    editor->AdvEdit1->setText(current);
    if (editor->exec() == QDialog::Accepted)
        list();
}

void LookupList::SpeedButton8Click()
{
    if (!msg::ask(QStringLiteral("是否要删除该信息吗?"), msg::kQuestionCaption, this))
        return;
    if (DBGridEh1->rowCount() == 0)
        return;
    const QString current = DBGridEh1->currentValue(QString::fromLatin1(lookupTexts(m_kind).table)).toString();
    // The list is read again only when the deletion went through.
    if (formkit::guardedSave(this, [&] { deleteLookupEntry(DM()->ADOConnection1(), m_kind, current); }))
        list();
}

// Replaces the box's entries, so it can be called again after the categories have changed.
void fillCategories(QComboBox* box, const QStringList& categories, bool emptyFirst)
{
    box->clear();
    if (emptyFirst) {
        box->addItem(QString());
        // Shown, never picked: the opened list starts on the first category, which Enter takes.
        if (auto* items = qobject_cast<QStandardItemModel*>(box->model()))
            items->item(0)->setFlags(items->item(0)->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    box->addItems(categories);
    // Filling an empty combo box can make an entry current by itself, so the choice is cleared
    // after the items are in.
    noCategory(box);
}

void noCategory(QComboBox* box) { box->setCurrentIndex(-1); }

} // namespace repairintake

using namespace repairintake;

// The editor's kind must match that of the list whose makeEditor creates it, or the list would
// show one table while the editor writes to the other.
TF_wx_wxlb_add::TF_wx_wxlb_add(QWidget* parent)
    : LookupEditor(LookupKind::Category, QStringLiteral("F_wx_wxlb_add"), QStringLiteral("添加维修类别"), parent)
{
}

TF_wx_gzms_add::TF_wx_gzms_add(QWidget* parent)
    : LookupEditor(LookupKind::Fault, QStringLiteral("F_wx_gzms_add"), QStringLiteral("添加故障描述"), parent)
{
}

TF_wx_wxlb::TF_wx_wxlb(QWidget* parent) : LookupList(LookupKind::Category, QStringLiteral("F_wx_wxlb"), QStringLiteral("维修类别"), parent) {}

TF_wx_gzms::TF_wx_gzms(QWidget* parent) : LookupList(LookupKind::Fault, QStringLiteral("F_wx_gzms"), QStringLiteral("故障描述"), parent) {}
