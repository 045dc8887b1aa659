/*
 * A search dialog that lists counterparts and lets the operator pick, add or edit one. searchQuery
 * supplies the statement, openList runs it and remembers it, and reopen runs it again after
 * addRecord or modifyRecord reports success, returning to the record's row. Picking just accepts
 * the dialog; the caller then reads the current row through value. Keyboard use goes through
 * eventFilter, which watches the search box and the grid.
 */
#include "docservices/CounterpartPicker.h"

#include "core/DataModule.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace docservices {

using formkit::toolButton;

CounterpartPicker::CounterpartPicker(const QString& objectName, const QString& caption, const QString& searchCaption,
                                     const QString& searchHint, const QString& codeField, QWidget* parent)
    : QDialog(parent), m_codeField(codeField)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(900, 520);
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(searchHint);
    SpeedButton6 = toolButton(this, QStringLiteral("SpeedButton6"), QStringLiteral("查询"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选中"));
    SpeedButton1->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("新增"));
    SpeedButton2->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("修改"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), formkit::kExit);
    SpeedButton3->setToolTip(QStringLiteral("快捷键Esc"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setFilterRowVisible(true);

    auto* v = new QVBoxLayout(this);
    v->addLayout(formkit::row({formkit::label(this, QStringLiteral("Label1"), searchCaption), AdvEdit1, SpeedButton6},
                              {SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3}));
    v->addWidget(DBGridEh1, 1);

    connect(SpeedButton6, &QToolButton::clicked, this, &CounterpartPicker::SpeedButton6Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &CounterpartPicker::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &CounterpartPicker::SpeedButton2Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &CounterpartPicker::SpeedButton4Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &CounterpartPicker::SpeedButton1Click);
    formkit::onKey(this, QKeySequence(Qt::Key_F8), SpeedButton1);
    formkit::onKey(this, QKeySequence(Qt::Key_F9), SpeedButton2);
    // The filter sees keys before the widgets do, so Enter, Space and the arrows can be given
    // their own meaning there.
    AdvEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
}

void CounterpartPicker::setColumns(const QList<grid::Column>& columns) { DBGridEh1->setColumns(columns); }

void CounterpartPicker::SpeedButton6Click()
{
    openList(searchQuery());
    // The search may also run before the dialog is shown; the focus is then left alone.
    if (isVisible())
        AdvEdit1->setFocus();
}

void CounterpartPicker::openList(const masterdata::SearchQuery& query, const QString& code)
{
    // From reopen, query is m_last itself, so this assigns it to itself and changes nothing.
    m_last = query;
    formkit::WaitCursor wait;
    // Filter text left from the previous list would otherwise narrow the new one.
    DBGridEh1->clearFilters();
    masterdata::fill(*DBGridEh1, DM()->ADOConnection1(), query);
    const int r = code.isEmpty() ? -1 : rowOf(code);
    // rowOf gives -1 for an unknown code, which max turns into row 0, so a filled list has a
    // current row in either case.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(std::max(r, 0));
}

void CounterpartPicker::reopen(const QString& code) { openList(m_last, code); }

void CounterpartPicker::SpeedButton1Click()
{
    // Without rows there is nothing to pick, and the dialog stays open.
    if (DBGridEh1->rowCount() > 0)
        accept();
}

void CounterpartPicker::SpeedButton2Click()
{
    QString code;
    if (addRecord(code))
        reopen(code);
}

void CounterpartPicker::SpeedButton4Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // Copied before the edit, since reopen refills the grid. If the edit changed the code itself,
    // the old one is no longer found and the first row becomes current.
    const QString code = value(m_codeField).toString();
    if (modifyRecord(code))
        reopen(code);
}

QVariant CounterpartPicker::value(const QString& field) const
{
    // An empty grid gives an invalid QVariant, which reads as an empty string.
    return DBGridEh1->rowCount() > 0 ? DBGridEh1->currentValue(field) : QVariant();
}

int CounterpartPicker::rowOf(const QString& code) const
{
    // Case is ignored, and the first match wins.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, m_codeField).toString().compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void CounterpartPicker::searchKey()
{
    // Fills the grid and makes its first row current, so the single hit below can be accepted at
    // once. It also puts the focus in the search box, which the branch for several hits then moves
    // to the grid.
    SpeedButton6Click();
    const int rows = DBGridEh1->rowCount();
    if (rows == 0) {
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
    } else if (rows == 1) {
        SpeedButton1Click();
    } else {
        // With the focus in the grid, a second Enter picks the current row through eventFilter.
        DBGridEh1->view()->setFocus();
    }
}

bool CounterpartPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == AdvEdit1) {
        if (enter) {
            searchKey();
            return true;
        }
        // Space picks the current row, so a blank cannot be typed into the search box.
        if (key == Qt::Key_Space) {
            SpeedButton1Click();
            return true;
        }
        // Moves through the list while the focus stays in the search box. The row check is needed
        // because clamp requires an upper bound not below 0.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && DBGridEh1->rowCount() > 0) {
            const int r = DBGridEh1->currentRow() + (key == Qt::Key_Up ? -1 : 1);
            // Stops at both ends: with 3 rows, Down on row 2 gives 3 and is held at 2.
            DBGridEh1->setCurrentRow(std::clamp(r, 0, DBGridEh1->rowCount() - 1));
            return true;
        }
    } else if (watched == DBGridEh1->view() && enter) {
        SpeedButton1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace docservices
