/*
 * Holds the fixed table of documents whose print templates can be designed, and makes sample data
 * to preview them. Small helpers turn space-separated name lists into the variables and dataset
 * fields of the entries in designKinds(). withTemplateNames() copies such an entry and adds what a
 * template reads beyond it; fillSample() then gives a report a value for each variable and sample
 * lines for each dataset of the entry it is passed. The sample amounts in sampleVariable() and the
 * prices in sampleLines() are tied together, so a change to one needs the other changed too.
 */
#include "docservices/designer/DesignKinds.h"

#include "platform/report/DataSet.h"
#include "platform/report/Expression.h"
#include "platform/report/MoneyWords.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"

#include <QHash>

namespace designer {

namespace {

// Splits on single spaces and drops empty parts, so a doubled or trailing space in a list is
// harmless. It also means that no name in these lists can itself contain a space.
QStringList words(const char* text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); }

const char* const kCompany = "单位名称 单位地址 邮政编码 单位联系电话 传真号码 网址";

// Puts the names shared through kCompany in front of the document's own; passing false for company
// leaves them out, as the two voucher entries do.
QStringList vars(const char* own, bool company = true)
{
    QStringList out;
    if (company)
        out << words(kCompany);
    out << words(own);
    return out;
}

// The goods lines sit in the first dataset and the work lines in the second. Documents with both,
// such as gjd, list parts() before labour(), and that order is kept in KindInfo::datasets.
DataSetFields parts(const char* fields) { return {report::kDataSet1, QStringLiteral("配件明细"), words(fields)}; }
DataSetFields labour(const char* fields) { return {report::kDataSet2, QStringLiteral("维修项目"), words(fields)}; }

// The field lists keep the spelling the templates use. Letter case matters little later on, since
// withTemplateNames() compares field names without case and sampleLines() lowers them before
// looking up a value.
const char* const kGoods = "P_ID P_Name P_Type P_Unit P_Import dj sl zje bz";
const char* const kGoodsRated = "P_ID P_Name P_Type P_Unit P_Import dj sl dzl zje bz";
const char* const kStockLines = "P_ID P_Name P_Unit P_Import dj sl zje bz";
const char* const kLossLines = "P_ID P_Name P_Unit P_Import dj sl zje bz id ztsm Date_Time W_Name Personnel_Name";
// Holds the same fields as kGoodsRated but serves only wxd and wxjsd, so a repair field can be
// added here without touching the sales documents.
const char* const kRepairParts = "P_ID P_Name P_Type P_Unit P_Import dj sl dzl zje bz";
const char* const kRepairLabour = "Auto_ID P_ID R_Name dj sl dzl ze Personnel_Name bz";
// The compiler joins the quoted pieces with nothing between them, so the space at the end of each
// piece is needed: without it the last name of one line and the first of the next would become one
// unknown variable.
const char* const kRepairVars =
    "客户 联系人 联系电话 联系地址 日期 单号 车牌号码 品牌车型 交车日期 经办人 其它费用 费用大写 费用小写 实收大写 "
    "实收小写 优惠金额 欠款金额 结算方式 备注 故障描述 进厂时间 预交车时 现存油量 进厂里程 发动机号 车架号 送修人电话 "
    "维修类别 下次保养 客户欠款 预付款扣除";
const char* const kVoucherVars = "收款单位 付款单位 附加内容 金额大写 金额小写 经办人 结算方式 日期 单号";

// The caption is decoded as UTF-8 because it holds Chinese text, while base and button are plain
// Latin identifiers. The lists are taken by value and moved into the result, so the temporaries
// built in the table are not copied again.
KindInfo kind(const char* base, const char* caption, const char* button, QStringList variables, QList<DataSetFields> sets)
{
    return {QString::fromLatin1(base), QString::fromUtf8(caption), QString::fromLatin1(button), std::move(variables),
            std::move(sets)};
}

} // namespace

