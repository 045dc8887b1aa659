// The SMS password dialog against the simulator over HTTP, and the two phone-number imports.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/SmsDialogs.h"
#include "platform/Db.h"
#include "platform/sms/HttpSmsGateway.h"
#include "support/SmsSimulator.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QtTest>
#include <xlsxwriter.h>

using testing::SmsSimulator;

namespace {

// The bytes go in unchanged, so each test decides the encoding, the line breaks and any NUL
// itself. A failed open still returns the path and shows up at the caller's loadFile() check.
QString writeFile(const testing::TestHome& home, const QString& name, const QByteArray& bytes)
{
    const QString path = home.path(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// The operator types a column number over the box and presses Enter.
void chooseColumn(TF_SMS_Excel& dlg, const QString& column)
{
    // Typed digits would otherwise join what the box already holds: a 2 typed after the initial 1
    // would ask for column 12.
    dlg.AdvEdit1->selectAll();
    QTest::keyClicks(dlg.AdvEdit1, column);
    QTest::keyClick(dlg.AdvEdit1, Qt::Key_Return);
}

// The SMS_SYS row as text, every column but the password.
QString rowWithoutPassword(const QSqlDatabase& db)
{
    // The 13 columns named here go with the bound of 13 in the loop below; a column added to one
    // must be added to the other. SMS_Pass is left out because a password change is meant to alter
    // it and nothing else.
    QSqlQuery q = db::exec(db, QStringLiteral("select SMS_Name,Net,Auto_dl,hysr,hysr_nr,hyjf,hyjf_nr,hyxf,hyxf_nr,dhjf,dhjf_nr,khxf,khxf_nr from SMS_SYS"));
    QStringList out;
    while (q.next())
        for (int i = 0; i < 13; ++i)
            out << q.value(i).toString();
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestSmsDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this after each test function, a failed one included, so the gateway set by
    // passwordChange() does not stay current for the tests after it.
    void cleanup() { sms::setGateway(nullptr); }

    // The steps build on each other: refused entries first, while the simulator has seen no
    // request, then a change without a login, one without an answer, and last the one that
    // succeeds. The old password has to survive all but the last.
    void passwordChange()
    {
        testing::OpenSet s;
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("old"), 100);
        sms::HttpSmsGateway::Options o;
        // The step with the silent simulator has to wait for this timeout, so it is kept short.
        o.timeoutMs = 1500;
        auto gw = std::make_shared<sms::HttpSmsGateway>(o);
        // The dialog works through the current gateway, while gw keeps a handle on the same object
        // so that the test can log it in later.
        sms::setGateway(gw);
        // The other columns get values of their own, so that a password change that rewrote the
        // whole row would show in the comparison with the text taken next.
        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Name='shop',SMS_Pass='old',Net=1,Auto_dl=1,hyxf=1,hyxf_nr='修好了'"));
        const QString row = rowWithoutPassword(s.db());
        // No login sequence runs in this test, so the password in memory is set by hand to match
        // the row and the simulator's account.
        loginState().SmsPassword = QStringLiteral("old");

        // The first three fields are typed into Edit3, Edit4 and Edit5; focus is the object name
        // of the box the operator must be returned to.
        struct Entry {
            QString oldPass, newPass, again, message, focus;
        };
        // The rows pin the order of the checks. A blank new password is named as such only when
        // the repeat is blank too; an empty one repeated as "b" is reported as a mismatch, so the
        // comparison comes first. "olD" against "old" shows that case counts.
        const QList<Entry> refusals{
            {QStringLiteral("  "), QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("原始密码不能为空！"), QStringLiteral("Edit3")},
            {QStringLiteral("old"), QStringLiteral(" "), QString(), QStringLiteral("新密码不能为空，请重新输入！"), QStringLiteral("Edit4")},
            {QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("两次输入的密码不相同，请重新输入！"), QStringLiteral("Edit4")},
            {QStringLiteral("old"), QString(), QStringLiteral("b"), QStringLiteral("两次输入的密码不相同，请重新输入！"), QStringLiteral("Edit4")},
            {QStringLiteral("olD"), QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("原始密码不能正确，请重新输入！"), QStringLiteral("Edit3")},
        };
        for (const Entry& e : refusals) {
            TF_SMS_Pass dlg;
            dlg.show();
            // QApplication::focusWidget() is null while none of the application's windows is
            // active, and the focus check below dereferences it.
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            dlg.Edit3->setText(e.oldPass);
            dlg.Edit4->setText(e.newPass);
            dlg.Edit5->setText(e.again);
            s.messages.clear();
            dlg.Button5->click();
            QCOMPARE(s.messages.texts(), QStringList{e.message});
            QVERIFY(dlg.isVisible());
            QCOMPARE(QApplication::focusWidget()->objectName(), e.focus);
        }
        // The gateway has not logged in yet either, so the count is exactly zero: every refusal
        // above was decided in the dialog.
        QCOMPARE(sim.requests(), 0);

        // A change the entry allows: the messages it shows; the dialog closes after each.
        const auto change = [&](const QString& newPass, const QString& again) {
            TF_SMS_Pass dlg;
            // The spaces must be trimmed before the comparison with "old", or none of these
            // changes would get as far as the gateway.
            dlg.Edit3->setText(QStringLiteral(" old "));
            dlg.Edit4->setText(newPass);
            dlg.Edit5->setText(again);
            s.messages.clear();
            dlg.Button5->click();
            // On failure QCOMPARE executes a plain return, which does not compile in a lambda that
            // returns a list. The inner lambda returns nothing and takes that return; the failure
            // is recorded and the messages are still handed back.
            [&] { QCOMPARE(dlg.result(), int(QDialog::Accepted)); }();
            return s.messages.texts();
        };
        // Not logged in: the gateway says so and the row stays.
        QCOMPARE(change(QStringLiteral("新1"), QStringLiteral("新1 ")), QStringList{QStringLiteral("用户还未登录，请先登录！")});
        QCOMPARE(smsPass(s.db()), QStringLiteral("old"));
        // The login belongs to the gateway object, so made here through gw it also holds for the
        // dialog's next calls.
        QCOMPARE(gw->SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("old")), sms::kOk);
        // The gateway stops answering.
        sim.setSilent(true);
        QCOMPARE(change(QStringLiteral("新1"), QStringLiteral("新1")), QStringList{QStringLiteral("出现异常！请查询网络！")});
        QCOMPARE(smsPass(s.db()), QStringLiteral("old"));
        sim.setSilent(false);
        // No new SkInit is needed after the silence: the login made before it still counts. The
        // new password is typed with spaces around it, yet the simulator must end up with the bare
        // text.
        QCOMPARE(change(QStringLiteral(" 新1 "), QStringLiteral("新1")),
                 QStringList{QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！")});
        QCOMPARE(sim.password(QStringLiteral("shop")), QStringLiteral("新1"));
        // Sealing uses a fresh nonce, so the stored text cannot be compared with a fixed value. It
        // must not contain the password and must open to it.
        const QString stored = smsPass(s.db());
        QVERIFY(!stored.contains(QStringLiteral("新1")));
        QCOMPARE(TDM::openSmsPassword(stored), QStringLiteral("新1"));
        QCOMPARE(rowWithoutPassword(s.db()), row);
        // The copy in memory has to follow at once, as no login sequence runs to read the row
        // again.
        QCOMPARE(loginState().SmsPassword, QStringLiteral("新1"));
    }

    void phoneFileText()
    {
        // The full-width comma and the name are what make the encodings differ; digits alone would
        // have the same bytes in UTF-8 and GBK.
        const QString text = QStringLiteral("13800000001，张三\n13800000002");
        QCOMPARE(customers::phoneFileText(text.toUtf8()), text);
        QCOMPARE(customers::phoneFileText("\xEF\xBB\xBF" + text.toUtf8()), text);
        QStringEncoder gbk("GBK");
        const QByteArray gbkBytes = gbk.encode(text);
        // Guards the next check: with equal bytes it would pass without any GBK decoding.
        QVERIFY(gbkBytes != text.toUtf8());
        QCOMPARE(customers::phoneFileText(gbkBytes), text);
        QCOMPARE(customers::phoneFileText(QByteArray()), QString());

        QCOMPARE(customers::phoneLineCount(QString()), 0);
        QCOMPARE(customers::phoneLineCount(QStringLiteral("1")), 1);
        // A final line break ends the last line and does not start another, so this is 2, whereas
        // the empty line in the middle of the next text is counted and gives 3.
        QCOMPARE(customers::phoneLineCount(QStringLiteral("1\r\n2\r\n")), 2);
        QCOMPARE(customers::phoneLineCount(QStringLiteral("1\n\n2")), 3);
    }

    void textImport()
    {
        testing::TestHome home;
        testing::MessageRecorder messages;
        QStringEncoder gbk("GBK");
        const QString path = writeFile(home, QStringLiteral("号码.txt"), gbk.encode(QStringLiteral(" 13800000001,13800000002;13800000003 \r\n")));
        TF_SMS_Txt dlg;
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有0个电话"));
        QVERIFY(dlg.loadFile(path));
        // Loading alone splits and trims nothing: the outer spaces stay, and the CR LF becomes the
        // single line break of the memo.
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral(" 13800000001,13800000002;13800000003 \n"));
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有1个电话"));
        dlg.RadioButton2->click();
        // The split at the comma leaves the semicolon alone and gives two lines. Outer spaces and
        // the final line break go at this step.
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001\n13800000002;13800000003"));
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有2个电话"));
        // Each choice starts again from the file.
        dlg.RadioButton3->click();
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001,13800000002\n13800000003"));
        dlg.RadioButton1->click();
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001,13800000002;13800000003"));
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有1个电话"));

        dlg.show();
        // The separator is taken over when Edit1 loses the focus, and focus moves between widgets
        // only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.RadioButton5->click();
        QCOMPARE(QApplication::focusWidget(), dlg.Edit1);
        dlg.Edit1->setText(QStringLiteral("0000"));
        dlg.Memo1->setFocus();
        // The separator may be any text, even digits: 13800000001 is cut at its first 0000 into
        // 138 and 0001, and the comma and semicolon stay.
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("138\n0001,138\n0002;138\n0003"));
        dlg.Edit1->setFocus();
        dlg.Edit1->clear();
        dlg.Memo1->setFocus();
        // An empty separator splits nothing, so the text is whole again.
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001,13800000002;13800000003"));

        dlg.Button1->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.loadFile(home.path(QStringLiteral("missing.txt"))));
        // The recorder has run since the start, so one message in all means that the steps before
        // the missing file showed none.
        QCOMPARE(messages.shown().size(), 1);
    }

