// The save flow over a body with neither counterpart nor money nor grid: every save builds its
// document once, and the check's refusal, the prompt's answers and kinds, the posting's question,
// a failed posting and a failed print each end where they should.
#include "core/DataModule.h"
#include "docservices/SavePrompt.h"
#include "docservices/entry/SaveFlow.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QRadioButton>
#include <QPushButton>
#include <QtTest>

using docentry::Prompt;
using docentry::Verdict;

namespace {

// What one table row plans for the body and its sheet. An empty refusal or question means that
// check raises no objection, so a default Script runs straight through to a posting and a print.
struct Script {
    QString refusal;   // of the first check
    QString question;  // of the posting's check
    bool failPost = false;
    bool failPrint = false;
};

// A sheet that does no work beyond writing each step to the body's log and failing where the
// script says so. The log's order is then the order in which the save flow called it.
class LoggedSheet : public docentry::Sheet {
public:
    LoggedSheet(QStringList& log, const Script& s) : m_log(log), m_script(s) {}
    Verdict check(bool posting) const override
    {
        // The two checks are logged under different names, so a row can show that the posting's
        // check runs after the prompt and that a draft never reaches it.
        m_log << (posting ? QStringLiteral("check post") : QStringLiteral("check"));
        Verdict v;
        if (!posting)
            v.refusal = m_script.refusal;
        else
            v.question = m_script.question;
        return v;
    }
    docentry::Amounts amounts() const override { return {}; }
    void saveDraft() const override { m_log << QStringLiteral("draft"); }
    QString post() const override
    {
        m_log << QStringLiteral("post");
        // "post" is logged before the throw, so the failed row ends in "post" with no notice,
        // print or next, and this text must turn up in the message box.
        if (m_script.failPost)
            throw db::DbError(QStringLiteral("磁盘已满"));
        return QStringLiteral("D-1");
    }

private:
    // A reference, because the const methods have to append to the body's own list. The sheet must
    // therefore not outlive the body that made it.
    QStringList& m_log;
    Script m_script;
};

// Stands in for an entry window: it is the parent widget, the maker of sheets and the recorder of
// what the flow asks of it. Sheet and body write to the same log, which puts their steps in one
// sequence.
class Body : public QWidget, public docentry::SaveBody {
public:
    QStringList log;
    int built = 0;
    Script script;
    Prompt kind = Prompt::DraftOrPost;

    QWidget* saveWidget() override { return this; }
    std::unique_ptr<docentry::Sheet> sheet() override
    {
        // Counted here because the log would not show a second sheet being built within one save.
        ++built;
        return std::make_unique<LoggedSheet>(log, script);
    }
    void refuse(const Verdict& v) override { log << QStringLiteral("refused ") + v.refusal; }
    Prompt prompt() const override { return kind; }
    // The prompt really runs its own event loop here, so save() blocks until the ModalWatch
    // handler closes the dialog.
    int runModal(QDialog& dialog) override { return dialog.exec(); }
    QString postedKind() const override { return QStringLiteral("ZZ"); }
    bool printAfterPost() const override { return true; }
    void printPosted(const QString& number) override
    {
        log << QStringLiteral("print ") + number;
        // Thrown after logging, so a failed print leaves the same log as a good one, including the
        // "next" that must still follow.
        if (script.failPrint)
            throw std::runtime_error("no printer");
    }
    void nextSheet() override { log << QStringLiteral("next"); }
};

} // namespace

class TestSaveFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void save_data();
    void save();
};

