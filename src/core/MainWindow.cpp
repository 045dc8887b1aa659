#include "core/MainWindow.h"

#include "core/AccountSetForms.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("汽车配件与维修管理系统"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("AdvPageControl1"));
    m_pages->setTabsClosable(true);
    auto* home = new QWidget;
    home->setObjectName(QStringLiteral("AdvTabSheet1"));
    m_pages->addTab(home, QStringLiteral("功能导航窗口"));
    m_pages->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_pages->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    setCentralWidget(m_pages);

    RzStatusPane2 = new QLabel(this);
    RzStatusPane2->setObjectName(QStringLiteral("RzStatusPane2"));
    m_switchLabel = new QLabel(QStringLiteral("<a href=\"switch\">点击更换账套</a>"), this);
    m_switchLabel->setObjectName(QStringLiteral("RzURLLabel1"));
    statusBar()->addWidget(RzStatusPane2);
    statusBar()->addWidget(m_switchLabel);
    connect(m_switchLabel, &QLabel::linkActivated, this,
            [this] { accountsets::switchFromUi(accountsets::SwitchFrom::StatusBar, this); });

    IdUDPServer1 = new guard::UdpListener(this);
    resize(1024, 700);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    IdUDPServer1->listen(); // a port that cannot be bound is ignored
    m_dm = new TDM(this);
    m_dm->setPageControl(m_pages);
    connect(m_pages, &QTabWidget::tabCloseRequested, m_dm, [this](int index) { m_dm->TabClose(index); });
    connect(m_dm, &TDM::accountSetSwitched, this, &TForm1::showAccountName);
    m_dm->DataModuleCreate();
    showAccountName();
}

void TForm1::showAccountName()
{
    RzStatusPane2->setText(QStringLiteral("当前账套：") + loginState().AccountName);
}

QWidget* TForm1::openDocked(QWidget* form, const QString& caption)
{
    const int existing = [&] {
        for (int i = 1; i < m_pages->count(); ++i)
            if (m_pages->widget(i)->objectName() == form->objectName())
                return i;
        return -1;
    }();
    if (existing > 0) {
        delete form;
        m_pages->setCurrentIndex(existing);
        return m_pages->widget(existing);
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->installEventFilter(m_dm);
    const int index = m_pages->addTab(form, caption);
    m_pages->setCurrentIndex(index);
    return form;
}
