// What the SMS window keeps and checks, on a real account set: the one SMS_SYS row, the log and
// its ranges, the customers offered for a mass send, the number and text checks, and the
// repair-finished text built from its template.
#include "customers/SmsService.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace customers;
using money::Money;

// Runs the SMS functions on small inputs and compares the results with literals. Slots that need a
// database each open their own OpenSet and add the rows they then query. The query builders return
// SQL with its arguments, which a slot runs through db::exec and reduces to a list of keys. The
// other slots pass plain values and fixed dates, so no result depends on the clock. Qt Test calls
// logRanges once for each row of logRanges_data, pairing them by the _data suffix.
class TstSmsServices : public QObject {
    Q_OBJECT
private slots:
    void templatesWriteTheOneRow();
    void logRowsAndTheirQuery();
    void logRanges_data();
    void logRanges();
    void customersForAMassSend();
    void numberChecks();
    void textChecks();
    void eventTemplateFilled();
};

void TstSmsServices::templatesWriteTheOneRow()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // Counted before any write, so the row has to come with the account set and not from the
    // writers below.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from SMS_SYS")).toInt(), 1);
    writeSmsSwitch(db, SmsTemplate::Hyxf, true);
    writeSmsText(db, SmsTemplate::Hyxf, QStringLiteral("<客户名称>您好"));
    writeSmsText(db, SmsTemplate::Khxf, QStringLiteral("谢谢惠顾"));
    writeSmsAutoLogin(db, true);
    // The checks read by position, so the column order here matters. khxf and hysr were never
    // switched on and must stay off; toInt() gives 0 for a null as well.
    QSqlQuery q = db::exec(db, QStringLiteral("select hyxf,hyxf_nr,khxf,khxf_nr,hysr,Auto_dl from SMS_SYS"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("<客户名称>您好"));
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("谢谢惠顾"));
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 1);
}

void TstSmsServices::logRowsAndTheirQuery()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // The two records lie one second apart across midnight, so the day ranges below must split
    // them exactly: 23:59:59 still belongs to the 28th.
    addSmsRecord(db, {QStringLiteral("13800000001"), QStringLiteral("车已修好"), QStringLiteral("发送完成！"), QStringLiteral("admin"),
                      QStringLiteral("客户消费")},
                 QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59)));
    // One record holds two numbers separated by a line break; the search for "0003" below matches
    // the second of them.
    addSmsRecord(db, {QStringLiteral("13800000002\n13800000003"), QStringLiteral("新春优惠"), QStringLiteral("余额不足！"),
                      QStringLiteral("admin"), QStringLiteral("自定义发送")},
                 QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)));
    QSqlQuery row = db::exec(db, QStringLiteral("select Date_Time,M_Name,sl,bz from SMS_Record where id=1"));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("2024-02-28 23:59:59"));
    // An empty and a null QString compare equal, so either passes.
    QCOMPARE(row.value(1).toString(), QString());
    QCOMPARE(row.value(2).toInt(), 1);
    // Releases the statement, which was not stepped to its end, before more queries run on the
    // same connection.
    row.finish();

    // Keeps the order in which the query returns its rows, so the comparisons check the sorting
    // too.
    const auto ids = [&](const SmsQuery& q) {
        QStringList out;
        QSqlQuery r = db::exec(db, q.sql, q.args);
        while (r.next())
            out << r.value(QStringLiteral("id")).toString();
        return out;
    };
    // Both days inclusive, newest first.
    QCOMPARE(ids(smsLogQuery(QDate(2024, 2, 28), QDate(2024, 2, 29), {})), (QStringList{"2", "1"}));
    QCOMPARE(ids(smsLogQuery(QDate(2024, 2, 28), QDate(2024, 2, 28), {})), QStringList{"1"});
    QCOMPARE(ids(smsLogQuery(QDate(2024, 2, 29), QDate(2024, 3, 1), {})), QStringList{"2"});
    // The text in the number list or in the text; LIKE's own characters are plain.
    QCOMPARE(ids(smsLogQuery(QDate(2000, 1, 1), QDate(2024, 3, 1), QStringLiteral("0003"))), QStringList{"2"});
    QCOMPARE(ids(smsLogQuery(QDate(2000, 1, 1), QDate(2024, 3, 1), QStringLiteral("修好"))), QStringList{"1"});
    // As a wildcard this would match both records; as a plain character it matches neither.
    QCOMPARE(ids(smsLogQuery(QDate(2000, 1, 1), QDate(2024, 3, 1), QStringLiteral("%"))), QStringList());
}

