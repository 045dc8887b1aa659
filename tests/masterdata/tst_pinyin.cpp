// Short names: the examples of the conversion, the telling readings, the table against Qt's GBK,
// and characters with several readings read as their word gives them.
#include "masterdata/Pinyin.h"
#include "masterdata/PinyinTable.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using pinyin::ConvertToPinyin;
using pinyin::GetPinyinCode;

class TstPinyin : public QObject {
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void readings_data();
    void readings();
    void bytes_data();
    void bytes();
    void tableMatchesQtGbk();
    void polyphoneWords_data();
    void polyphoneWords();
    void tradeNamesAndXingWords_data();
    void tradeNamesAndXingWords();
    void wordTableIsSortedAndLean();
};

void TstPinyin::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");
    const QString sixty = QStringLiteral("汽车配件").repeated(15);
    const struct {
        const char* tag;
        const char16_t* text;
        int flags;
        const char16_t* expected;
    } rows[] = {
        {"parts", u"汽车配件", 0, u"QCPJ"},
        {"oil filter", u"机油滤清器", 0, u"JYLQQ"},
        {"brand: 长 read chang", u"长城雨刮", 0, u"CCYG"},
        {"valve: 调 read tiao", u"调节阀", 0, u"TJF"},
        {"shop: 行 read hang", u"北方电器行", 0, u"BFDQH"},
        {"hyphen and space dropped; 刹 read sha", u"ABC-12 刹车片", 0, u"ABC12SCP"},
        {"roman numeral", u"Ⅲ号", 0, u"3H"},
        {"parenthesised twelve", u"⑿", 0, u"12"},
        {"greek theta", u"θ阀", 0, u"THF"},
        {"greek small letters", u"αβ", 0, u"AB"},
        {"full-width keep case", u"ａｂ１", 0, u"ab1"},
        {"full-width comma and ideographic comma", u"，、", 0, u""},
        {"empty", u"", 0, u""},
        {"punctuation only", u"！。-、 ()", 0, u""},
        {"lower-case ascii upper-cased", u"abc", 0, u"ABC"},
        {"circled and ideographic numbers", u"①㈩Ⅻⅹ⒛", 0, u"110121020"},
        {"whole syllables", u"汽车", 1, u"QICHE"},
        {"whole syllables leave greek whole", u"θ", 1, u"TH"},
        {"no reading marked", u"、", 2, u"?"},
        {"no reading unmarked", u"、", 0, u""},
        {"others kept", u"A-1 x", 4, u"A-1 X"},
        {"full-width kept with others", u"，ａ", 4, u",a"},
        {"negative flags", u"汽车", -1, u""},
    };
    for (const auto& r : rows)
        QTest::newRow(r.tag) << QString::fromUtf16(r.text) << r.flags << QString::fromUtf16(r.expected);
    QTest::newRow("cut to fifty") << sixty << 0 << QStringLiteral("QCPJ").repeated(15).left(50);
}

void TstPinyin::conversion()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    QCOMPARE(GetPinyinCode(text, flags, 50), expected);
}

void TstPinyin::readings_data()
{
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("syllable");
    const struct {
        const char16_t* ch;
        const char* gbk;
        const char* syllable;
    } rows[] = {
        {u"汽", "C6FB", "QI"},    {u"车", "B3B5", "CHE"},   {u"配", "C5E4", "PEI"},  {u"件", "BCFE", "JIAN"},
        {u"刹", "C9B2", "SHA"},   {u"滤", "C2CB", "LV"},    {u"吕", "C2C0", "LV"},   {u"女", "C5AE", "NV"},
        {u"嗯", "E0C5", "N"},    {u"长", "B3A4", "CHANG"}, {u"行", "D0D0", "HANG"}, {u"重", "D6D8", "ZHONG"},
        {u"乐", "C0D6", "LE"},    {u"朝", "B3AF", "CHAO"},  {u"咯", "BFA9", "GE"},   {u"丂", "8140", "KAO"},
        {u"堃", "88D2", "KUN"},   {u"昇", "954E", "SHENG"}, {u"長", "E94C", "CHANG"}, {u"调", "B5F7", "TIAO"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.syllable) << QString::fromUtf16(r.ch) << QByteArray::fromHex(r.gbk) << QString::fromLatin1(r.syllable);
}

void TstPinyin::readings()
{
    QFETCH(QString, ch);
    QFETCH(QByteArray, gbk);
    QFETCH(QString, syllable);
    QStringEncoder toGbk("GBK");
    QCOMPARE(QByteArray(toGbk.encode(ch)), gbk);
    QCOMPARE(GetPinyinCode(ch, 1, 50), syllable);
    QCOMPARE(GetPinyinCode(ch, 0, 50), syllable.left(1));
}

void TstPinyin::bytes_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("lead byte at the end dropped") << QByteArray::fromHex("4142C6") << 0 << QByteArray("AB") << 50;
    QTest::newRow("lead byte before a low byte") << QByteArray::fromHex("C63141") << 0 << QByteArray("1A") << 50;
    QTest::newRow("trail 0xFF has no reading") << QByteArray::fromHex("C6FF41") << 2 << QByteArray("?A") << 50;
    QTest::newRow("lead 0xFF has no reading") << QByteArray::fromHex("FF4141") << 2 << QByteArray("?A") << 50;
    QTest::newRow("empty numbered-sign record") << QByteArray::fromHex("A2AB41") << 2 << QByteArray("A") << 50;
    QTest::newRow("low trail in numbered row") << QByteArray::fromHex("A25041") << 2 << QByteArray("?A") << 50;
    QTest::newRow("symbol row has no reading") << QByteArray::fromHex("A1A2") << 2 << QByteArray("?") << 50;
    QTest::newRow("non-letter greek row") << QByteArray::fromHex("A6E0") << 2 << QByteArray("?") << 50;
    QTest::newRow("cut in bytes") << QByteArray::fromHex("C6FBB3B5") << 1 << QByteArray("QICH") << 4;
}

