/*
 * Builds a sample account set in a new SQLite file, filled with random but repeatable master data.
 * createSampleSet makes the file and then adds the model tree, warehouses, staff, payment methods,
 * suppliers, parts with opening stock, customers and repair registers. The order matters, because
 * later stages pick from what earlier ones made: parts need models and warehouses, customers need
 * the names of the sales staff. One seeded generator runs through all stages but the repair
 * registers, so the order of the draws is part of the result. A refused save throws, and the
 * half-filled file is then deleted.
 */
#include "tools/SampleSet.h"

#include "core/Schema.h"
#include "core/ledger/Context.h"
#include "customers/CountCardService.h"
#include "customers/CustomerService.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/OpeningStock.h"
#include "masterdata/PartService.h"
#include "masterdata/SettlementService.h"
#include "masterdata/SupplierService.h"
#include "masterdata/WarehouseService.h"
#include "platform/Db.h"
#include "tools/SampleCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <stdexcept>

namespace sample {

namespace {

using money::Fixed4;

const QStringList kMakers{"华驰", "东岳", "金鹏", "瑞风", "北辰", "长鸣", "江陵", "海狮", "天骏", "恒通", "远航", "凌云"};
const QStringList kSeries{"星悦", "锐行", "凯越", "朗逸", "骏驰", "领航", "悦动", "途胜", "逸致", "风行", "劲炫", "御风"};
const QStringList kYears{"2008款", "2010款", "2012款", "2014款", "2016款", "2018款", "2020款", "2022款"};
const QStringList kEngines{"1.4T", "1.5L", "1.6L", "1.8T", "2.0L", "2.0T", "2.4L", "3.0T"};

const QStringList kPositions{"", "", "", "前", "后", "左前", "右前", "左后", "右后", "上", "下"};
const QStringList kParts{"刹车片", "刹车盘", "机油滤清器", "空气滤清器", "空调滤清器", "汽油滤清器", "火花塞", "点火线圈",
                         "正时皮带", "发电机皮带", "水泵", "节温器", "散热器", "冷凝器", "减震器", "减震器顶胶", "雨刮片",
                         "大灯总成", "尾灯总成", "雾灯", "离合器片", "离合器压盘", "发电机", "起动机", "轮毂轴承", "下摆臂",
                         "球头", "方向机", "转向拉杆", "汽油泵", "氧传感器", "喷油嘴", "节气门", "进气歧管垫", "气门室盖垫",
                         "油底壳", "三元催化器", "消声器", "半轴", "防尘套", "稳定杆连杆", "后视镜", "门锁块", "玻璃升降器",
                         "空调压缩机", "鼓风机", "蓄电池", "保险杠", "叶子板", "中网"};
const QStringList kSuffixes{"", "", "", "总成", "套装", "组件", "(原厂)", "(加强型)"};
const QStringList kBrands{"博锐", "固特", "安驰", "威力德", "鼎盛", "耐特", "恒力", "精工", "达安", "宏远", "瑞达", "永固"};
const QStringList kUnits{"个", "套", "只", "条", "根", "片", "对", "瓶", "件"};
const QStringList kPlaces{"广州", "长春", "上海", "十堰", "芜湖", "重庆", "天津", "宁波", "温州", "瑞安"};
const QStringList kWarehouses{"总库", "一号库", "二号库", "配件仓", "维修车间", "门市部"};
const QStringList kSurnames{"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
const QStringList kGiven{"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明", "超", "刚"};
const QStringList kCities{"广州", "佛山", "东莞", "深圳", "长沙", "武汉", "郑州", "杭州", "南京", "成都"};

// Draws an amount in cents and turns it into the units of Fixed4, which keeps four decimals: 1250
// cents become 125000 units, or 12.50. The widening to 64 bits comes before the multiplication, so
// large bounds do not overflow an int.
Fixed4 money2(Rng& rng, int loCents, int hiCents) { return Fixed4::fromUnits(std::int64_t(rng.between(loCents, hiCents)) * 100); }

// Joins a one-character surname with one given-name character, and in about 60 of 100 cases with a
// second one. Names can repeat; a caller that needs them unique has to check for that itself.
QString personName(Rng& rng)
{
    QString n = cat({rng.pick(kSurnames), rng.pick(kGiven)});
    if (rng.chance(60))
        n += rng.pick(kGiven);
    return n;
}

// Adds a node to a category tree (Part_Class, Customer_Type) below father with the next code
// (eight digits of max(ID)+1), as the tree helpers do.
QString addNode(const QSqlDatabase& db, const char* table, const QString& father, const QString& name)
{
    const QString t = QString::fromLatin1(table);
    // An empty table gives 1 and so the code 00000001; a highest ID of 11 gives 00000012. The
    // number is read before the insert, so nothing else may add rows to the table in between. The
    // callers hold a transaction around it.
    const int n = db::scalar(db, QStringLiteral("select coalesce(max(ID),0)+1 from %1").arg(t)).toInt();
    const QString code = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    // A table name cannot be bound as a parameter, so it is put into the statement text. It comes
    // from the literals in addModel and addType; the values themselves are bound.
    db::exec(db, QStringLiteral("insert into %1(Father_Num,Child_Num,NoteName,Folder,FileType) values(:v0,:v1,:v2,0,0)").arg(t),
             {father, code, name});
    return code;
}

QString addModel(const QSqlDatabase& db, const QString& father, const QString& name) { return addNode(db, "Part_Class", father, name); }

// Turns a refused save into an exception, for whatever result type offers ok() and message. The
// text names the record, and the throw ends the whole run through the cleanup in createSampleSet.
template <typename Outcome> void check(const Outcome& o, const QString& what)
{
    if (!o.ok())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(what, o.message).toStdString());
}


// Customers ---------------------------------------------------------------------------------

const QStringList kProvinces{"粤", "粤", "粤", "湘", "鄂", "赣", "桂", "闽", "川", "豫"};
const QString kPlateLetters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
// Vehicle identification numbers do not use I, O or Q, which leaves 23 letters and the ten digits.
const QString kVinLetters = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ0123456789");
const QStringList kAreaCodes{"020", "0757", "0769", "0755", "0731", "027", "0371", "0571", "025", "028"};
const QStringList kRoads{"中山路", "解放路", "人民路", "建设路", "工业大道", "环城路", "新华街", "东风路", "滨江路", "花园路"};
const QStringList kFirms{"顺达", "通利", "宏发", "鸿运", "骏业", "捷安", "锦程", "万里", "安吉", "永盛", "信达", "广通"};
const QStringList kOffices{"市政管理局", "环卫处", "供电局", "自来水公司", "邮政局", "人民医院", "第一中学", "公交公司"};
const QStringList kRemarks{"老客户", "月结", "需开发票", "周末来店", "介绍人：老张", "只做保养"};

// A leaf of the customer-type tree and what its customers look like.
enum class Who { Person, Member, Transport, Taxi, Office, Garage, Shop };
// One leaf of the type tree: code and name go into the customer record, who steers the random
// details, and weight is the leaf's share in the draw. The weights given in addCustomerTypes add
// up to 100, so they read as percentages.
struct CustomerKind {
    QString code;
    QString name;
    Who who;
    int weight;
};

QString addType(const QSqlDatabase& db, const QString& father, const QString& name) { return addNode(db, "Customer_Type", father, name); }

// The type tree below "所有客户", leaves with their weights.
QList<CustomerKind> addCustomerTypes(const QSqlDatabase& db)
{
    // The three branches hang below this fixed code, so the root node has to be in the table
    // before this runs.
    const QString root = QStringLiteral("00000001");
    const QString persons = addType(db, root, QStringLiteral("个人客户"));
    const QString firms = addType(db, root, QStringLiteral("单位客户"));
    const QString trade = addType(db, root, QStringLiteral("同行客户"));
    // Entries in braces are evaluated from left to right, so the nodes get rising codes in the
    // order listed. addCustomers takes the second entry by its position for the walk-in customer;
    // a new type put in front of it would change that customer's type.
    return {
        {addType(db, persons, QStringLiteral("会员客户")), QStringLiteral("会员客户"), Who::Member, 25},
        {addType(db, persons, QStringLiteral("普通客户")), QStringLiteral("普通客户"), Who::Person, 40},
        {addType(db, firms, QStringLiteral("运输公司")), QStringLiteral("运输公司"), Who::Transport, 6},
        {addType(db, firms, QStringLiteral("出租车公司")), QStringLiteral("出租车公司"), Who::Taxi, 4},
        {addType(db, firms, QStringLiteral("机关单位")), QStringLiteral("机关单位"), Who::Office, 5},
        {addType(db, trade, QStringLiteral("修理厂")), QStringLiteral("修理厂"), Who::Garage, 12},
        {addType(db, trade, QStringLiteral("汽配店")), QStringLiteral("汽配店"), Who::Shop, 8},
    };
}

// Builds the number as text, one digit at a time, so leading zeros stay and the length is always
// n.
QString digits(Rng& rng, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar(u'0' + rng.below(10));
    return out;
}

// A mobile number, or now and then a landline with its area code (leading zero kept).
QString phone(Rng& rng)
{
    // The local number has eight digits, the first from 2 to 8, after an area code and a hyphen.
    if (rng.chance(15))
        return cat({rng.pick(kAreaCodes), QStringLiteral("-"), QChar(u'2' + rng.below(7)), digits(rng, 7)});
    // A 1, a second digit from 3 to 9 and nine more digits make the eleven of a mobile number.
    return cat({QStringLiteral("1"), QChar(u'3' + rng.below(7)), digits(rng, 9)});
}

// Makes a province character, a letter from A to H and five more characters. Plates can repeat, so
// addCustomers keeps the set of those already used.
QString plate(Rng& rng)
{
    QString p = cat({rng.pick(kProvinces), kPlateLetters.at(rng.below(8))});
    // Picks the one place among the five that gets a letter. With -1 no index matches and all five
    // are digits.
    const int letter = rng.chance(30) ? rng.below(5) : -1;
    for (int i = 0; i < 5; ++i)
        p += i == letter ? kPlateLetters.at(rng.below(kPlateLetters.size())) : QChar(u'0' + rng.below(10));
    return p;
}

QString dateText(int year, Rng& rng)
{
    // The month is drawn in a statement of its own because C++ does not fix the order in which
    // arguments are evaluated; two draws inside one call could swap between compilers. Days stop
    // at 28, so the date is valid in every month.
    const int month = rng.between(1, 12);
    return QDate(year, month, rng.between(1, 28)).toString(QStringLiteral("yyyy-MM-dd"));
}

// Fills in a vehicle for a plate the caller has already found to be unused. The dates and the
// mileage are reckoned from fixed years and not from today, so the same seed gives the same
// vehicle whenever it is run.
customers::Vehicle vehicle(Rng& rng, const QString& plateText, bool firm)
{
    customers::Vehicle v;
    v.plate = plateText;
    v.carType = cat({rng.pick(kMakers), rng.pick(kSeries)});
    v.engineNo = cat({QChar(u'A' + rng.below(26)), QChar(u'A' + rng.below(26)), digits(rng, rng.between(6, 8))});
    v.shelfNo = QStringLiteral("L");
    // Sixteen characters after the leading L make the 17 of a full vehicle identification number.
    for (int i = 0; i < 16; ++i)
        v.shelfNo += kVinLetters.at(rng.below(kVinLetters.size()));
    const int year = rng.between(2008, 2025);
    v.produceDate = dateText(year, rng);
    const int perYear = rng.between(8000, 25000);
    // Mileage grows with the years up to 2026: a vehicle of 2020 at 10000 a year gets 6 times
    // 10000 plus up to 999, so 60000 to 60999.
    v.mileage = QString::number(std::max(500, (2026 - year) * perYear + rng.below(1000)));
    if (rng.chance(70))
        v.insuranceDate = dateText(rng.between(2026, 2027), rng);
    if (rng.chance(50))
        v.censorDate = dateText(rng.between(2026, 2027), rng);
    // Vehicles of firms always get a driver with a telephone number, those of private customers in
    // about one case in ten.
    if (firm || rng.chance(10)) {
        v.driverName = personName(rng);
        v.driverTel = phone(rng);
    }
    return v;
}

QString firmName(Rng& rng, Who who)
{
    // The city is drawn before the name is put together, since the order of draws within a chain
    // of + is not fixed.
    const QString city = rng.pick(kCities);
    switch (who) {
    case Who::Transport:
        return city + rng.pick(kFirms) + QStringLiteral("运输有限公司");
    case Who::Taxi:
        return city + rng.pick(kFirms) + QStringLiteral("出租汽车公司");
    case Who::Office:
        return city + QStringLiteral("市") + rng.pick(kOffices);
    case Who::Garage:
        return city + rng.pick(kFirms) + QStringLiteral("汽车修理厂");
    default:
        return city + rng.pick(kFirms) + QStringLiteral("汽配商行");
    }
}


// Decides whether a customer comes for repairs: rarely for garages and parts shops, about 65 in
// 100 for ordinary persons and 90 in 100 for members, transport and taxi firms and offices. Only a
// yes leads to vehicles and count cards in addCustomers.
bool repairCustomer(Rng& rng, Who who)
{
    switch (who) {
    case Who::Garage:
    case Who::Shop:
        return rng.chance(5);
    case Who::Person:
        return rng.chance(65);
    default:
        return rng.chance(90);
    }
}

// Customers with their vehicles, opening balances, points and count cards, each saved through
// the customer services. The clock moves on between customers so that the time-stamped numbers
// (openings, top-ups) follow one another.
void addCustomers(ledger::Context ctx, Rng& rng, const NewSetOptions& options, const QStringList& salesmen,
                  const QDateTime& start, const Progress& say)
{
    QDateTime now = start;
    // ctx was passed by value, so the caller's clock stays as it is. The lambda refers to the
    // local variable now: moving now forward moves the time the services see, and this context
    // must not be used after the function returns.
    ctx.clock = [&now] { return now; };
    QList<CustomerKind> kinds;
    {
        db::Transaction tx(ctx.db);
        kinds = addCustomerTypes(ctx.db);
        QStringList cards;
        for (const Card& card : kCards)
            cards << QString::fromUtf8(card.name);
        // The card names are stored as a single text with one name to a line.
        customers::saveCardNames(ctx.db, cards.join(QStringLiteral("\r\n")));
        tx.commit();
    }
    QList<int> weights;
    for (const CustomerKind& k : kinds)
        weights << k.weight;
    QSet<QString> plates;
    QSet<QString> firms;
    const int batch = 500;
    // The loop has no step of its own because the inner loop moves done forward. With 1200
    // customers the commits come after 500, 1000 and 1200. Batches keep each transaction small and
    // give progress something to report.
    for (int done = 0; done < options.customers;) {
        db::Transaction tx(ctx.db);
        const int end = std::min(options.customers, done + batch);
        for (; done < end; ++done) {
            now = now.addSecs(rng.between(30, 600));
            customers::CustomerInput c;
            c.code = QStringLiteral("%1").arg(done + 1, 5, 10, QLatin1Char('0'));
            // The first customer is always the walk-in, with code 00001. It leaves the loop body
            // early, so it gets no address, vehicles or cards.
            if (done == 0) {
                // The walk-in customer the sales forms start with.
                const CustomerKind& kind = kinds.at(1);
                c.name = QStringLiteral("散客");
                c.typeCode = kind.code;
                c.typeName = kind.name;
                c.isDefault = true;
                check(customers::saveCustomer(ctx, c), QStringLiteral("customer %1").arg(c.code));
                continue;
            }
            const CustomerKind& kind = kinds.at(rng.weighted(weights));
            const bool person = kind.who == Who::Person || kind.who == Who::Member;
            c.typeCode = kind.code;
            c.typeName = kind.name;
            if (person) {
                c.name = personName(rng);
                c.linkman = c.name;
                if (rng.chance(60)) {
                    c.birthMonth = rng.between(1, 12);
                    // 2000 is a leap year, so February allows the 29th; the other months go up to
                    // their real last day.
                    c.birthDay = rng.between(1, QDate(2000, c.birthMonth, 1).daysInMonth());
                }
            } else {
                c.name = firmName(rng, kind.who);
                // The tries are limited because the names can run out: ten cities with twelve firm
                // names give 120 per kind, and offices have only 80. After four more tries a
                // repeated name is accepted, so a large set can hold firms of the same name.
                for (int i = 0; i < 4 && firms.contains(c.name); ++i)
                    c.name = firmName(rng, kind.who);
                firms.insert(c.name);
                c.linkman = personName(rng);
            }
            c.tel = phone(rng);
            c.address = cat({rng.pick(kCities), QStringLiteral("市"), rng.pick(kRoads), QString::number(rng.between(1, 888)), QStringLiteral("号")});
            if (rng.chance(10))
                c.remark = rng.pick(kRemarks);
            c.repair = repairCustomer(rng, kind.who);
            // Trade customers get a discount factor on parts: 85 times 100 is 8500 units, or 0.85.
            // Members may get one on labour in the same way just below.
            if (kind.who == Who::Garage || kind.who == Who::Shop)
                c.partsDiscount = Fixed4::fromUnits(std::int64_t(rng.pick(QList<int>{85, 88, 90, 92, 95})) * 100);
            if (kind.who == Who::Member && rng.chance(50))
                c.labourDiscount = Fixed4::fromUnits(std::int64_t(rng.pick(QList<int>{90, 95})) * 100);
            if (!salesmen.isEmpty() && rng.chance(70))
                c.salesman = rng.pick(salesmen);
            if (kind.who == Who::Member ? rng.chance(85) : rng.chance(5))
                c.points = Fixed4::fromInt(rng.between(10, 3000));
            // About 15 in 100 customers start with a balance. Of these some 70 in 100 are
            // positive, from 100 to 20000, and the others negative, down to -5000.
            if (rng.chance(15))
                c.opening = rng.chance(70) ? Fixed4::fromInt(rng.between(100, 20000)) : -Fixed4::fromInt(rng.between(100, 5000));
            c.stopped = rng.chance(2);
            if (c.repair) {
                // Of the private customers 80 in 100 have one vehicle. The second draw splits the
                // remaining 20 into 17 with two and 3 with three. Firms have one to three.
                const int cars = person ? (rng.chance(80) ? 1 : rng.chance(85) ? 2 : 3) : rng.between(1, 3);
                for (int i = 0; i < cars; ++i) {
                    QString p = plate(rng);
                    // Unlike firm names, plates are drawn until a new one turns up. The all-digit
                    // ones alone give 8 provinces times 8 letters times 100000, or 6.4 million, so
                    // repeats are rare in a set of ordinary size.
                    while (plates.contains(p))
                        p = plate(rng);
                    plates.insert(p);
                    c.vehicles << vehicle(rng, p, !person);
                }
            }
            // The customer has to be saved before the top-ups below, which refer to it by code.
            check(customers::saveCustomer(ctx, c), QStringLiteral("customer %1").arg(c.code));

            if (c.repair && rng.chance(12)) {
                const int sold = rng.chance(80) ? 1 : 2;
                for (int i = 0; i < sold; ++i) {
                    now = now.addSecs(rng.between(5, 120));
                    const Card& card = kCards[rng.below(int(std::size(kCards)))];
                    customers::TopUp t;
                    t.customerId = c.code;
                    t.customerName = c.name;
                    t.cardName = QString::fromUtf8(card.name);
                    t.count = rng.pick(QList<int>{5, 10, 10, 12, 20});
                    // Half of the top-ups are sold at 90 percent. The division comes last so that
                    // little is lost, and the rest is cut off: 5 visits at 35 give 175, and 90
                    // percent of that becomes 157.
                    const qint64 yuan = t.count * card.price * (rng.chance(50) ? 90 : 100) / 100;
                    t.amount = Fixed4::fromInt(yuan);
                    t.amountText = QString::number(yuan);
                    if (rng.chance(30))
                        t.remark = QStringLiteral("办卡优惠");
                    check(customers::topUpCard(ctx, t), QStringLiteral("count card of %1").arg(c.code));
                }
            }
        }
        tx.commit();
        // Reported after the commit, so the count covers only customers already written.
        say(QStringLiteral("customers %1/%2").arg(done).arg(options.customers));
    }
}

} // namespace

// Creates the set at path, which must not exist yet, and throws when any step fails. Sizes and
// seed come from options; progress is told of each stage and batch.
void createSampleSet(const QString& path, const NewSetOptions& options, const Progress& progress)
{
    // progress may be an empty function, and calling that would throw, so each message goes
    // through this check.
    const auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    // This must stay ahead of the try block: the cleanup there deletes the file at path, and a set
    // that was already there would be lost.
    if (QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("%1 already exists").arg(path).toStdString());
    schema::createAccountSetFile(path);

    const QString conn = QStringLiteral("drevola-sample");
    // db and ctx both hold the connection and live inside this block. They are gone before
    // closeConnection runs below, as Qt expects no copies in use when a connection is removed.
    try {
        QSqlDatabase db = db::openSqlite(conn, path);
        // Master data of a new set: a lost run is simply made again.
        db::exec(db, QStringLiteral("pragma synchronous=OFF"));
        // The sample shop brings its own lists in place of the first-day rows.
        schema::removeFirstDayRows(db);
        // Changing one count shifts what follows: with more suppliers the same seed gives other
        // parts and other customers. The repair registers stay the same, since they get the seed
        // and not this generator.
        Rng rng(options.seed);
        ledger::Context ctx;
        ctx.db = db;
        ctx.operatorName = QStringLiteral("admin");
        ctx.operatorCode = QStringLiteral("01");
        // Made on the first day of 2020: a large run of documents after it still finds some six
        // years up to today at about a hundred a day.
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0, 0));
        // A clock that stands still: the parts and their opening stock are saved with this one
        // time. addCustomers later sets a moving clock in its own copy.
        ctx.clock = [start] { return start; };
        db::exec(db, QStringLiteral("update Sys_Setup set SPid=1"));

