#pragma once
// TDM, the data module: the one connection to the current account set, the registry
// connection, the start-up road and the docked-tab services.
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QTabWidget;
class QWidget;

class TDM : public QObject {
    Q_OBJECT
public:
    static inline const QString kConnection = QStringLiteral("ADOConnection1");
    static inline const QString kRegistry = QStringLiteral("ADObasicDB");

    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    QSqlDatabase ADOConnection1() const;
    QSqlDatabase ADObasicDB() const;

    // Start-up: second-copy probe, home files, registry, choice of the set, connection.
    // Every failure shows its message and ends the program.
    void DataModuleCreate();

    // Throw db::DbError with the driver's text.
    void openRegistry();
    void connectAccountSet(const QString& path);
    // Closes and reopens the connection on the same file.
    void reconnect();

    // Opens another account set: connects, runs its pending upgrade steps and reloads the
    // parameters of the set. Throws db::DbError when the file cannot be opened.
    void switchAccountSet(const QString& path, const QString& name);
    // Reads the Sys_Setup row of the open set into the login state.
    void loadParameters();

    // Operation log line with the current operator.
    void WriteLog(const QString& text);

    // Docked tabs of the main window.
    void setPageControl(QTabWidget* pageControl) { m_pageControl = pageControl; }
    QTabWidget* pageControl() const { return m_pageControl; }
    bool FindForm(const QString& formName) const;
    void TabClose(int index = -1);
    void CloseDockForm(QWidget* form);

protected:
    // Docked forms report their close here (see CloseDockForm).
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void accountSetSwitched();

private:
    QTabWidget* m_pageControl = nullptr;
};

// The one data module of the process.
TDM* DM();