void TstPinyin::bytes()
{
    QFETCH(QByteArray, gbk);
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    QFETCH(int, maxLength);
    QCOMPARE(ConvertToPinyin(gbk, flags, maxLength), expected);
}

// Every position that has a reading holds, in Qt's GBK, one Han character that encodes back to it.
void TstPinyin::tableMatchesQtGbk()
{
    using namespace pinyin::table;
    int withReading = 0;
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            const int s = kCharIndex[(lead - kFirstLead) * kTrails + trail - kFirstTrail];
            if (s == 0)
                continue;
            QVERIFY(s <= kSyllableCount);
            ++withReading;
            const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
            QStringDecoder fromGbk("GBK");
            QStringEncoder toGbk("GBK");
            const QString ch = fromGbk.decode(pair);
            const QByteArray where = pair.toHex();
            QVERIFY2(ch.size() == 1 && ch.at(0).script() == QChar::Script_Han, where.constData());
            QCOMPARE(QByteArray(toGbk.encode(ch)), pair);
        }
    }
    QVERIFY(withReading >= 20745);
}

// What a shop types for names whose characters read otherwise in their words; the reading a
// character has on its own stays where no word says otherwise.
void TstPinyin::polyphoneWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    const struct {
        const char16_t* text;
        const char16_t* typed;
    } rows[] = {
        {u"重庆", u"CQ"},           {u"行李架", u"XLJ"},        {u"行车记录仪", u"XCJLY"},   {u"北方电器行", u"BFDQH"},
        {u"长城", u"CC"},           {u"银行", u"YH"},           {u"行驶", u"XS"},            {u"长度", u"CD"},
        {u"音乐", u"YY"},           {u"快乐", u"KL"},           {u"重量", u"ZL"},            {u"重新", u"CX"},
        {u"单于", u"CY"},           {u"校长", u"XZ"},           {u"朝阳", u"CY"},            {u"调节阀", u"TJF"},
        {u"音调", u"YD"},           {u"重庆长安行车记录仪", u"CQCAXCJLY"},                    {u"汽车行驶记录仪", u"QCXSJLY"},
        {u"长城雨刮", u"CCYG"},     {u"ABC-12 刹车片", u"ABC12SCP"},                         {u"行", u"H"},
        {u"重", u"Z"},              {u"乐", u"L"},              {u"重庆ａ行李", u"CQaXL"},
        // A shop's name ends in its trade (行 hang); no piece of one word reads across the next.
        {u"北方五金行", u"BFWJH"},  {u"汽车器材行", u"QCQCH"},  {u"信号传感器", u"XHCGQ"},   {u"厂长", u"CZ"},
    };
    for (const auto& r : rows)
        QTest::newRow(QString::fromUtf16(r.text).toUtf8().constData()) << QString::fromUtf16(r.text) << QString::fromUtf16(r.typed);
}

void TstPinyin::polyphoneWords()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QCOMPARE(GetPinyinCode(text), typed);
}

