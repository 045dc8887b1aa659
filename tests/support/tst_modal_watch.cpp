// A test's modal windows are handed to its watches without polling, whatever the machine's load:
// once the window is drawn and the read it begins then has ended, first watch first, and never a
// progress box that shows meanwhile.
#include "platform/Db.h"
#include "platform/grid/BackgroundRead.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include <utility>

namespace {

// Reads once it is drawn, as the report windows do. The readers are held until the read waits,
// so the read always outlasts the reader's short wait and events are handled meanwhile.
class ReadsOnceDrawn : public QDialog {
public:
    explicit ReadsOnceDrawn(const QSqlDatabase& db) : m_db(db) { resize(240, 120); }
    int rows = -1;

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QDialog::event(e);
        if (e->type() == QEvent::Paint && !std::exchange(m_asked, true))
            QMetaObject::invokeMethod(this, &ReadsOnceDrawn::read, Qt::QueuedConnection);
        return handled;
    }

private:
    void read()
    {
        grid::ReadScope::holdReaders(true);
        QTimer::singleShot(0, this, [] { grid::ReadScope::holdReaders(false); }); // runs inside the wait
        grid::ReadScope scope;
        rows = grid::readAway<int>(m_db, [](const QSqlDatabase& reader) {
            return db::scalar(reader, QStringLiteral("select count(*) from sqlite_schema")).toInt();
        });
    }

    QSqlDatabase m_db;
    bool m_asked = false;
};

} // namespace

class TestModalWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actsOnceTheOpeningReadEnded();
    void firstWatchFirstAndNoProgressBox();
};

void TestModalWatch::actsOnceTheOpeningReadEnded()
{
    testing::OpenSet set;
    const int tables = db::scalar(set.db(), QStringLiteral("select count(*) from sqlite_schema")).toInt();
    QVERIFY(tables > 0);
    ReadsOnceDrawn d(set.db());
    int seen = -2;
    bool active = false;
    testing::onNextModal([&](QWidget* w) {
        seen = d.rows;
        active = w->isActiveWindow();
        static_cast<QDialog*>(w)->accept();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(seen, tables);
    QVERIFY(active);
}

void TestModalWatch::firstWatchFirstAndNoProgressBox()
{
    testing::TestHome home;
    QStringList order;
    testing::onNextModal([&](QWidget* w) {
        order << QStringLiteral("first:") + w->objectName();
        static_cast<QDialog*>(w)->reject();
    });
    testing::onNextModal([&](QWidget* w) {
        order << QStringLiteral("second:") + w->objectName();
        static_cast<QDialog*>(w)->reject();
    });
    testing::ModalWatch others([&](QWidget* w) {
        order << QStringLiteral("other:") + w->objectName();
        w->close();
    }, testing::ModalWatch::Every);
    // A progress box that shows because a step takes long goes to no dialog's watch.
    QProgressDialog box;
    box.setObjectName(QStringLiteral("Progress"));
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    for (const char* name : {"One", "Two"}) {
        QDialog d;
        d.setObjectName(QLatin1String(name));
        d.exec();
    }
    box.hide();
    QCOMPARE(order, (QStringList{"first:One", "second:Two"}));
}

QTEST_MAIN(TestModalWatch)
#include "tst_modal_watch.moc"
