/*
 * Shows four lookup lists as tab pages and lets one shared panel add or rename an entry on the
 * page in front. The tab index ties things together: it picks the row of kPages, the grid in
 * DBGridEh and the opener's combo box in EditorLists. BitBtn1Click and BitBtn2Click open the panel
 * and set m_adding, which SpeedButton1Click later reads to choose between adding and renaming.
 * After a write the page is loaded again through reopen, and the opener's combo box is changed
 * only if the database took the change.
 */
#include "masterdata/UnitForm.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "masterdata/LookupLists.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

namespace {

// What differs between the pages. The texts are UTF-8 literals, so they go through
// QString::fromUtf8 before display; fromLatin1 would garble them.
struct Page {
    LookupList list;
    const char* tab;
    const char* title;
    const char* caption;
    const char* question;
};

// The position here is the page number, also used for DBGridEh and EditorLists. Reordering the
// rows means reordering what the opener puts into EditorLists, or changes would reach the wrong
// combo box.
const Page kPages[4] = {
    {LookupList::Unit, "单位信息", "单位", "单位信息：", "是否要删除该单位信息?"},
    {LookupList::Type, "规格信息", "规格", "规格信息：", "是否要删除该规格信息?"},
    {LookupList::Brand, "品牌信息", "品牌", "品牌信息：", "是否要删除该品牌信息?"},
    {LookupList::Shelf, "货架位置", "货架位置", "货架位置：", "是否要删除该货架位置?"},
};

} // namespace

TF_Unit::TF_Unit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Unit"));
    setWindowTitle(QStringLiteral("编辑信息"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int i = 0; i < 4; ++i) {
        // The name from lookupTable serves as the grid's column name, and currentValue asks for
        // the same name; the two must stay equal for the selected value to be found.
        const char* column = lookupTable(kPages[i].list);
        DBGridEh[i] = new grid::DataGrid(QStringLiteral("DBGridEh%1").arg(i + 1), this);
        DBGridEh[i]->setColumns({grid::Column(QString::fromLatin1(column), QString::fromUtf8(kPages[i].title))
                                     .withWidth(200)
                                     .footerLabel(QStringLiteral("记录数："))});
        PageControl1->addTab(DBGridEh[i], QString::fromUtf8(kPages[i].tab));
        // A double click on a row does the same as BitBtn2: it opens the panel to rename that row.
        connect(DBGridEh[i]->view(), &QTableView::doubleClicked, this, &TF_Unit::BitBtn2Click);
    }
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("添加"));
    BitBtn2 = button(this, QStringLiteral("BitBtn2"), QStringLiteral("修改"));
    BitBtn3 = button(this, QStringLiteral("BitBtn3"), QStringLiteral("删除"));
    BitBtn4 = exitButton(this, QStringLiteral("BitBtn4"), kExit);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = label(Panel1, QStringLiteral("Label1"), {});
    AdvEdit1 = formkit::edit(Panel1, QStringLiteral("AdvEdit1"));
    SpeedButton1 = button(Panel1, QStringLiteral("SpeedButton1"), kSave);
    SpeedButton2 = button(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("取消"));
    auto* p = new QVBoxLayout(Panel1);
    p->addLayout(row({Label1, AdvEdit1}, {SpeedButton1, SpeedButton2}));
    Panel1->hide();

    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1, 1);
    v->addWidget(Panel1);
    v->addLayout(row({BitBtn1, BitBtn2, BitBtn3}, {BitBtn4}));
    resize(360, 420);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_Unit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_Unit::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TF_Unit::BitBtn3Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Unit::SpeedButton1Click);
    // Cancelling only hides the panel. The text and m_adding stay behind, which does no harm
    // because BitBtn1Click and BitBtn2Click set both anew.
    connect(SpeedButton2, &QPushButton::clicked, Panel1, &QWidget::hide);
    enterClicks(AdvEdit1, SpeedButton1);
    // The pages are filled during construction, so DM() and its connection must be ready before
    // the dialog is created.
    for (int i = 0; i < 4; ++i)
        reopen(i);
}

grid::DataGrid* TF_Unit::current() const { return DBGridEh[PageControl1->currentIndex()]; }

QString TF_Unit::currentValue() const
{
    const int page = PageControl1->currentIndex();
    return current()->currentValue(QString::fromLatin1(lookupTable(kPages[page].list))).toString();
}

void TF_Unit::reopen(int page)
{
    // Loading replaces the rows and the selection then goes to the first one, so a caller that
    // needs the selected value must read it before calling reopen.
    lookupRows(*DBGridEh[page], DM()->ADOConnection1(), kPages[page].list);
    // Like a dataset just opened, the page stands on its first row.
    if (DBGridEh[page]->rowCount() > 0)
        DBGridEh[page]->setCurrentRow(0);
}

void TF_Unit::BitBtn1Click()
{
    AdvEdit1->clear();
    m_adding = true;
    Label1->setText(QString::fromUtf8(kPages[PageControl1->currentIndex()].caption));
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Unit::BitBtn2Click()
{
    AdvEdit1->clear();
    m_adding = false;
    // An empty page has no row to rename, so the panel is not opened.
    if (current()->rowCount() == 0)
        return;
    Label1->setText(QString::fromUtf8(kPages[PageControl1->currentIndex()].caption));
    AdvEdit1->setText(currentValue());
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Unit::BitBtn3Click()
{
    if (current()->rowCount() == 0)
        return;
    const int page = PageControl1->currentIndex();
    if (!msg::ask(QString::fromUtf8(kPages[page].question), msg::kQuestionCaption, this))
        return;
    // Read before the delete and the reopen, after which the selection stands on another row; the
    // combo box entry is looked up by this value.
    const QString value = currentValue();
    try {
        deleteLookupValue(DM()->ADOConnection1(), kPages[page].list, value);
    } catch (const db::DbError& e) {
        // A failed delete is shown and ends here, leaving both the grid and the opener's combo box
        // as they were.
        showUnexpectedError(e.text());
        return;
    }
    // The match is exact and case-sensitive: deleting "kg" leaves an entry "KG" in place.
    if (QComboBox* c = EditorLists[page])
        c->removeItem(c->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    reopen(page);
}

void TF_Unit::SpeedButton1Click()
{
    const QString text = AdvEdit1->text();
    // Trimming only serves the test: a text of blanks is refused and the panel stays open, while
    // any other text is passed on as typed.
    if (text.trimmed().isEmpty()) {
        msg::info(QStringLiteral("请输入要保存的内容！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int page = PageControl1->currentIndex();
    const QSqlDatabase db = DM()->ADOConnection1();
    QComboBox* list = EditorLists[page];
    if (m_adding) {
        // A value the table refuses leaves the editor's list as it was.
        if (addLookupValue(db, kPages[page].list, text) && list) {
            list->addItem(text);
            // The opener's combo box also switches to the new value, so it is already chosen when
            // this dialog closes.
            list->setCurrentText(text);
        }
        reopen(page);
        // reopen has just selected the first row; this moves the selection to the last.
        if (current()->rowCount() > 0)
            current()->setCurrentRow(current()->rowCount() - 1);
    } else {
        const QString old = currentValue();
        if (renameLookupValue(db, kPages[page].list, old, text) && list) {
            list->removeItem(list->findText(old, Qt::MatchExactly | Qt::MatchCaseSensitive));
            // The new text goes to the end of the combo box, not to the place the old one had.
            list->addItem(text);
        }
        reopen(page);
    }
    Panel1->hide();
}