    void excelImport()
    {
        testing::TestHome home;
        testing::MessageRecorder messages;
        const QString path = home.path(QStringLiteral("numbers.xlsx"));
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "号码");
        // A numeric cell must come out as its plain digits, without a decimal part or an exponent.
        worksheet_write_number(ws, 0, 0, 13800000001.0, nullptr);
        worksheet_write_string(ws, 1, 0, " 13800000002 ", nullptr);
        worksheet_write_string(ws, 2, 0, "13800000003", nullptr);
        // Index 3 is left empty, and reading stops at the first empty cell, so this number must
        // not appear in the memo.
        worksheet_write_string(ws, 4, 0, "13800000005", nullptr);
        worksheet_write_string(ws, 1, 1, "13900000002", nullptr); // column 2 starts empty
        // libxlsxwriter writes the file only on closing, so this has to come before loadFile().
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        TF_SMS_Excel dlg;
        QCOMPARE(dlg.AdvEdit1->text(), QStringLiteral("1"));
        chooseColumn(dlg, QStringLiteral("2")); // no workbook yet: nothing
        QCOMPARE(dlg.Memo1->toPlainText(), QString());
        // loadFile() reads the column standing in the box, so the 2 tried above has to be put back
        // to 1.
        chooseColumn(dlg, QStringLiteral("1"));
        QVERIFY(dlg.loadFile(path));
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001\n13800000002\n13800000003"));
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有3个电话"));
        chooseColumn(dlg, QStringLiteral("2"));
        QCOMPARE(dlg.Memo1->toPlainText(), QString());
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有0个电话"));
        chooseColumn(dlg, QStringLiteral("0")); // nothing happens
        QCOMPARE(dlg.Memo1->toPlainText(), QString());
        chooseColumn(dlg, QStringLiteral("1"));
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有3个电话"));
        QVERIFY(messages.shown().isEmpty());