void TstSmsServices::logRanges_data()
{
    // The enum travels as an int, and logRanges casts it back to LogRange.
    QTest::addColumn<int>("range");
    QTest::addColumn<QDate>("from");
    // Thursday 29 February 2024.
    QTest::newRow("今天") << int(LogRange::Today) << QDate(2024, 2, 29);
    // Thursday the 29th less three days is Monday the 26th.
    QTest::newRow("本周: from Monday") << int(LogRange::Week) << QDate(2024, 2, 26);
    QTest::newRow("本月") << int(LogRange::Month) << QDate(2024, 2, 1);
    QTest::newRow("本年") << int(LogRange::Year) << QDate(2024, 1, 1);
    QTest::newRow("所有") << int(LogRange::All) << QDate(2000, 1, 1);
}

void TstSmsServices::logRanges()
{
    QFETCH(int, range);
    QFETCH(QDate, from);
    const QDate today(2024, 2, 29);
    // Each data row ends its range at today; only the start differs. The checks after this one use
    // no fetched value and simply repeat for each row.
    QCOMPARE(logRange(LogRange(range), today), qMakePair(from, today));
    // A Monday starts its own week, a Sunday belongs to the week before.
    QCOMPARE(logRange(LogRange::Week, QDate(2024, 3, 4)).first, QDate(2024, 3, 4));
    // 3 March 2024 is a Sunday, so its week began six days earlier, across the month's end.
    QCOMPARE(logRange(LogRange::Week, QDate(2024, 3, 3)).first, QDate(2024, 2, 26));
    // "昨天" ends yesterday too; the menu texts name their periods.
    QCOMPARE(logRange(LogRange::Yesterday, today), qMakePair(QDate(2024, 2, 28), QDate(2024, 2, 28)));
    QCOMPARE(logRangeNamed(QStringLiteral("昨天")), LogRange::Yesterday);
    QCOMPARE(logRangeNamed(QStringLiteral("本周")), LogRange::Week);
    QCOMPARE(logRangeNamed(QStringLiteral("所有")), LogRange::All);
}

void TstSmsServices::customersForAMassSend()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                                "('00000001','00000002','维修类',0,0)"));
    // Each customer differs in one respect: 0002 has no telephone and another type, 0003 has a
    // landline, and 0004 has C_Stop set and is missing from every result below.
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Type,CarNO,C_Stop) values"
                                "('0001','张三','13900000001','00000002','浙A1',0),('0002','李四','','00000001','',0),"
                                "('0003','王五','0571-88888888','00000002','',0),('0004','赵六','13900000004','00000002','',1)"));
    // Sorts the codes, so these checks do not depend on the order of the query's rows.
    const auto codes = [&](const SmsQuery& q) {
        QStringList out;
        QSqlQuery r = db::exec(db, q.sql, q.args);
        while (r.next())
            out << r.value(QStringLiteral("C_ID")).toString();
        out.sort();
        return out;
    };
    QCOMPARE(codes(smsCustomerQuery({}, {})), (QStringList{"0001", "0002", "0003"}));
    // The type is given by its NoteName, not its code; 0002 drops out because its type is
    // 00000001.
    QCOMPARE(codes(smsCustomerQuery({}, QStringLiteral("维修类"))), (QStringList{"0001", "0003"}));
    // A lower-case letter finds the plate 浙A1, while "8888" below is found in a telephone number.
    QCOMPARE(codes(smsCustomerQuery(QStringLiteral("浙a1"), {})), QStringList{"0001"});
    QCOMPARE(codes(smsCustomerQuery(QStringLiteral("8888"), {})), QStringList{"0003"});
    // The third argument drops 0002, whose telephone is empty. The landline of 0003 stays, so
    // mobile numbers still have to be picked out by mobileNumbers.
    QCOMPARE(codes(smsCustomerQuery({}, {}, true)), (QStringList{"0001", "0003"}));

    // Mobile numbers only: 11 characters beginning with 1, trimmed, in list order.
    QCOMPARE(mobileNumbers({QStringLiteral(" 13900000009 "), QString(), QStringLiteral("0571-88888888"), QStringLiteral("1390000000"),
                            QStringLiteral("139000000012"), QStringLiteral("23900000001"), QStringLiteral("13900000001")}),
             (QStringList{"13900000009", "13900000001"}));
}

