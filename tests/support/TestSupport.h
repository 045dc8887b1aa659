#pragma once
// A fresh application home per test, recorded message boxes, and an account set opened from the
// real template.
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

class QUdpSocket;
class TDM;

namespace testing {

// Records every message box; answers from a queue (default: the box's default button).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    void answerNext(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    const QList<msg::Request>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    QList<msg::Request> m_shown;
    std::deque<QMessageBox::StandardButton> m_answers;
    msg::Answerer m_previous;
};

// Records every file dialog the program asks for; answers from a queue (default: cancelled).
class FileAnswers {
public:
    FileAnswers();
    ~FileAnswers();
    FileAnswers(const FileAnswers&) = delete;
    FileAnswers& operator=(const FileAnswers&) = delete;
    void answerNext(const QString& path) { m_answers.push_back(path); }
    const QList<files::Request>& asked() const { return m_asked; }
    void clear() { m_asked.clear(); }

private:
    QList<files::Request> m_asked;
    std::deque<QString> m_answers;
    files::Chooser m_previous;
};

// A temporary home (DREVOLA_HOME) with its own lock folder and its own guard port
// (DREVOLA_GUARD_PORT, held by a silent socket so no copy of the program, and no other test,
// answers or listens there); restores the environment after.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path(const QString& relative = {}) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldPort;
    std::unique_ptr<QUdpSocket> m_guard;
};

// A loopback UDP port that was free a moment ago, for a program started by a test.
quint16 freeUdpPort();

// Every row sql gives, its values joined by '|', in the order read.
QStringList rowTexts(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});

// The texts of the statements work runs on db, each once, in the order first run; with
// outsideTransaction, only those run outside a transaction (BEGIN itself aside).
QStringList statementsRun(const QSqlDatabase& db, const std::function<void()>& work, bool outsideTransaction = false);

// A home with registry, template and default set, and a data module connected to the set.
// program::end() throws program::Ended while it lives. The set starts without the template's
// first-day rows (payment method, warehouse, units, nodes, walk-in customer, employee), as the
// fixtures that build their own world expect, unless they are asked for.
enum class FirstDayRows { Removed, Kept };
class OpenSet {
public:
    explicit OpenSet(FirstDayRows firstDay = FirstDayRows::Removed);
    ~OpenSet();
    TestHome home;
    MessageRecorder messages;
    FileAnswers files;
    TDM* dm() const { return m_dm.get(); }
    QSqlDatabase db() const;
    QSqlDatabase registry() const;

private:
    std::unique_ptr<TDM> m_dm;
};

// Installs a program-end hook that throws program::Ended for the scope's life.
class CatchProgramEnd {
public:
    CatchProgramEnd();
    ~CatchProgramEnd();
};

// Modal windows, answered without polling: a watch is handed the next modal window shown after
// it began (the first watch waiting, first), from inside that window's own event loop and once
// the waits begun since it showed (a read, a gateway call) are over, whatever the machine's load.
// Progress and busy boxes show only when a step takes long: they go to busy-box watches alone.
// A watch ends with the newest TestHome alive when it began.

// Runs action on the next modal window that opens, however long it takes to open.
void onNextModal(std::function<void(QWidget*)> action);
// The same for the next progress or busy box.
void onNextBusyBox(std::function<void(QWidget*)> action);

struct Watch;

// The same for the watch's lifetime: the next modal window, or every one while it lives.
class ModalWatch {
public:
    enum Times { Once, Every };
    explicit ModalWatch(std::function<void(QWidget*)> action, Times times = Once);
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    std::shared_ptr<Watch> m_watch;
};

} // namespace testing