// 行 at the end of a word: a verb or a noun reads xíng (进行 JX), a trade followed by 行 names a
// shop or a firm and reads háng (五金行 WJH), also where a phrase reads the trade's last character
// with 行 as a word of its own (金行 of the five elements, 发行 of 批发行).
void TstPinyin::tradeNamesAndXingWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    const struct {
        const char16_t* text;
        const char16_t* typed;
    } rows[] = {
        // xíng
        {u"进行", u"JX"}, {u"运行", u"YX"}, {u"执行", u"ZX"}, {u"步行", u"BX"}, {u"旅行", u"LX"},
        {u"发行", u"FX"}, {u"运行灯", u"YXD"}, {u"举行", u"JX"}, {u"实行", u"SX"}, {u"飞行", u"FX"},
        {u"流行", u"LX"}, {u"自行", u"ZX"}, {u"推行", u"TX"}, {u"通行", u"TX"}, {u"平行", u"PX"},
        {u"航行", u"HX"}, {u"骑行", u"QX"}, {u"滑行", u"HX"}, {u"逆行", u"NX"}, {u"慢行", u"MX"},
        {u"禁行", u"JX"}, {u"试运行", u"SYX"}, {u"徒步旅行", u"TBLX"}, {u"执行器", u"ZXQ"},
        {u"发行量", u"FXL"},
        // háng: trades, and the words that read 行 so on their own
        {u"五金行", u"WJH"}, {u"电器行", u"DQH"}, {u"汽车器材行", u"QCQCH"}, {u"车行", u"CH"},
        {u"银行", u"YH"}, {u"金行", u"JH"}, {u"黄金行", u"HJH"}, {u"批发行", u"PFH"},
        {u"汽配批发行", u"QPPFH"}, {u"货运行", u"HYH"}, {u"乐器行", u"YQH"}, {u"建材行", u"JCH"},
        {u"家具行", u"JJH"}, {u"轮胎行", u"LTH"}, {u"摩托车行", u"MTCH"}, {u"自行车行", u"ZXCH"},
        {u"洗车行", u"XCH"}, {u"拍卖行", u"PMH"}, {u"报关行", u"BGH"}, {u"周记车行", u"ZJCH"},
        {u"五金行业", u"WJHY"}, {u"各行各业", u"GHGY"}, {u"银行卡", u"YHK"},
        // trades whose last character the phrases join with 行 as a word read xíng (品行, 修行, 销行, 易行)
        {u"汽车用品行", u"QCYPH"}, {u"日用品行", u"RYPH"}, {u"汽车精品行", u"QCJPH"}, {u"饰品行", u"SPH"},
        {u"汽修行", u"QXH"}, {u"维修行", u"WXH"}, {u"维修行业", u"WXHY"}, {u"汽配经销行", u"QPJXH"},
        {u"代销行", u"DXH"}, {u"贸易行", u"MYH"}, {u"品行", u"PX"}, {u"修行", u"XX"}, {u"品行端正", u"PXDZ"},
        // kept
        {u"北方五金行", u"BFWJH"}, {u"北方电器行", u"BFDQH"}, {u"信号传感器", u"XHCGQ"},
        {u"重庆", u"CQ"}, {u"行李架", u"XLJ"}, {u"长城", u"CC"},
    };
    for (const auto& r : rows)
        QTest::newRow(QString::fromUtf16(r.text).toUtf8().constData()) << QString::fromUtf16(r.text) << QString::fromUtf16(r.typed);
}

void TstPinyin::tradeNamesAndXingWords()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QCOMPARE(GetPinyinCode(text), typed);
}

// Each word's whole syllables; the words are sorted by their bytes (the lookup halves its run),
// each holds two or more ideographs of the index, and each reads otherwise than its characters
// on their own, or holds a shorter word that does (各行各业 keeps 各行 xíng from reading it).
void TstPinyin::wordTableIsSortedAndLean()
{
    using namespace pinyin::table;
    QCOMPARE(GetPinyinCode(QStringLiteral("重庆"), pinyin::WholeSyllable), QStringLiteral("CHONGQING"));
    QCOMPARE(GetPinyinCode(QStringLiteral("行李架"), pinyin::WholeSyllable), QStringLiteral("XINGLIJIA"));
    QCOMPARE(GetPinyinCode(QStringLiteral("音乐"), pinyin::WholeSyllable, 4), QStringLiteral("YINY"));
    QCOMPARE(GetPinyinCode(QStringLiteral("各行各业"), pinyin::WholeSyllable), QStringLiteral("GEHANGGEYE"));
    QVERIFY(kWordCount > 1000);
    const auto wordAt = [](int w) {
        return QByteArray(kWordText + kWordStart[w], qsizetype(kWordStart[w + 1] - kWordStart[w]));
    };
    QSet<QByteArray> differing;
    QList<QByteArray> readAsCharacters;
    QByteArray previous;
    for (int w = 0; w < kWordCount; ++w) {
        const QByteArray word = wordAt(w);
        QVERIFY(word.size() >= 4 && word.size() % 2 == 0);
        QVERIFY2(previous < word, word.toHex().constData());
        previous = word;
        bool differs = false;
        for (qsizetype c = 0; c < word.size(); c += 2) {
            const int lead = quint8(word[c]);
            const int trail = quint8(word[c + 1]);
            const int own = kCharIndex[(lead - kFirstLead) * kTrails + trail - kFirstTrail];
            const int reading = kWordReadings[kWordStart[w] / 2 + c / 2];
            QVERIFY(own > 0 && reading > 0 && reading <= kSyllableCount);
            differs = differs || own != reading;
        }
        if (differs)
            differing.insert(word);
        else
            readAsCharacters.append(word);
    }
    for (const QByteArray& word : std::as_const(readAsCharacters)) {
        bool shields = false;
        for (qsizetype from = 0; from < word.size() && !shields; from += 2)
            for (qsizetype len = 4; from + len <= word.size() && !shields; len += 2)
                shields = len < word.size() && differing.contains(word.mid(from, len));
        QVERIFY2(shields, word.toHex().constData());
    }
    QCOMPARE(QByteArray(kWordText).size(), qsizetype(kWordStart[kWordCount]));
}

QTEST_GUILESS_MAIN(TstPinyin)
#include "tst_pinyin.moc"
