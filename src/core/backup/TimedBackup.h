#pragma once
// The timed backup the main window owns ("Timer1"): started once when the window is created
// from SysSetup.ini section F_Bf (CheckBox1 on, AdvEdit3 hours); every interval it writes a
// backup into the folder AdvEdit2 read at that moment and, when CheckBox3 is set, mails it to
// AdvEdit8. Failures never pass silently: each writes a UseLog line. Nothing is shown.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

class TimedBackup : public QObject {
    Q_OBJECT
public:
    // Timer1 never waits longer than this in one go; longer intervals are counted in steps,
    // so no interval overflows the timer.
    static constexpr qint64 kMaxStepMs = 3600 * 1000;
    // A backup due while the connection is inside a transaction waits this long and tries again.
    static constexpr int kRetryMs = 60 * 1000;

    explicit TimedBackup(QObject* parent = nullptr);

    // Reads CheckBox1 and AdvEdit3; off, or 0 hours (or fewer), leaves the timer stopped.
    void start();
    // The same with an interval in milliseconds (0 or less: stopped).
    void startInterval(qint64 ms);
    void stop();

    bool isActive() const;
    qint64 intervalMs() const { return m_interval; }
    QTimer* timer() const { return Timer1; }

public Q_SLOTS:
    // One timed backup, as at the end of an interval.
    void Timer1Timer();

Q_SIGNALS:
    // After each timed backup: the file written, or ok false.
    void backupFinished(bool ok, const QString& file);
    // After the mail of a timed backup was sent or failed (the log line is already written).
    void mailFinished(bool ok, const QString& error);

private:
    void tick();
    void schedule();
    void log(const QString& text);

    QTimer* Timer1;
    QElapsedTimer m_clock;
    qint64 m_interval = 0;
};