// The list is built on the first call and then shared by all callers as a constant. Pointers and
// references to its entries therefore stay valid for the rest of the program.
const QList<KindInfo>& designKinds()
{
    // Button numbers are written out because they do not follow the position: Button12 is not
    // used, so the twelfth entry, pgd, has Button13.
    static const QList<KindInfo> kinds = {
        kind("rkd", "入库单", "Button1",
             vars("供货商 联系人 联系电话 联系地址 日期 单号 收货仓库 经办人 应付金额 实付金额 优惠金额 欠款金额 备注 发票号 "
                  "结算方式"),
             {parts(kGoods)}),
        kind("thd", "采购退货单", "Button2",
             vars("供货商 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 应收金额 实收金额 优惠金额 欠款金额 备注 发票号 "
                  "结算方式"),
             {parts(kGoods)}),
        kind("xsd", "销售单", "Button3",
             vars("客户 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 应收金额 实收金额 优惠金额 欠款金额 备注 发票号 结算方式 "
                  "客户欠款 预付款扣除 客户编号 客户类型"),
             {parts(kGoodsRated)}),
        kind("xsthd", "销售退货单", "Button4",
             vars("客户 联系人 联系电话 日期 单号 收货仓库 经办人 应付金额 实付金额 优惠金额 欠款金额 备注 发票号 结算方式"),
             {parts(kGoodsRated)}),
        kind("gjd", "估价单", "Button5",
             vars("客户 联系人 联系电话 日期 单号 车牌号码 品牌车型 经办人 其它费用 费用大写 费用小写 备注 故障描述 进厂时间 "
                  "预交车时 现存油量 进厂里程 发动机号 车架号 送修人电话 维修类别"),
             {parts("Auto_ID P_ID P_Name P_Unit dj sl dzl zje bz Replace_ZT"), labour("Auto_ID P_ID R_Name dj sl dzl ze bz")}),
        kind("wxd", "快修单", "Button6", vars(kRepairVars), {parts(kRepairParts), labour(kRepairLabour)}),
        kind("dbd", "调拔单", "Button7", vars("日期 单号 收货仓库 发货仓库 经办人 备注"), {parts(kStockLines)}),
        kind("bsd", "报损单", "Button8", vars("日期 单号 报损仓库 经办人 备注"), {parts(kLossLines)}),
        kind("byd", "报溢单", "Button9", vars("日期 单号 报溢仓库 经办人 备注"), {parts(kLossLines)}),
        kind("fkd", "付款单", "Button10", vars(kVoucherVars, false), {}),
        kind("skd", "收款单", "Button11", vars(kVoucherVars, false), {}),
        kind("pgd", "派工单", "Button13",
             vars("客户 联系人 联系电话 日期 单号 车牌号码 品牌车型 发动机号 车架号 预计完工 经办人 现存油量 进厂里程 备注"),
             {labour("P_ID R_Name dj sl dzl ze Personnel_Name bz")}),
        kind("lld", "领料单", "Button14", vars("客户 联系人 联系电话 日期 单号 出货仓库 经办人 备注 车牌号码"),
             {parts("P_ID P_Name P_Unit dj sl dzl zje bz")}),
        kind("wxjsd", "维修结算", "Button15", vars(kRepairVars), {parts(kRepairParts), labour(kRepairLabour)}),
    };
    return kinds;
}

