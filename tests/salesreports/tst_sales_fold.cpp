// The fold of the sales analyses on its own: groups in, rows of sold, returned and net figures
// out, ordered by net amount.
#include "platform/NumberText.h"
#include "salesreports/SalesFold.h"

#include <QtTest>

using money::Fixed4;
using salesreports::FoldGroup;
using salesreports::FoldRow;

namespace {

Fixed4 dec(const QString& text) { return money::readNumber(text, money::Rounding::HalfAwayFromZero, 0).value; }

// "key/name zt qty amount cost; ..."
QList<FoldGroup> groups(const QString& text)
{
    QList<FoldGroup> out;
    // Groups split at ";" and fields at spaces, so a name can't hold a space, and each group needs
    // all five fields because p[1] to p[4] are read unchecked.
    for (const QString& g : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = g.simplified().split(u' ');
        const QStringList id = p[0].split(u'/');
        FoldGroup fg;
        fg.key = id[0];
        // Without a slash the key doubles as the name: "P1" gives P1 for both, "K1/张三" gives key
        // K1 and name 张三.
        fg.name = id.value(1, id[0]);
        fg.zt = p[1].toInt();
        fg.qty = dec(p[2]);
        fg.amount = dec(p[3]);
        fg.cost = dec(p[4]);
        out << fg;
    }
    return out;
}

// "name: xssl xsje thsl thje zsl zje cb lr; ..." in the rows' order
QString rows(const QList<FoldRow>& rows)
{
    QStringList out;
    for (const FoldRow& r : rows) {
        QStringList v{r.name + u':'};
        // This order is the column order of every expected string; number() drops trailing zeros,
        // so 5.0000 prints as "5".
        for (const Fixed4& x : {r.xssl, r.xsje, r.thsl, r.thje, r.zsl, r.zje, r.cb, r.lr})
            v << QString::number(x.toDouble());
        out << v.join(u' ');
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestSalesFold : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs fold() once for each row added here.
    void fold_data();
    void fold();
    void firstGroupNamesTheRow();
};

void TestSalesFold::fold_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // A return arrives negative and shows positive under thsl and thje; the net stays negative,
    // and lr is -20 - (-12) = -8.
    QTest::newRow("only returned") << "P1 5 -2 -20 -12" << "P1: 0 0 2 20 -2 -20 -12 -8";
    // Kinds 4 and 6 add up as sold, 45 + 40 = 85; kind 5 takes off 15, leaving 70. Cost is 30 - 10
    // + 20 = 40, so lr is 30.
    QTest::newRow("sales, returns and repair sales of one customer")
        << "K1/张三 4 3 45 30; K1/张三 5 -1 -15 -10; K1/张三 6 2 40 20" << "张三: 5 85 1 15 4 70 40 30";
    QTest::newRow("other kinds skipped") << "P1 2 10 100 100; P1 4 1 12 8; P2 1 5 50 50; P1 9 1 1 1"
                                         << "P1: 1 12 0 0 1 12 8 4";
    QTest::newRow("equal names under two codes: two rows")
        << "K1/张三 4 1 10 5; K2/张三 4 2 30 20" << "张三: 2 30 0 0 2 30 20 10; 张三: 1 10 0 0 1 10 5 5";
    QTest::newRow("a type name met twice: one row") << "普通 4 2 20 10; 普通 5 -1 -10 -5; 普通 6 1 5 1"
                                                    << "普通: 3 25 1 10 2 15 6 9";
    // The row keeps the first spelling, and stays even though its net is zero.
    QTest::newRow("keys ignore case") << "vip 4 1 10 5; VIP 5 -1 -10 -5" << "vip: 1 10 1 10 0 0 0 0";
    // B nets 50 - 45 = 5 and so falls behind A and D, which tie at 10 and keep the order they were
    // met in.
    QTest::newRow("ordered by net amount, ties as met")
        << "A 4 1 10 0; B 4 1 50 0; C 5 -1 -5 0; D 4 1 10 0; B 5 -2 -45 0" << "A: 1 10 0 0 1 10 0 10; D: 1 10 0 0 1 10 0 10; "
                                                                          "B: 1 50 2 45 -1 5 0 5; C: 0 0 1 5 -1 -5 0 -5";
    QTest::newRow("nothing") << "" << "";
}

void TestSalesFold::fold()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // Comparing whole strings checks the order of the rows as well as their figures.
    QCOMPARE(rows(salesreports::foldSales(groups(in))), out);
}

// A row keeps the name, texts and average price of its key's first group.
void TestSalesFold::firstGroupNamesTheRow()
{
    FoldGroup sale{QStringLiteral("P1"), QStringLiteral("刹车片"), {QStringLiteral("盒")}, 4, dec("2"), dec("30"), dec("20"),
                   dec("15")};
    // Differs from the sale in name, text and price, so a value taken from this group would show.
    FoldGroup ret{QStringLiteral("p1"), QStringLiteral("x"), {QStringLiteral("y")}, 5, dec("-1"), dec("-16"), dec("-10"),
                  dec("16")};
    const QList<FoldRow> got = salesreports::foldSales({sale, ret});
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].key, QStringLiteral("P1"));
    QCOMPARE(got[0].name, QStringLiteral("刹车片"));
    QCOMPARE(got[0].info, QStringList{QStringLiteral("盒")});
    QCOMPARE(got[0].price, dec("15"));
    // The second group still counts in the figures: 30 - 16 = 14.
    QCOMPARE(got[0].zje, dec("14"));
}

QTEST_MAIN(TestSalesFold)
#include "tst_sales_fold.moc"