        const QString junk = home.path(QStringLiteral("junk.xlsx"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        QVERIFY(!dlg.loadFile(junk));
        QCOMPARE(messages.shown().size(), 1);
        // Only the fixed start is compared; the error detail after the colon is left open.
        QVERIFY(messages.last().startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
        QCOMPARE(messages.shown().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(messages.shown().first().icon, QMessageBox::Critical);
    }

    // The column is read once the operator has chosen it (Enter), not at each digit typed: a
    // column passed on the way (2 on the way to 23) is not read, nor refused.
    void excelColumnReadWhenChosen()
    {
        testing::TestHome home;
        testing::MessageRecorder messages;
        const QString path = home.path(QStringLiteral("columns.xlsx"));
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "号码");
        worksheet_write_string(ws, 0, 0, "13800000001", nullptr);
        worksheet_write_formula(ws, 0, 1, "=13800000000+2", nullptr); // no result: refused when read
        // libxlsxwriter counts columns from 0 and the operator from 1: index 22 is column 23, and
        // the formula at index 1 is column 2.
        worksheet_write_string(ws, 0, 22, "13800000023", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        TF_SMS_Excel dlg;
        QVERIFY(dlg.loadFile(path));
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001"));
        // chooseColumn() would press Enter as well; typing and Enter are kept apart here to look
        // at the memo in between.
        dlg.AdvEdit1->selectAll();
        QTest::keyClicks(dlg.AdvEdit1, QStringLiteral("23"));
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001"));
        QTest::keyClick(dlg.AdvEdit1, Qt::Key_Return);
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000023"));
        QVERIFY(messages.shown().isEmpty());
    }

    // A formula cell without a result is no number, nor is a cell holding a control character
    // (a NUL kept by xlwt, odfpy's U+FFFD in its place): its row is refused, told once, and the
    // reading goes on to the first empty cell. The .xls and .ods were written by xlwt and
    // odfpy (tests/imports/data/make_fixtures.py), the .xlsx here by libxlsxwriter (a workbook
    // calculated on opening): none of them calculates.
    void excelImportRefusesRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // Rows are named as the operator counts them, from 1: the second row is index 1 in the
        // workbook written below.
        const QString formula = QStringLiteral("第2行是没有计算结果的公式，未导入；请在电子表格程序中重新计算并保存后再导入");
        const QString control = QStringLiteral("第2行的号码含有控制字符或无法识别的字符，未导入");
        QTest::newRow("xls") << QFINDTESTDATA("../imports/data/phones.xls") << formula;
        // The empty name tells the test to write the workbook itself.
        QTest::newRow("ods") << QFINDTESTDATA("../imports/data/phones.ods") << formula;
        QTest::newRow("xlsx") << QString() << formula;
        QTest::newRow("xls, NUL") << QFINDTESTDATA("../imports/data/phones_control.xls") << control;
        QTest::newRow("ods, U+FFFD") << QFINDTESTDATA("../imports/data/phones_control.ods") << control;
    }

    void excelImportRefusesRows()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        testing::TestHome home;
        testing::MessageRecorder messages;
        if (file.isEmpty()) {
            file = home.path(QStringLiteral("phones.xlsx"));
            lxw_workbook* wb = workbook_new(file.toUtf8().constData());
            lxw_worksheet* ws = workbook_add_worksheet(wb, "号码");
            worksheet_write_number(ws, 0, 0, 13800000001.0, nullptr);
            worksheet_write_formula(ws, 1, 0, "=13800000000+2", nullptr);
            worksheet_write_string(ws, 2, 0, "13800000003", nullptr);
            worksheet_write_number(ws, 4, 0, 13800000005.0, nullptr);
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        }
        TF_SMS_Excel dlg;
        QVERIFY(dlg.loadFile(file));
        // The refused second row leaves no blank line and does not end the reading, as an empty
        // cell would.
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001\n13800000003"));
        QCOMPARE(dlg.Label12->text(), QStringLiteral("共有2个电话"));
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.shown().first().caption, QStringLiteral("系统信息"));
    }