// Matches the base name exactly, including case, and returns null for an unknown one, so callers
// must test the result. The pointer leads into the static table and must not be deleted.
const KindInfo* designKind(const QString& kind)
{
    for (const KindInfo& k : designKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// Walks bands, items and expression segments in template order and appends each name not yet
// listed. The kind's own names thus keep their places at the front, and the same template gives
// the same order each time.
KindInfo withTemplateNames(const KindInfo& kind, const report::Template& tpl)
{
    // A copy, so the shared table stays as it is: the lists detach from it as soon as they are
    // written to.
    KindInfo out = kind;
    // Finds a dataset by name without regard to case and adds an empty one, captioned with its own
    // name, when the kind has none. The reference points into out.datasets and may dangle after
    // the next append, so it must be used at once and not kept.
    auto fieldsOf = [&out](const QString& dataset) -> QStringList& {
        for (DataSetFields& d : out.datasets)
            if (d.name.compare(dataset, Qt::CaseInsensitive) == 0)
                return d.fields;
        out.datasets << DataSetFields{dataset, dataset, {}};
        return out.datasets.last().fields;
    };
    auto addField = [](QStringList& fields, const QString& name) {
        if (!fields.contains(name, Qt::CaseInsensitive))
            fields << name;
    };
    for (const report::Band& band : tpl.bands) {
        // A band that names no dataset reads the first one, the same rule DesignModel::addField()
        // follows.
        const QString bandSet = band.dataset.isEmpty() ? report::kDataSet1 : band.dataset;
        for (const report::Item& item : band.items) {
            for (const report::Segment& s : item.expr.segments) {
                // Variables are compared with case, unlike fields, so two spellings of one
                // variable are listed separately.
                if (s.kind == report::Segment::Variable && !out.variables.contains(s.text))
                    out.variables << s.text;
                else if ((s.kind == report::Segment::Field || s.kind == report::Segment::Sum
                          || s.kind == report::Segment::PageSum)
                         && !s.text.isEmpty())
                    addField(fieldsOf(s.dataset.isEmpty() ? bandSet : s.dataset), s.text);
            }
        }
    }
    return out;
}

// Each text is in the bracket form that template texts are written in, so it can serve as an
// item's text as it stands.
const QList<SystemValue>& systemValues()
{
    static const QList<SystemValue> values = {
        {QStringLiteral("行号"), QStringLiteral("[line()]")},
        {QStringLiteral("页码"), QStringLiteral("[page()]")},
        {QStringLiteral("总页数"), QStringLiteral("[pages()]")},
        {QStringLiteral("打印时间"), QStringLiteral("[now(yyyy-MM-dd hh:mm)]")},
    };
    return values;
}

// Looks for an exact name first, then for a known ending, and falls back to the name itself, so
// that a variable without a sample still shows where it will print.
QString sampleVariable(const QString& name)
{
    static const QHash<QString, QString> samples = {
        {QStringLiteral("单位名称"), QStringLiteral("恒通汽配维修中心")},
        {QStringLiteral("单位地址"), QStringLiteral("滨江区江南大道 128 号")},
        {QStringLiteral("邮政编码"), QStringLiteral("310051")},
        {QStringLiteral("单位联系电话"), QStringLiteral("0571-86001234")},
        {QStringLiteral("传真号码"), QStringLiteral("0571-86001235")},
        {QStringLiteral("网址"), QStringLiteral("www.example.cn")},
        {QStringLiteral("日期"), QStringLiteral("2024-05-06 10:21:33")},
        {QStringLiteral("单号"), QStringLiteral("CK20240506-0017")},
        {QStringLiteral("经办人"), QStringLiteral("张明")},
        {QStringLiteral("客户"), QStringLiteral("杭州顺达物流有限公司")},
        {QStringLiteral("供货商"), QStringLiteral("广州鹏达汽配有限公司")},
        {QStringLiteral("联系人"), QStringLiteral("陈经理")},
        {QStringLiteral("联系电话"), QStringLiteral("13800571234")},
        {QStringLiteral("车牌号码"), QStringLiteral("浙A·12345")},
        {QStringLiteral("品牌车型"), QStringLiteral("丰田卡罗拉")},
        {QStringLiteral("结算方式"), QStringLiteral("现金")},
        {QStringLiteral("客户欠款"), QStringLiteral("客户欠款：120.00")},
        {QStringLiteral("预付款扣除"), QStringLiteral("预付款扣除：50.00")},
        {QStringLiteral("发票号"), QStringLiteral("No.0045821")},
        {QStringLiteral("备注"), QStringLiteral("月结")},
        // The amounts of the sample lines: 497.60 due, 7.60 off, 450.00 paid, 40.00 owed.
        {QStringLiteral("应收金额"), QStringLiteral("497.60")},
        {QStringLiteral("应付金额"), QStringLiteral("497.60")},
        {QStringLiteral("费用小写"), QStringLiteral("497.60")},
        {QStringLiteral("优惠金额"), QStringLiteral("7.60")},
        {QStringLiteral("实收金额"), QStringLiteral("450.00")},
        {QStringLiteral("实付金额"), QStringLiteral("450.00")},
        {QStringLiteral("实收小写"), QStringLiteral("450.00")},
        {QStringLiteral("欠款金额"), QStringLiteral("40.00")},
        {QStringLiteral("其它费用"), QStringLiteral("0.00")},
        {QStringLiteral("金额小写"), QStringLiteral("￥450.00")},
    };
    if (samples.contains(name))
        return samples.value(name);
    // Must come before the test for the general ending below, which this name also matches and
    // which would give the paid 450 instead of the 497.60 shown by 费用小写.
    if (name == QStringLiteral("费用大写"))
        return report::DXRmb(money::Fixed4::fromString(QStringLiteral("497.60")));
    if (name.endsWith(QStringLiteral("大写")))
        return report::DXRmb(money::Fixed4::fromString(QStringLiteral("450")));
    // One ending covers the receiving, issuing, loss and surplus warehouses of the different
    // documents.
    if (name.endsWith(QStringLiteral("仓库")))
        return QStringLiteral("总仓");
    return name;
}

// Builds the values of each row in the order of fields.fields, because the dataset is created with
// those names as its columns and each row has to line up with them.
report::DataSet sampleLines(const DataSetFields& fields, int rows)
{
    // With dj × sl × dzl the rows come to 180 × 2 × 1 = 360, 35 × 1 × 1 = 35 and 28.5 × 4 × 0.9 =
    // 102.60, together the 497.60 that sampleVariable() shows as due. The keys are lower case to
    // match the lowered field names.
    static const QList<QVariantMap> lines = {
        {{QStringLiteral("p_id"), QStringLiteral("BP-0012")}, {QStringLiteral("p_name"), QStringLiteral("前刹车片")},
         {QStringLiteral("r_name"), QStringLiteral("更换前刹车片")}, {QStringLiteral("p_type"), QStringLiteral("TY-CR-01")},
         {QStringLiteral("dj"), 180.0}, {QStringLiteral("sl"), 2.0}, {QStringLiteral("dzl"), 1.0}},
        {{QStringLiteral("p_id"), QStringLiteral("OF-3301")}, {QStringLiteral("p_name"), QStringLiteral("机油滤清器")},
         {QStringLiteral("r_name"), QStringLiteral("更换机油")}, {QStringLiteral("p_type"), QStringLiteral("OF-33")},
         {QStringLiteral("dj"), 35.0}, {QStringLiteral("sl"), 1.0}, {QStringLiteral("dzl"), 1.0}},
        {{QStringLiteral("p_id"), QStringLiteral("SP-2208")}, {QStringLiteral("p_name"), QStringLiteral("铱金火花塞")},
         {QStringLiteral("r_name"), QStringLiteral("四轮定位")}, {QStringLiteral("p_type"), QStringLiteral("IK20")},
         {QStringLiteral("dj"), 28.5}, {QStringLiteral("sl"), 4.0}, {QStringLiteral("dzl"), 0.9}},
    };
    report::DataSet ds(fields.fields);
    for (int r = 0; r < rows; ++r) {
        // Asking for more rows than there are samples starts again from the first one, so row 4
        // repeats row 1 apart from its running number.
        const QVariantMap& line = lines[r % lines.size()];
        // The dzl factor counts even when the document has no such field, which keeps the total at
        // 497.60 for all kinds.
        const double amount = line.value(QStringLiteral("dj")).toDouble() * line.value(QStringLiteral("sl")).toDouble()
            * line.value(QStringLiteral("dzl")).toDouble();
        QVariantList values;
        for (const QString& f : fields.fields) {
            const QString key = f.toLower();
            if (line.contains(key))
                values << line.value(key);
            else if (key == QLatin1String("zje") || key == QLatin1String("ze"))
                values << amount;
            else if (key == QLatin1String("auto_id") || key == QLatin1String("p_import") || key == QLatin1String("replace_zt"))
                values << r + 1;
            else if (key == QLatin1String("p_unit"))
                values << QStringLiteral("个");
            else if (key == QLatin1String("personnel_name"))
                values << QStringLiteral("王师傅");
            else if (key == QLatin1String("w_name"))
                values << QStringLiteral("总仓");
            else if (key == QLatin1String("date_time"))
                values << QStringLiteral("2024-05-06 10:21:33");
            else if (key == QLatin1String("bz"))
                values << QString();
            else
                values << f;
        }
        ds.appendRow(values);
    }
    return ds;
}

// Only names listed in kind get a value. Passing the result of withTemplateNames() also covers
// names that a template added for itself.
void fillSample(report::Report& report, const KindInfo& kind)
{
    for (const QString& v : kind.variables)
        report.setVariable(v, sampleVariable(v));
    for (const DataSetFields& d : kind.datasets)
        report.setDataSet(d.name, sampleLines(d));
}

} // namespace designer