void TestSaveFlow::save_data()
{
    QTest::addColumn<int>("prompt");
    QTest::addColumn<QString>("answer"); // "draft", "post" or "cancel"; what the prompt offered is logged
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("failPost");
    QTest::addColumn<bool>("failPrint");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("message"); // the last message box, if any

    const int both = int(Prompt::DraftOrPost);
    // Shared by "posted" and "print failed": a document already posted moves on to the next sheet
    // whether or not it printed.
    const QStringList posted{"check", "prompt both", "check post", "post", "notice ZZ D-1", "print D-1", "next"};
    QTest::newRow("refused") << both << "" << "请选择仓库！" << "" << false << false << QStringList{"check", "refused 请选择仓库！"} << "";
    QTest::newRow("draft") << both << "draft" << "" << "" << false << false << QStringList{"check", "prompt both", "draft", "next"} << "";
    QTest::newRow("cancelled") << both << "cancel" << "" << "" << false << false << QStringList{"check", "prompt both"} << "";
    QTest::newRow("posted") << both << "post" << "" << "" << false << false << posted << "";
    // The log stops after the posting's check: answering No means no "post" and also no "next", so
    // the entered sheet stays.
    QTest::newRow("question answered No") << both << "post" << "" << "库存不足，是否继续？" << false << false
                                          << QStringList{"check", "prompt both", "check post"} << "库存不足，是否继续？";
    QTest::newRow("posting failed") << both << "post" << "" << "" << true << false
                                    << QStringList{"check", "prompt both", "check post", "post"} << "磁盘已满";
    QTest::newRow("print failed") << both << "post" << "" << "" << false << true << posted << "";
    QTest::newRow("posting only") << int(Prompt::PostOnly) << "post" << "" << "" << false << false
                                  << QStringList{"check", "prompt post", "check post", "post", "notice ZZ D-1", "print D-1", "next"}
                                  << "";
    QTest::newRow("no prompt") << int(Prompt::None) << "" << "" << "" << false << false
                               << QStringList{"check", "check post", "post", "notice ZZ D-1", "print D-1", "next"} << "";
}

void TestSaveFlow::save()
{
    QFETCH(int, prompt);
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    QFETCH(QString, question);
    QFETCH(bool, failPost);
    QFETCH(bool, failPrint);
    QFETCH(QStringList, log);
    QFETCH(QString, message);
    testing::OpenSet s;
    Body body;
    body.kind = Prompt(prompt);
    // Filled by position, in the order of Script's fields; swapping the two flags would still
    // compile.
    body.script = {refusal, question, failPost, failPrint};
    connect(s.dm(), &TDM::documentPosted, &body,
            [&body](const QString& kind, const QString& number) { body.log << QStringLiteral("notice ") + kind + u' ' + number; });
    // Every prompt that shows is logged with what it offered and answered (or cancelled).
    testing::ModalWatch watch([&body, answer](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        if (!hint) {
            // An unexpected dialog is closed at once, since its exec() would otherwise never
            // return.
            static_cast<QDialog*>(w)->reject();
            return;
        }
        // What the prompt offers is read from which radio buttons are enabled: both for
        // DraftOrPost, the second alone for PostOnly.
        const bool draft = hint->RadioButton1->isEnabled(), post = hint->RadioButton2->isEnabled();
        body.log << QStringLiteral("prompt ") + (draft && post ? QStringLiteral("both") : draft ? QStringLiteral("draft") : QStringLiteral("post"));
        // The "no prompt" and "refused" rows have an empty answer. Should a prompt show there
        // after all, its log entry fails the comparison and the reject ends the wait.
        if (answer == QLatin1String("cancel") || answer.isEmpty()) {
            hint->reject();
            return;
        }
        (answer == QLatin1String("draft") ? hint->RadioButton1 : hint->RadioButton2)->setChecked(true);
        hint->Button1->click();
    });
    // Queued before the save because the question is asked inside it; the row with a question is
    // the one that needs this No.
    s.messages.answerNext(QMessageBox::No);
    docentry::saveflow::save(body);
    QCOMPARE(body.log, log);
    // Holds for refused and cancelled saves too, and for a posting, which checks the same sheet
    // twice.
    QCOMPARE(body.built, 1);
    if (message.isEmpty())
        QCOMPARE(s.messages.last(), QString());
    else
        QVERIFY2(s.messages.last().contains(message), qPrintable(s.messages.last()));
}

QTEST_MAIN(TestSaveFlow)
#include "tst_save_flow.moc"