    // A line of a text file holding a control character other than its line break is refused.
    void textImportRefusesControlCharacters()
    {
        testing::TestHome home;
        testing::MessageRecorder messages;
        // The length is given because a pointer alone would end at the NUL: 13 + 15 + 13 = 41
        // bytes. The space after \0 keeps the zeros that follow out of the octal escape.
        const QString path = writeFile(home, QStringLiteral("号码.txt"), QByteArray("13800000001\r\n1380000\0 0004\r\n13800000003\r\n", 41));
        TF_SMS_Txt dlg;
        QVERIFY(dlg.loadFile(path));
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001\n13800000003\n"));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("第2行的号码含有控制字符或无法识别的字符，未导入")});
        dlg.RadioButton4->click(); // the separators start from what was kept
        QCOMPARE(dlg.Memo1->toPlainText(), QStringLiteral("13800000001\n13800000003"));
    }

    void refusedRowsNamed()
    {
        QCOMPARE(customers::refusedPhoneRowsText({}), QString());
        QCOMPARE(customers::refusedPhoneRowsText({3, 7}),
                 QStringLiteral("第3、7行是没有计算结果的公式，未导入；请在电子表格程序中重新计算并保存后再导入"));
        QList<int> many;
        // Up to 20 rows are named one by one. With 25 the text lists 1 to 20 and then gives the
        // total.
        for (int r = 1; r <= 25; ++r)
            many << r;
        QVERIFY(customers::refusedPhoneRowsText(many).startsWith(QStringLiteral("第1、2、3、4、5、6、7、8、9、10、11、12、13、14、15、16、17、18、19、20等25行是")));
    }

    void excelImportWithoutReader()
    {
        testing::MessageRecorder messages;
        excel::Workbook::setReaderProgram(QStringLiteral("/nonexistent/drevola-xlsread"));
        // The reader is looked for in the constructor, so the missing program has to be set before
        // this line, and the message is there before exec().
        TF_SMS_Excel dlg;
        // The setting is static and would reach later dialogs. This one has already noted that
        // there is no reader.
        excel::Workbook::setReaderProgram(QString());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("您没有安装Excell,不能进行导入操作")});
        // exec() has to return by itself, since nobody is there to close the dialog.
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    }

private:
    // Gives the column as stored, without opening it, so that a test can tell a sealed password
    // from a plain one.
    static QString smsPass(const QSqlDatabase& db) { return db::scalar(db, QStringLiteral("select SMS_Pass from SMS_SYS")).toString(); }
};

QTEST_MAIN(TestSmsDialogs)
#include "tst_sms_dialogs.moc"