void TstSmsServices::numberChecks()
{
    QCOMPARE(firstIllegalNumber({}), -1);
    // Blank entries are passed over, and a number beginning with 0 may have 12 characters once
    // trimmed.
    QCOMPARE(firstIllegalNumber({QStringLiteral("13900000001"), QString(), QStringLiteral(" 057188888888 ")}), -1);
    // The result is an index into the list as given, blanks included: the ten-digit number is at
    // 2.
    QCOMPARE(firstIllegalNumber({QStringLiteral("13900000001"), QStringLiteral("  "), QStringLiteral("1390000000")}), 2);
    QCOMPARE(firstIllegalNumber({QStringLiteral("23900000001"), QStringLiteral("1")}), 0);
    QCOMPARE(firstIllegalNumber({QStringLiteral("1390000000123")}), 0);
}

void TstSmsServices::textChecks()
{
    // Tested in the order # % & [ ], whatever comes first in the text.
    QCOMPARE(firstIllegalChar(QStringLiteral("优惠]50%")), QChar(u'%'));
    QCOMPARE(firstIllegalChar(QStringLiteral("[a]#")), QChar(u'#'));
    // A null QChar means nothing was found. The angle brackets of placeholders and full-width
    // punctuation are allowed.
    QVERIFY(firstIllegalChar(QStringLiteral("<客户名称>您好，车已修好。")).isNull());
    QCOMPARE(illegalCharMessage(u'&'), QStringLiteral("短信内容中存在非法字符“&”，请修改后再保存！"));

    QCOMPARE(complaintWord(QStringLiteral("内容含有非法关键字(赌博)，请修改")), QStringLiteral("赌博"));
    // Only the first bracketed word is taken; without an opening bracket followed by a closing one
    // the result is empty.
    QCOMPARE(complaintWord(QStringLiteral("含有(甲)和(乙)")), QStringLiteral("甲"));
    QCOMPARE(complaintWord(QStringLiteral("内容含有非法关键字")), QString());
    QCOMPARE(complaintWord(QStringLiteral("右)在前(左")), QString());

    // Characters, not bytes, of the trimmed text.
    QCOMPARE(charsLeft(QString()), 60);
    QCOMPARE(charsLeft(QStringLiteral("  车已修好  ")), 56);
    // Going over the limit gives a negative count instead of stopping at zero: 60 - 61 = -1.
    QCOMPARE(charsLeft(QString(61, u'好')), -1);
    QCOMPARE(charsLeftText(QStringLiteral("ab")), QStringLiteral("您还可以输入58个字"));
}

void TstSmsServices::eventTemplateFilled()
{
    EventSms v;
    v.customerCode = QStringLiteral("0001");
    // The padding must be gone from the filled text, at both places where the name is used.
    v.customerName = QStringLiteral(" 张三 ");
    v.plate = QStringLiteral("浙A12345");
    v.receivable = Money::fromString(QStringLiteral("350"));
    v.received = Money::fromString(QStringLiteral("300.5"));
    v.discount = Money::fromString(QStringLiteral("20"));
    v.debt = Money::fromString(QStringLiteral("29.5"));
    const QDateTime now(QDate(2024, 2, 29), QTime(8, 5, 9));
    // <消费金额> and <应收金额> both print the receivable, 350.00. Amounts get two decimals, the time gets
    // leading zeros, and the points, not set above, print as 0.
    QCOMPARE(fillEventTemplate(QStringLiteral("<客户名称>您好，<车牌号码>已修好，消费<消费金额>元，应收<应收金额>，实收<实收金额>，"
                                              "优惠<优惠金额>，欠款<欠款金额>，积分<本次积分>。<当前日期> <当前时间> <客户名称>"),
                                v, now),
             QStringLiteral("张三您好，浙A12345已修好，消费350.00元，应收350.00，实收300.50，优惠20.00，欠款29.50，积分0。"
                            "2024-02-29 08:05:09 张三"));
    QCOMPARE(fillEventTemplate(QStringLiteral("欢迎再来"), v, now), QStringLiteral("欢迎再来"));
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(TstSmsServices)
#include "tst_sms_services.moc"
