/*
 * Builds a search box with a drop-down grid and turns key presses and clicks into one chosen name.
 * The supplier() and customer() values supply the texts, query and columns, so the widget code is
 * the same for both. Each search refills the grid and returns its row count, and that count
 * decides whether a row is taken at once, the panel opens or the focus moves. A choice goes
 * through chooseCurrent(), which writes the name into the box before it emits queryRequested.
 */
#include "docservices/reports/CounterpartLookup.h"

#include "core/DataModule.h"
#include "docservices/reports/LookupParts.h"
#include "docservices/reports/ReportSql.h"
#include "platform/forms/FormKit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace reports {

using grid::Column;

LookupSide LookupSide::supplier()
{
    // search stays null here, so CounterpartLookup::search() reads through query. nameField has to
    // name a field of the rows that query reads, since chooseCurrent() takes the box's text from
    // it.
    LookupSide s;
    s.caption = QStringLiteral("供货商名称：");
    s.hint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    s.query = supplierLookup();
    s.nameField = QStringLiteral("Provide_Name");
    s.columns = {Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).footerLabel(QStringLiteral("记录数：")),
                 Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(160).footerCount(),
                 Column(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人")),
                 Column(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话")).withWidth(100),
                 Column(QStringLiteral("Provide_Address"), QStringLiteral("联系地址")).withWidth(160),
                 Column(QStringLiteral("mr"), QStringLiteral("默认供货商")).asCheckBox(),
                 Column(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用")).asCheckBox(),
                 Column(QStringLiteral("Provide_BZ"), QStringLiteral("备注")).withWidth(120)};
    return s;
}

LookupSide LookupSide::customer(CustomerSearch by)
{
    LookupSide s;
    s.caption = QStringLiteral("客户名称：");
    s.hint = QStringLiteral("可以输入客户编号、名称、简码查询");
    // The flag is true for a plate search and false for the default telephone search; the columns
    // shown are the same either way.
    s.query = customerLookup(by == CustomerSearch::Plate);
    s.nameField = QStringLiteral("mc");
    s.columns = {Column(QStringLiteral("id"), QStringLiteral("编号")).footerLabel(QStringLiteral("记录数：")),
                 Column(QStringLiteral("mc"), QStringLiteral("名称")).withWidth(160).footerCount(),
                 Column(QStringLiteral("dh"), QStringLiteral("联系电话")).withWidth(100),
                 Column(QStringLiteral("dz"), QStringLiteral("联系地址")).withWidth(160)};
    return s;
}

CounterpartLookup::CounterpartLookup(QWidget* host, LookupSide side, const Names& names)
    : QWidget(host), m_side(std::move(side)), m_host(host)
{
    // The side parameter was moved into m_side by the initializer list, so from here on the texts
    // and columns must be read from m_side.
    m_box = formkit::edit(this, names.box);
    m_box->setToolTip(m_side.hint);
    m_button = lookupRow(this, m_box, m_side.caption);

    // The panel is a child of host, not of this widget: as a child it would be clipped to the
    // small row that holds the box. The host therefore owns and deletes it.
    m_panel = dropPanel(host, names.panel);
    m_grid = new grid::DataGrid(names.grid, m_panel);
    m_grid->setColumns(m_side.columns);
    // With the default names the buttons become "Panel8Choose" and "Panel8Cancel".
    m_choose = formkit::button(m_panel, names.choose.isEmpty() ? names.panel + QStringLiteral("Choose") : names.choose,
                               QStringLiteral("选中"));
    m_cancel = formkit::button(m_panel, names.cancel.isEmpty() ? names.panel + QStringLiteral("Cancel") : names.cancel,
                               QStringLiteral("取消"));
    finishPanel(m_panel, m_grid, m_choose, m_cancel);

    connect(m_button, &QToolButton::clicked, this, &CounterpartLookup::listAll);
    connect(m_choose, &QPushButton::clicked, this, &CounterpartLookup::chooseCurrent);
    connect(m_cancel, &QPushButton::clicked, this, &CounterpartLookup::hidePanel);
    connect(m_grid->view(), &QTableView::doubleClicked, this, &CounterpartLookup::chooseCurrent);
    // Both the box and the grid's view send their events through eventFilter(), which tells them
    // apart by the watched object.
    m_box->installEventFilter(this);
    m_grid->view()->installEventFilter(this);
}

QString CounterpartLookup::filterValue() const
{
    return filterText(m_box->text());
}

int CounterpartLookup::search(const QString& text)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    // A window's own statement receives trimmed text, as LookupSide promises; the shared query
    // gets the text as passed in.
    if (m_side.search)
        fill(*m_grid, db, m_side.search(text.trimmed()));
    else
        lookupRows(*m_grid, db, m_side.query, text);
    // The first row becomes current after each search that finds something, so a single hit can be
    // passed to chooseCurrent() without selecting it first.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
    return m_grid->rowCount();
}

void CounterpartLookup::showPanel()
{
    // Under the box, as wide as the host allows.
    const QPoint at = m_box->mapTo(m_host, QPoint(0, m_box->height()));
    // The width is the room right of the box, held between 360 and 720. In a host 1000 wide, a box
    // at x = 100 gives 720, one at 500 gives 500, and one at 800 gives 360.
    const int width = std::min(720, std::max(360, m_host->width() - at.x()));
    m_panel->setGeometry(at.x(), at.y(), width, 260);
    // The panel has to be raised because sibling widgets created after it would otherwise be drawn
    // over it.
    m_panel->raise();
    m_panel->show();
}

void CounterpartLookup::hidePanel()
{
    m_panel->hide();
}

void CounterpartLookup::listAll()
{
    search(QString());
    showPanel();
}

void CounterpartLookup::enterInBox()
{
    const QString text = m_box->text().trimmed();
    if (!m_panel->isVisible()) {
        // Only with the panel hidden does an empty box mean "query without a counterpart"; with
        // the panel open, the empty text is searched like other text.
        if (text.isEmpty()) {
            Q_EMIT queryRequested();
            return;
        }
        // No hit opens the panel too, with an empty grid. The focus stays in the box, where the
        // arrow keys can move through the list.
        if (search(text) == 1)
            chooseCurrent();
        else
            showPanel();
        return;
    }
    // With the panel already open, Enter searches again: no hit keeps the user typing in the box,
    // one hit is taken, and several move the focus into the list, where the next Enter chooses.
    const int hits = search(text);
    if (hits == 0)
        m_box->setFocus(Qt::OtherFocusReason);
    else if (hits == 1)
        chooseCurrent();
    else
        m_grid->view()->setFocus(Qt::OtherFocusReason);
}

void CounterpartLookup::chooseCurrent()
{
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0)
        return;
    // The text must be set before the signal, because a directly connected receiver may read
    // filterValue() while it runs.
    m_box->setText(m_grid->currentValue(m_side.nameField).toString());
    m_panel->hide();
    Q_EMIT queryRequested();
    m_box->setFocus(Qt::OtherFocusReason);
}

bool CounterpartLookup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_box) {
        if (enter) {
            enterInBox();
            // Returning true consumes the key, so Enter goes no further, for instance to a
            // dialog's default button.
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_panel->isVisible() && m_grid->rowCount() > 0) {
            const int row = m_grid->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            // Clamping stops the selection at both ends: Up on row 0 gives -1 and stays at 0, and
            // Down with no current row (-1) goes to 0.
            m_grid->setCurrentRow(std::clamp(row, 0, m_grid->rowCount() - 1));
            return true;
        }
    } else if (watched == m_grid->view() && enter) {
        chooseCurrent();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace reports
