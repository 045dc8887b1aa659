// Closing a docked entry form, over every entry form: Esc and the tab's close button with
// unsaved lines ask first, with the tab still in place; "否" keeps the form, its tab and its
// lines; "是" closes it; without lines it closes without asking.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "support/FormTests.h"
#include "support/GoodsEntryForms.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

using Kind = testing::GoodsForm;
enum class Way { Esc, TabButton };

} // namespace

class TestEntryClose : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeAsksFirst_data();
    void closeAsksFirst();
};

void TestEntryClose::closeAsksFirst_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("way");
    const struct {
        const char* name;
        Kind kind;
        const char* question;
    } forms[] = {
        {"receipt", Kind::Receipt, "有配件正在入库是否确认要退出?"},
        {"purchase return", Kind::PurchaseReturn, "有配件正在退货是否确认要退出?"},
        {"sale", Kind::Sale, "有配件正在销售是否确认要退出?"},
        {"sales return", Kind::SaleReturn, "有配件正在退货是否确认要退出?"},
    };
    for (const auto& f : forms) {
        QTest::addRow("%s, Esc", f.name) << int(f.kind) << QString::fromUtf8(f.question) << int(Way::Esc);
        QTest::addRow("%s, tab button", f.name) << int(f.kind) << QString::fromUtf8(f.question) << int(Way::TabButton);
    }
}

void TestEntryClose::closeAsksFirst()
{
    QFETCH(int, kind);
    QFETCH(QString, question);
    QFETCH(int, way);
    testing::OpenSet s;
    testing::asAdmin();
    loginState().UserWarehouses = {QStringLiteral("总库")};
    db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套')"));
    QTabWidget pages;
    pages.setTabsClosable(true);
    pages.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    s.dm()->setPageControl(&pages);
    QObject::connect(&pages, &QTabWidget::tabCloseRequested, s.dm(), [&s](int index) { s.dm()->TabClose(index); });
    // Docked as the main window docks a form.
    const auto dock = [&pages, &s](QWidget* form) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->installEventFilter(s.dm());
        pages.setCurrentIndex(pages.addTab(form, form->windowTitle()));
    };

    // The docked form is asked to close the way the operator does it.
    const auto requestClose = [&pages, way](QWidget* form) {
        if (Way(way) == Way::Esc) {
            QTest::keyClick(form, Qt::Key_Escape);
        } else {
            auto* button = qobject_cast<QAbstractButton*>(pages.tabBar()->tabButton(pages.indexOf(form), QTabBar::RightSide));
            QVERIFY(button);
            button->click();
        }
    };
    // The answer given, and where the form stood when it was asked.
    QList<int> askedAt; // the form's tab index at each question
    QStringList asked;
    QPointer<docentry::EntryForm> form = testing::makeGoodsForm(Kind(kind));
    QMessageBox::StandardButton answer = QMessageBox::No;
    const msg::Answerer recorder = msg::setAnswerer([&](const msg::Request& r) {
        askedAt << pages.indexOf(form);
        asked << r.text;
        return answer;
    });
    const auto restore = qScopeGuard([&recorder] { msg::setAnswerer(recorder); });

    dock(form);
    QVERIFY(form->unsavedQuestion().isEmpty()); // what the program's exit asks of it
    testing::addGoodsLine(form, 20);
    testing::addGoodsLine(form, 20);
    QCOMPARE(form->lineCount(), 2);
    QCOMPARE(form->unsavedQuestion(), question);

    // No: the form, its tab and its lines stay.
    requestClose(form);
    QCOMPARE(askedAt, QList<int>{1});
    QCOMPARE(asked, QStringList{question});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.currentWidget(), static_cast<QWidget*>(form.data()));
    QCOMPARE(form->lineCount(), 2);
    QVERIFY(s.dm()->FindForm(form->objectName()));

    // Yes: asked with the tab still there, then the form goes.
    answer = QMessageBox::Yes;
    const QString number = form->AdvEdit6->text();
    requestClose(form);
    QCOMPARE(askedAt, (QList<int>{1, 1}));
    QCOMPARE(pages.count(), 1);
    QTRY_VERIFY(form.isNull());
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from T_Table where id=:v0"), {number}).toInt(), 0);

    // Without lines: closed without a question.
    form = testing::makeGoodsForm(Kind(kind));
    dock(form);
    requestClose(form);
    QCOMPARE(askedAt.size(), 2);
    QCOMPARE(pages.count(), 1);
    QTRY_VERIFY(form.isNull());
}

QTEST_MAIN(TestEntryClose)
#include "tst_entry_close.moc"