        say(QStringLiteral("models"));
        QStringList leaves;
        {
            db::Transaction tx(db);
            for (const QString& maker : kMakers) {
                const QString m = addModel(db, masterdata::kAllModels, maker);
                const int series = rng.between(3, 6);
                for (int s = 0; s < series; ++s) {
                    const QString name = kSeries.at((s + rng.below(kSeries.size())) % kSeries.size());
                    const QString sc = addModel(db, m, maker + name);
                    const int years = rng.between(2, 4);
                    // Picks a start that leaves room for a run of consecutive years. With 3 of the
                    // 8 years first is at most 5, so first + 2 is still the last valid index.
                    const int first = rng.below(kYears.size() - years + 1);
                    for (int y = 0; y < years; ++y) {
                        const QString yc = addModel(db, sc, maker + name + kYears.at(first + y));
                        // A year node stays in the list even when an engine node is added below
                        // it, so parts can belong to either level.
                        leaves << yc;
                        if (rng.chance(40))
                            leaves << addModel(db, yc, maker + name + kYears.at(first + y) + u' ' + rng.pick(kEngines));
                    }
                }
            }
            tx.commit();
        }

        say(QStringLiteral("warehouses, employees, payment methods"));
        QStringList salesmen;
        {
            db::Transaction tx(db);
            // Each warehouse gets its own second, from 08:00:00 to 08:00:05.
            for (int i = 0; i < kWarehouses.size(); ++i)
                check(masterdata::addWarehouse(db, kWarehouses.at(i), QTime(8, 0, i)), QStringLiteral("warehouse"));
            QStringList used;
            for (int i = 0; i < 12; ++i) {
                QString name = personName(rng);
                // Names must be unique here because customers refer to their salesman by name, not
                // by code.
                while (used.contains(name))
                    name = personName(rng);
                used << name;
                masterdata::EmployeeInput e;
                e.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                e.name = name;
                // The first four of the twelve are sales staff and the other eight work in repair.
                // Only the names of the four go into the list used for customers.
                e.section = i < 4 ? QStringLiteral("销售部") : QStringLiteral("维修部");
                e.repair = i >= 4;
                if (!e.repair)
                    salesmen << name;
                check(masterdata::saveEmployee(db, e), QStringLiteral("employee"));
            }
            for (const char* method : {"现金", "工商银行", "建设银行", "微信", "支付宝"})
                check(masterdata::addSettlement(db, QString::fromUtf8(method), money2(rng, 0, 500000)), QStringLiteral("payment method"));
            tx.commit();
        }

