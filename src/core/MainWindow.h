#pragma once
// TForm1, the main window: menus, toolbar, the home tab with its side panel and function frames,
// the docked tabs, the status bar, the timers, the function keys and the exit question.
#include "core/Functions.h"

#include <QMainWindow>
#include <QSet>
#include <functional>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TDM;
class TF_Often;
class TF_Setup;
namespace guard {
class UdpListener;
}
namespace login {
struct Targets;
}

class TForm1 : public QMainWindow, public functions::DockHost {
    Q_OBJECT
public:
    // AfterLoginShows leaves the page control, the toolbar, the home tab, the menus, the status
    // bar and the hidden category trees to be built once the login dialog is on screen, so that
    // the program's first window appears sooner.
    enum class Build { Now, AfterLoginShows };
    explicit TForm1(QWidget* parent = nullptr, Build build = Build::Now);
    ~TForm1() override;

    // Start-up: UDP listener, data module, login, parameters, company data, backup timer.
    // Ends the program where the start-up road says so.
    void FormCreate();
    // After the window is shown: purchasing frame in front, reminder and greeting timers.
    void FormShow();

    QTabWidget* AdvPageControl1() const { return m_pages; }
    QTreeWidget* RzTreeView1() const { return m_partClassTree; }
    QTreeWidget* RzTreeView2() const { return m_customerTypeTree; }
    TF_Often* F_Often1() const { return m_often; }
    TF_Setup* F_Setup1() const { return m_setup; }
    QStackedWidget* frames() const { return m_frames; }
    QWidget* frame(const QString& objectName) const;

    QWidget* dock(const QString& objectName, const QString& caption, const std::function<QWidget*()>& create) override;

    // Re-login (F7); ends the program when the dialog is left without a login.
    void relogin();
    void showStatus();
    // "访问网站": the product's web page (SysSetup.ini, [Form1] WebAddress) in the browser; says so
    // when no address is set or nothing here can show it.
    void visitWebsite();

    // Hooks the later parts fill: the exit backup, the SMS login, the greeting.
    std::function<void()> exitBackup;
    std::function<void()> startSmsLogin;
    std::function<void(QWidget*)> holidayGreeting;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Widgets wake Qt's accessibility bridge, which joins the session bus and waits for it: with
    // AfterLoginShows the main window makes none before the login window.
    void buildWindow();
    void buildPages();
    void attachPages(); // the data module's docked tabs live in the page control
    // The hidden category trees (RzTreeView1, RzTreeView2), made on the first call.
    void makeTrees();
    login::Targets loginTargets();
    void buildMenus();
    void buildToolbar();
    void buildHomeTab();
    void buildStatusBar();
    // The tooltip: the caption, the key hint and the note on what the button does.
    QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, const QString& note = {});
    void bringFrame(QWidget* frame);
    // Puts the focus into a docked window brought to the front: where it was before (before),
    // else its first input.
    void focusDocked(QWidget* form, QWidget* before);

    QTabWidget* m_pages = nullptr;
    QSet<QString> m_opening; // windows being made by dock()
    QStackedWidget* m_frames;
    QList<QToolButton*> m_sideButtons;
    TF_Often* m_often;
    TF_Setup* m_setup;
    QTreeWidget* m_partClassTree = nullptr;
    QTreeWidget* m_customerTypeTree = nullptr;
    QLabel* RzClockStatus1 = nullptr;
    QLabel* RzStatusPane1 = nullptr;
    QLabel* RzStatusPane2 = nullptr;
    QLabel* RzStatusPane3 = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer2;
    QTimer* Timer_jrtx;
    guard::UdpListener* IdUDPServer1;
    TDM* m_dm = nullptr;
    bool m_closing = false;
    bool m_built = false;
    bool m_forwardingKey = false;
};

TForm1* Form1();

// The function a menu item or toolbar button opens, kept on it as two properties.
inline constexpr const char* kFunctionFrame = "functionFrame";
inline constexpr const char* kFunctionSender = "functionSender";
void markFunction(QObject* opener, const QString& frame, const QString& sender);
