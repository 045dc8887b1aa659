#pragma once
// TForm1, the main window: the page control whose closable tabs hold the docked forms, with
// the fixed home tab, and the status bar with the account set.
#include <QMainWindow>

class QLabel;
class QTabWidget;
class TDM;
namespace guard {
class UdpListener;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Creation steps after the window exists: UDP listener, data module, start-up road.
    void FormCreate();

    QTabWidget* AdvPageControl1() const { return m_pages; }
    // Opens a form as a docked closable tab, one instance per object name; returns the tab's form.
    QWidget* openDocked(QWidget* form, const QString& caption);
    void showAccountName();

private:
    QTabWidget* m_pages;
    QLabel* RzStatusPane2;
    QLabel* m_switchLabel;
    guard::UdpListener* IdUDPServer1;
    TDM* m_dm = nullptr;
};
