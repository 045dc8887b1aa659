// The repair registers of a sample set: repair items (some with a mechanic's commission),
// repair categories and fault descriptions.
#include "platform/Db.h"
#include "repair/intake/RepairItems.h"
#include "repair/intake/RepairLists.h"
#include "tools/SampleCommon.h"
#include "tools/SampleSet.h"

#include <stdexcept>

namespace sample {

using money::Fixed4;

namespace {

// Each job is crossed with each object below: 8 jobs times 39 objects gives 312 possible items,
// which still fit the three-digit codes.
const QStringList kJobs{"更换", "检修", "拆装", "清洗", "调整", "紧固", "校正", "保养"};
const QStringList kObjects{"机油", "机滤", "空滤", "汽滤", "空调滤芯", "火花塞", "刹车片", "刹车盘", "刹车油", "离合器片",
                           "正时皮带", "发电机", "起动机", "水泵", "节温器", "散热器", "前减震器", "后减震器", "球头", "方向机",
                           "半轴", "轮胎", "轮毂轴承", "雨刮电机", "大灯", "尾灯", "玻璃升降器", "门锁", "后视镜", "空调压缩机",
                           "蒸发器", "冷凝器", "喷油嘴", "节气门", "氧传感器", "三元催化器", "排气管", "变速箱油", "蓄电池"};
const QStringList kCategories{"小修", "中修", "大修", "保养", "钣金", "喷漆", "美容", "事故车", "保险理赔", "返修"};
const QStringList kFaults{"发动机异响", "怠速不稳", "启动困难", "刹车跑偏", "刹车异响", "方向盘抖动", "空调不制冷", "水温过高",
                          "机油灯亮", "故障灯亮", "漏油", "漏水", "换挡冲击", "底盘异响", "轮胎偏磨", "电瓶亏电", "灯光不亮",
                          "车门异响", "油耗偏高", "加速无力"};

} // namespace

// Writes all three registers in one transaction, committed at the very end. The first save that is
// refused throws std::runtime_error, so the commit is not reached and createSampleSet discards the
// whole file.
void addRepairRegisters(const QSqlDatabase& db, std::uint64_t seed)
{
    // Its own stream, so the rest of the set stays what the same options always gave.
    Rng rng(seed ^ 0x52455041ULL);
    db::Transaction tx(db);
    int n = 0;
    for (const QString& job : kJobs)
        for (const QString& object : kObjects) {
            if (!rng.chance(95))
                continue;
            repairintake::RepairItemInput in;
            // n goes up only for pairs that passed the draw above, so the codes run without gaps:
            // the first kept item is WX001, the twelfth WX012.
            in.code = QStringLiteral("WX%1").arg(++n, 3, 10, QLatin1Char('0'));
            // Neither list repeats an entry and the jobs are all two characters long, so no two
            // items get the same name.
            in.name = job + object;
            in.hours = Fixed4::fromInt(rng.between(1, 6));
            in.fee = Fixed4::fromInt(rng.pick(QList<int>{20, 30, 40, 50, 60, 80}));
            // When this draw misses, the field stays as RepairItemInput set it up and no amount is
            // drawn.
            if (rng.chance(30))
                in.commission = Fixed4::fromInt(rng.between(5, 40));
            if (!repairintake::saveRepairItem(db, in).ok())
                throw std::runtime_error("repair item " + in.code.toStdString());
        }
    for (const QString& c : kCategories)
        if (!repairintake::saveLookupEntry(db, repairintake::LookupKind::Category, true, c, {}).ok())
            throw std::runtime_error("repair category");
    for (const QString& f : kFaults)
        if (!repairintake::saveLookupEntry(db, repairintake::LookupKind::Fault, true, f, {}).ok())
            throw std::runtime_error("fault description");
    tx.commit();
}

} // namespace sample
