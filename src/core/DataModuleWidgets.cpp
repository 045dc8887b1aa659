// The parts of the data module that work on widgets or the report engine: docked tabs, category
// trees in tree views, capital money words and report variables.
#include "core/DataModule.h"

#include "core/CategoryTree.h"
#include "core/LoginState.h"
#include "platform/report/MoneyWords.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QEvent>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Watches a window for postings and reversals and for its next showing.
class PostingFollower : public QObject {
public:
    // Parented to the window, so Qt deletes the follower and drops its connections when the window
    // goes; that is why followPostings can create it with new and keep no pointer.
    PostingFollower(QWidget* window, std::function<void()> refresh) : QObject(window), m_window(window), m_refresh(std::move(refresh))
    {
        window->installEventFilter(this);
        connect(DM(), &TDM::documentPosted, this, &PostingFollower::booksChanged);
        connect(DM(), &TDM::documentReversed, this, &PostingFollower::booksChanged);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Works off what booksChanged put aside. The flag is cleared before the refresh, so
        // another Show event raised during it does not start a second one.
        if (watched == m_window && event->type() == QEvent::Show && m_behind) {
            m_behind = false;
            m_refresh();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void booksChanged()
    {
        // A page behind another tab is not visible either, so it takes the else branch. Five
        // postings while hidden set the same flag and cost one refresh at the next showing.
        if (m_window->isVisible())
            m_refresh();
        else
            m_behind = true;
    }

    QWidget* m_window;
    std::function<void()> m_refresh;
    bool m_behind = false;
};

} // namespace

void followPostings(QWidget* window, std::function<void()> refresh) { new PostingFollower(window, std::move(refresh)); }

void TDM::setPageControl(QTabWidget* pageControl)
{
    m_pageControl = pageControl;
    // Acts only on a widget that still has a tab. After CloseDockForm has removed the tab, a
    // second close report finds index -1 and is ignored. The page control is read at call time,
    // not captured.
    m_dockClosed = [this](QObject* watched) {
        auto* form = static_cast<QWidget*>(watched);
        if (m_pageControl && m_pageControl->indexOf(form) >= 0)
            CloseDockForm(form);
    };
}

QString TDM::DXRmb(const QString& amount)
{
    if (amount.trimmed().isEmpty())
        return QStringLiteral("零元整");
    bool ok = false;
    const money::Money value = money::Money::fromString(amount, &ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid amount").arg(amount).toStdString());
    return report::DXRmb(value);
}

void TDM::LoadReport(report::Report& r)
{
    const LoginState& ls = loginState();
    r.setVariable(QStringLiteral("单位名称"), ls.CompanyName);
    r.setVariable(QStringLiteral("单位地址"), ls.CompanyAddress);
    r.setVariable(QStringLiteral("邮政编码"), ls.CompanyPostalCode);
    r.setVariable(QStringLiteral("单位联系电话"), ls.CompanyTel);
    r.setVariable(QStringLiteral("传真号码"), ls.CompanyFax);
    r.setVariable(QStringLiteral("网址"), ls.CompanyNet);
}

void TDM::LoadTree(QTreeWidget* view, categorytree::CategoryTable table)
{
    view->clear();
    categorytree::LoadCategoryTree(QStringLiteral("0"), nullptr, categorytree::readRows(ADOConnection1(), table), view);
    if (view->topLevelItemCount() > 0)
        view->topLevelItem(0)->setExpanded(true);
}

// A matching name alone is not enough: the widget must be a window, hidden ones included, or a
// page of the page control. A child widget that happens to share the name is passed over and the
// search goes on.
bool TDM::FindForm(const QString& formName) const
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() != formName)
            continue;
        if (w->isWindow())
            return true;
        if (m_pageControl && m_pageControl->indexOf(w) >= 0)
            return true;
    }
    return false;
}

void TDM::TabClose(int index)
{
    if (!m_pageControl)
        return;
    if (index < 0)
        index = m_pageControl->currentIndex();
    if (index <= 0)
        return; // the home tab stays
    // Only asks the form to close, so its close event can still refuse. Taking the tab away is the
    // work of CloseDockForm.
    if (QWidget* form = m_pageControl->widget(index))
        form->close();
}

void TDM::CloseDockForm(QWidget* form)
{
    if (!m_pageControl || !form)
        return;
    const int index = m_pageControl->indexOf(form);
    if (index < 0)
        return;
    // Selects the left neighbour before the tab goes: closing tab 3 shows tab 2. By default
    // QTabWidget would move to the right neighbour when its current tab is removed.
    m_pageControl->setCurrentIndex(index > 0 ? index - 1 : -1);
    form->hide();
    m_pageControl->removeTab(index);
    // removeTab does not delete the page. Without a parent the form no longer belongs to the page
    // control, and nothing here destroys it.
    form->setParent(nullptr);
}
