#include "tools/SampleSet.h"

#include "core/Schema.h"
#include "core/ledger/Context.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/OpeningStock.h"
#include "masterdata/PartService.h"
#include "masterdata/SettlementService.h"
#include "masterdata/SupplierService.h"
#include "masterdata/WarehouseService.h"
#include "platform/Db.h"

#include <QFile>
#include <QFileInfo>
#include <random>
#include <stdexcept>

namespace sample {

namespace {

using money::Fixed4;

// A fixed sequence per seed on every platform (std distributions are not portable).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_gen(seed) {}
    int below(int n) { return n <= 1 ? 0 : int(m_gen() % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937_64 m_gen;
};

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

Fixed4 money2(Rng& rng, int loCents, int hiCents) { return Fixed4::fromUnits(std::int64_t(rng.between(loCents, hiCents)) * 100); }

QString personName(Rng& rng)
{
    QString n = rng.pick(kSurnames) + rng.pick(kGiven);
    if (rng.chance(60))
        n += rng.pick(kGiven);
    return n;
}

// Adds a Part_Class node below father with the next code (eight digits of max(ID)+1), as the
// tree helpers do.
QString addModel(const QSqlDatabase& db, const QString& father, const QString& name)
{
    const int n = db::scalar(db, QStringLiteral("select coalesce(max(ID),0)+1 from Part_Class")).toInt();
    const QString code = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values(:v0,:v1,:v2,0,0)"),
             {father, code, name});
    return code;
}

void check(const masterdata::Outcome& o, const QString& what)
{
    if (!o.ok())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(what, o.message).toStdString());
}

} // namespace

void createSampleSet(const QString& path, const NewSetOptions& options, const Progress& progress)
{
    const auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    if (QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("%1 already exists").arg(path).toStdString());
    schema::createAccountSetFile(path);

    const QString conn = QStringLiteral("drevola-sample");
    try {
        QSqlDatabase db = db::openSqlite(conn, path);
        // Master data of a new set: a lost run is simply made again.
        db::exec(db, QStringLiteral("pragma synchronous=OFF"));
        Rng rng(options.seed);
        ledger::Context ctx;
        ctx.db = db;
        ctx.operatorName = QStringLiteral("admin");
        ctx.operatorCode = QStringLiteral("01");
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0, 0));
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
                    const int first = rng.below(kYears.size() - years + 1);
                    for (int y = 0; y < years; ++y) {
                        const QString yc = addModel(db, sc, maker + name + kYears.at(first + y));
                        leaves << yc;
                        if (rng.chance(40))
                            leaves << addModel(db, yc, maker + name + kYears.at(first + y) + u' ' + rng.pick(kEngines));
                    }
                }
            }
            tx.commit();
        }

        say(QStringLiteral("warehouses, employees, payment methods"));
        {
            db::Transaction tx(db);
            for (int i = 0; i < kWarehouses.size(); ++i)
                check(masterdata::addWarehouse(db, kWarehouses.at(i), QTime(8, 0, i)), QStringLiteral("warehouse"));
            QStringList used;
            for (int i = 0; i < 12; ++i) {
                QString name = personName(rng);
                while (used.contains(name))
                    name = personName(rng);
                used << name;
                masterdata::EmployeeInput e;
                e.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                e.name = name;
                e.section = i < 4 ? QStringLiteral("销售部") : QStringLiteral("维修部");
                e.repair = i >= 4;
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
                s.name = rng.pick(kCities) + rng.pick(kBrands) + QStringLiteral("汽配%1号").arg(i + 1);
                s.linkman = personName(rng);
                s.tel = QStringLiteral("1%1").arg(3000000000LL + rng.below(1000000000), 10, 10, QLatin1Char('0'));
                s.address = rng.pick(kCities) + QStringLiteral("市汽配城%1号").arg(rng.between(1, 500));
                if (rng.chance(30))
                    s.opening = money2(rng, 100, 50000);
                check(masterdata::saveSupplier(db, s, start.addSecs(i)), QStringLiteral("supplier"));
            }
            tx.commit();
        }

        const int batch = 2000;
        for (int done = 0; done < options.parts;) {
            db::Transaction tx(db);
            const int end = std::min(options.parts, done + batch);
            for (; done < end; ++done) {
                masterdata::PartInput p;
                p.id = QStringLiteral("%1").arg(done + 1, 5, 10, QLatin1Char('0'));
                p.name = rng.pick(kPositions) + rng.pick(kParts) + rng.pick(kSuffixes);
                p.model = leaves.isEmpty() ? masterdata::kAllModels : rng.pick(leaves);
                p.unit = rng.pick(kUnits);
                p.type = rng.chance(50) ? rng.pick(kEngines) : QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(26))).arg(rng.between(100, 9999));
                p.brand = rng.pick(kBrands);
                p.address = rng.pick(kPlaces);
                p.imported = rng.chance(10);
                p.purchase1 = money2(rng, 5, 3000);
                p.purchase2 = p.purchase1;
                p.purchase3 = p.purchase1;
                p.trade1 = p.purchase1 * Fixed4::fromString(QStringLiteral("1.2"));
                p.trade2 = p.purchase1 * Fixed4::fromString(QStringLiteral("1.15"));
                p.trade3 = p.purchase1 * Fixed4::fromString(QStringLiteral("1.1"));
                p.retail = (p.purchase1 * Fixed4::fromString(QStringLiteral("1.45"))).rounded(0);
                p.minimum = p.trade3;
                p.packQty = Fixed4::fromInt(rng.pick(QList<int>{1, 1, 1, 2, 4, 10}));
                p.weight = Fixed4::fromUnits(std::int64_t(rng.between(1, 2000)) * 100);
                p.stockUp = rng.between(20, 200);
                p.stockDown = rng.between(0, 10);
                p.shelf = QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(8))).arg(rng.between(1, 40), 2, 10, QLatin1Char('0'));
                p.stopped = rng.chance(2);
                check(masterdata::addPart(ctx, p), QStringLiteral("part %1").arg(p.id));
                if (rng.chance(60)) {
                    const int wares = rng.chance(25) ? 2 : 1;
                    const int first = rng.below(kWarehouses.size() - 1);
                    for (int w = 0; w < wares; ++w) {
                        const Fixed4 cost = (p.purchase1 * Fixed4::fromString(QStringLiteral("0.95"))).rounded(2);
                        check(masterdata::saveOpeningStock(ctx, {kWarehouses.at(first + w), p.id, Fixed4::fromInt(rng.between(1, 50)), cost}),
                              QStringLiteral("opening stock %1").arg(p.id));
                    }
                }
            }
            tx.commit();
            say(QStringLiteral("parts %1/%2").arg(done).arg(options.parts));
        }
        db::exec(db, QStringLiteral("analyze"));
    } catch (...) {
        // A half-made set is of no use: nothing is left behind.
        db::closeConnection(conn);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
    db::closeConnection(conn);
}

} // namespace sample