        say(QStringLiteral("suppliers"));
        {
            db::Transaction tx(db);
            for (int i = 0; i < options.suppliers; ++i) {
                masterdata::SupplierInput s;
                s.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                // The running number makes the name unique even when city and brand are drawn
                // again.
                s.name = cat({rng.pick(kCities), rng.pick(kBrands), QStringLiteral("汽配%1号").arg(i + 1)});
                s.linkman = personName(rng);
                // The ten digits run from 3000000000 to 3999999999 and follow a 1, giving mobile
                // numbers that begin with 13. The LL suffix makes the sum 64 bits wide, as it does
                // not fit a 32-bit int.
                s.tel = QStringLiteral("1%1").arg(3000000000LL + rng.below(1000000000), 10, 10, QLatin1Char('0'));
                s.address = cat({rng.pick(kCities), QStringLiteral("市汽配城%1号").arg(rng.between(1, 500))});
                if (rng.chance(30))
                    s.opening = money2(rng, 100, 50000);
                // Each supplier is saved one second after the one before, so no two share a time.
                check(masterdata::saveSupplier(db, s, start.addSecs(i)), QStringLiteral("supplier"));
            }
            tx.commit();
        }

        // Parts are committed in batches as customers are: 5000 parts take three transactions of
        // 2000, 2000 and 1000.
        const int batch = 2000;
        for (int done = 0; done < options.parts;) {
            db::Transaction tx(db);
            const int end = std::min(options.parts, done + batch);
            for (; done < end; ++done) {
                masterdata::PartInput p;
                p.id = QStringLiteral("%1").arg(done + 1, 5, 10, QLatin1Char('0'));
                p.name = cat({rng.pick(kPositions), rng.pick(kParts), rng.pick(kSuffixes)});
                // A part goes to a random year or engine node; without any it falls back to the
                // root of the model tree.
                p.model = leaves.isEmpty() ? masterdata::kAllModels : rng.pick(leaves);
                p.unit = rng.pick(kUnits);
                p.type = rng.chance(50) ? rng.pick(kEngines) : QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(26))).arg(rng.between(100, 9999));
                p.brand = rng.pick(kBrands);
                p.address = rng.pick(kPlaces);
                p.imported = rng.chance(10);
                p.purchase1 = money2(rng, 5, 3000);
                p.purchase2 = p.purchase1;
                p.purchase3 = p.purchase1;
                // Prices are marked up from the purchase price: 20.00 gives trade prices of 24.00,
                // 23.00 and 22.00, a retail price of 29 without decimals and a minimum equal to
                // the lowest trade price. The factors are read from text so that they are exact
                // decimals and not binary fractions.
                p.trade1 = p.purchase1 * Fixed4::fromString(QStringLiteral("1.2"));
                p.trade2 = p.purchase1 * Fixed4::fromString(QStringLiteral("1.15"));
                p.trade3 = p.purchase1 * Fixed4::fromString(QStringLiteral("1.1"));
                p.retail = (p.purchase1 * Fixed4::fromString(QStringLiteral("1.45"))).rounded(0);
                p.minimum = p.trade3;
                // Half of the list is 1, so about every second part is packed singly.
                p.packQty = Fixed4::fromInt(rng.pick(QList<int>{1, 1, 1, 2, 4, 10}));
                p.weight = Fixed4::fromUnits(std::int64_t(rng.between(1, 2000)) * 100);
                // The ranges do not meet: the upper stock limit is at least 20 and the lower one
                // at most 10, so they can never cross.
                p.stockUp = rng.between(20, 200);
                p.stockDown = rng.between(0, 10);
                p.shelf = QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(8))).arg(rng.between(1, 40), 2, 10, QLatin1Char('0'));
                p.stopped = rng.chance(2);
                // The part is saved first because the opening stock below refers to its id.
                check(masterdata::addPart(ctx, p), QStringLiteral("part %1").arg(p.id));
                if (rng.chance(60)) {
                    const int wares = rng.chance(25) ? 2 : 1;
                    // The last of the six warehouses is never the first choice, so first + 1 stays
                    // in range. A part kept in two warehouses gets two neighbours from the list,
                    // never the same one twice.
                    const int first = rng.below(kWarehouses.size() - 1);
                    for (int w = 0; w < wares; ++w) {
                        // Opening stock is valued at 95 percent of the purchase price, rounded to
                        // cents: 10.01 gives 9.5095 and so 9.51.
                        const Fixed4 cost = (p.purchase1 * Fixed4::fromString(QStringLiteral("0.95"))).rounded(2);
                        check(masterdata::saveOpeningStock(ctx, {kWarehouses.at(first + w), p.id, Fixed4::fromInt(rng.between(1, 50)), cost, {}}),
                              QStringLiteral("opening stock %1").arg(p.id));
                    }
                }
            }
            tx.commit();
            say(QStringLiteral("parts %1/%2").arg(done).arg(options.parts));
        }
        // With no customers wanted the whole step is left out, so the set has no walk-in customer,
        // customer types or card names from here either.
        if (options.customers > 0) {
            addCustomers(ctx, rng, options, salesmen, start, say);
        }
        say(QStringLiteral("repair items, categories, fault descriptions"));
        addRepairRegisters(db, options.seed);
        // No statistics yet: taken now, while the movements are the opening stock alone, they
        // would mislead every plan once documents are posted. The program and the poster take
        // them when the set has its shape (db::keepStatistics).
    } catch (...) {
        // A half-made set is of no use: nothing is left behind.
        db::closeConnection(conn);
        // The connection is closed first, since Windows does not delete a file that is still open.
        // SQLite can leave -wal and -shm files beside the database; removing one that is not there
        // just returns false.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        // Passes the original exception on, so the caller still learns which record was refused.
        throw;
    }
    db::closeConnection(conn);
}

} // namespace sample
