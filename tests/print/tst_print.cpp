// The print family on a real account set: one seeded document of each kind, its print data
// against a fixed expected set, and its PDF read back as text.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/RemindForms.h"
#include "docservices/print/DocumentPrint.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/Db.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateFiles.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QtTest>
#include <functional>

using namespace docprint;

namespace {

// Seeds an account set with one document of each kind, turns each into print data and checks that
// data, the filled report and the text of its PDF against literals. The data goes from build or a
// Print function to fill, exportPdf and pdfText, and a failure at one stage ends that test row
// before the next. Qt Test calls init and cleanup around every test function and data row, so
// tests may update or delete seeded rows freely. The template folder, the login state and the
// registered document printers live outside the account set and have to be set or restored
// separately.
const QString kCompany = QStringLiteral("恒通汽配维修中心");

using Vars = QList<std::pair<QString, QString>>;

// Runs the statements in list order, one db::exec each. They are complete literals without bound
// values, so a quote inside a seeded text would have to be doubled.
void run(const QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& s : statements)
        db::exec(db, s);
}

// Writes the master rows that the documents refer to by code. Some codes in seedDocuments have no
// row here on purpose: supplier G009, customer K999 and labour item R002 exercise the fallbacks to
// a stored name or to a match by name. Adding them here would change what those rows test.
void seedMasters(const QSqlDatabase& db)
{
    // The sign of C_Money decides the balance note: -50 prints as 客户预付：50.00, while a positive
    // balance prints as 客户欠款. C_Type 00000002 matches Child_Num in Customer_Type, which is where
    // the printed 单位客户 comes from.
    run(db, {
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values('P001','前刹车片','套','TY-01'),('P002','机油滤清器','个','OF-33')",
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address) "
        "values('G001','鹏达汽配','陈经理','020-81234567','白云区机场路18号')",
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','单位客户')",
        "insert into CustomerBasic(C_ID,C_Name,C_Type,C_Linkman,C_Tel,C_Address,C_Money) "
        "values('K001','李建国','00000002','李先生','13905710001','滨江区长河街道8号',-50)",
        "insert into RepairBasic(R_ID,R_Name) values('R001','更换刹车片')",
    });
}

// One document of every kind, as the postings leave them (returns keep their money negated).
void seedDocuments(const QSqlDatabase& db)
{
    // The expected values in everyKind_data are worked out from these figures, so change both
    // together. What is still owed is the amount less paid, discount and deducted prepayment: the
    // receipt leaves 500 − 300 − 20 = 180, the sale 342 − 300 − 2 − 30 = 10. Quantities leaving
    // stock by return, transfer or loss are negative here and positive in print. On the repair
    // order wx_zt separates goods (0) from labour (1).
    run(db, {
        // Purchase receipt: 2 × 180 + 4 × 35 = 500.
        "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,YF_je,SF_je,YH_je,bz) "
        "values('RK20261214-0001',1,'2026-12-14 09:00:00','G001','鹏达汽配旧名','总仓','FP001','张明','现金',500,300,20,'月结')",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,W_Name,bz) values"
        "('RK20261214-0001',2,'配件进货','P001',180,2,'总仓','原厂'),('RK20261214-0001',2,'配件进货','P002',35,4,'总仓','')",
        // Purchase return to a supplier whose row is gone.
        "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je) "
        "values('CT20261214-0001',2,'2026-12-14 10:00:00','G009','旧供货商','总仓','张明','现金',-70,-70,0)",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,W_Name) values('CT20261214-0001',3,'配件退货','P002',35,-2,'总仓')",
        // Sale: 2 × 180 × 0.9 + 18 = 342, 30 of prepayment deducted.
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,YS_je,SS_je,YH_je,YFK_JE,bz) "
        "values('CK20261214-0001',1,'2026-12-14 11:00:00','K001','李建国','总仓','','张明','微信',342,300,2,30,'')",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,W_Name) values"
        "('CK20261214-0001',4,'配件销售','P001',180,2,0.9,'总仓'),('CK20261214-0001',4,'配件销售','P002',18,1,1,'总仓')",
        // Sales return of 100.
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je) "
        "values('XT20261214-0001',2,'2026-12-14 12:00:00','K001','李建国','总仓','张明','现金',-100,-100,0)",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,W_Name) values('XT20261214-0001',5,'销售退货','P001',100,-1,1,'总仓')",
        // Repair order whose customer code no longer matches: 360 parts + 120 labour + 50 other.
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,YFK_JE,Other_je,"
        "CarNO,CType,Linkman,Tel,JC_Date_Time,wxlb,Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,Next_by,bz) "
        "values('WX20261214-0001',4,'2026-12-14 13:00:00','K999','李建国','总仓','张明','微信',530,500,0,0,50,"
        "'浙A3K721','丰田卡罗拉','李先生','13905710001','2026-12-14 17:00:00','一般维修','2026-12-14 09:10:00',"
        "'2026-12-14 17:30:00','1/2',56230,'13905710002','制动异响','2ZR-1234567','LFMAP22C8D0123456','2027-06-14','旧件带走')",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,wx_zt,W_Name) values('WX20261214-0001',6,'维修销售','P001',180,2,1,0,'总仓')",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,wx_zt,ze,Personnel_Name_wx) "
        "values('WX20261214-0001',6,'维修项目','R001',80,1.5,1,1,120,'王师傅')",
        // Estimate: amounts as stored, 324 + 120 + 150.
        "insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,C_Type,Personnel_Name,pj_je,wx_je,Other_je,C_Linkman,C_Tel,wxlb,"
        "Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,P_ID,P_Name,P_Unit,dj,sl,dzl,zje,bz,Replace_ZT,wx_zt) values"
        "('GJ20261214-0001','2026-12-14 08:00:00','K001','李建国','浙A3K721','丰田卡罗拉','张明',324,120,150,'李先生','13905710001',"
        "'一般维修','2026-12-14 08:00:00','2026-12-15 17:00:00','1/4',56000,'13905710002','刹车异响','2ZR-1234567','LFMAP22C8D0123456',"
        "'P001','前刹车片','套',180,2,0.9,324,'',1,0),"
        "('GJ20261214-0001','2026-12-14 08:00:00','K001','李建国','浙A3K721','丰田卡罗拉','张明',324,120,150,'李先生','13905710001',"
        "'一般维修','2026-12-14 08:00:00','2026-12-15 17:00:00','1/4',56000,'13905710002','刹车异响','2ZR-1234567','LFMAP22C8D0123456',"
        "'R002','四轮定位','',150,1,0.8,120,'会员价',0,1)",
        // Transfer: the sending half first.
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,W_Name,Personnel_Name,Date_Time) values"
        "('DB20261214-0001',7,'调拔出库','P001',150,-3,'总仓','张明','2026-12-14 14:00:00'),"
        "('DB20261214-0001',8,'调拔入库','P001',150,3,'二号仓','张明','2026-12-14 14:00:00')",
        // Loss and overflow.
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,W_Name,Personnel_Name,Date_Time) values"
        "('BS20261214-0001',9,'配件报损','P002',30,-2,'总仓','张明','2026-12-14 15:00:00')",
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,W_Name,Personnel_Name,Date_Time) values"
        "('BY20261214-0001',10,'盘点报溢','P001',150,1,'二号仓','李华','2026-12-14 16:00:00')",
        // Vouchers.
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,SS,bz,Personnel_Name,Settlement) "
        "values('SK20261214093000',3,'2026-12-14 09:30:00','K001','李建国',1200,'结清货款','张明','银行转账')",
        "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,SF,bz,Personnel_Name,Settlement) "
        "values('FK20261214093000',3,'2026-12-14 09:30:00','G001','鹏达汽配',800.5,'付十一月货款','张明','现金')",
    });
}

// A line value as the tests write it: numbers without padding zeros.
QString cell(const QVariant& v)
{
    // Only doubles are normalised. Text and integers take the plain conversion below, and a null
    // value becomes an empty string, as in the P002||18 line expected once that part's row is
    // gone.
    if (v.typeId() == QMetaType::Double) {
        // Going through Fixed4 with four places removes binary noise, so a computed 2 × 180 × 0.9
        // compares as 324 whatever its last bits are.
        QString s = money::Fixed4::fromVariant(v).toString(4);
        // The decimal point stops this loop, so zeros of the whole part survive: 180.0000 becomes
        // 180. and then 180, while 0.9000 becomes 0.9. With no decimals in the text, 180 would be
        // cut to 18.
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    }
    return v.toString();
}

// Renders the chosen fields of each line as one text joined by bars, in the order of the field
// list. An absent data set and one without rows both give an empty list, so callers that care
// about the difference check has_value themselves.
QStringList rows(const std::optional<report::DataSet>& ds, const QStringList& fields)
{
    QStringList out;
    if (!ds)
        return out;
    for (int r = 0; r < ds->rowCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields) {
            const int i = ds->fieldIndex(f);
            // A field the data set lacks shows up by name in the result instead of reading an
            // invalid column. A misspelt or dropped field therefore fails with a readable
            // difference, and the estimate row even expects this text.
            cells << (i < 0 ? QStringLiteral("<no %1>").arg(f) : cell(ds->value(r, i)));
        }
        out << cells.join(u'|');
    }
    return out;
}

// Keeps the order of names(), and the result is compared as a list. A missing, additional or
// reordered variable therefore fails the test just as a wrong value does.
Vars vars(const PrintData& d)
{
    Vars out;
    for (const QString& n : d.variables.names())
        out.append({n, d.variables.value(n)});
    return out;
}

// Runs the external pdftotext program, which must be on the path; the last argument, a dash, sends
// the text to standard output. If the program cannot start, the result is empty, and the failure
// appears later as a text not found in the PDF.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Field lists shared by the data rows; their order is the order of the parts in the expected line
// texts. Reordering one means rewriting each expectation that uses it.
const QStringList kGoods{"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit", "bz", "P_Type"};
const QStringList kSold{"P_ID", "P_Name", "dj", "sl", "dzl", "zje", "P_Unit", "P_Type"};
const QStringList kStock{"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit"};
// Used for the second line set of both the repair order and the estimate, even though estimate
// lines carry no Personnel_Name.
const QStringList kLabour{"P_ID", "R_Name", "dj", "sl", "dzl", "ze", "Personnel_Name"};

} // namespace

// Makes the list type known to Qt's meta-object system so that a test column can hold it. The
// macro specialises a Qt template and has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Vars)

class TestPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyKind_data();
    void everyKind();
    void missingRowsAndMasters();
    void repairOrderNotes();
    void methodByMovementKind();
    void missingOrInvalidTemplateShowsNoPreview();
    void previewAndReminderPrinter();
    void businessReportsTakeCompanyVariables();

private:
    // Owned here and replaced for each test; it is empty between cleanup and the next init, so
    // nothing may keep its database handle or message recorder across tests.
    std::unique_ptr<testing::OpenSet> m_set;
    // Receives one PDF per kind, named after the kind, and is deleted with the test object at the
    // end of the run.
    QTemporaryDir m_out;
};

// Runs once before everything else. A failed check here makes Qt Test skip all the test functions,
// so a missing font or an unwritable temporary folder is reported once and not as a series of
// puzzling PDF mismatches.
void TestPrint::initTestCase()
{
    report::setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")));
    QVERIFY(m_out.isValid());
}

// Builds a fresh set for each test function and each data row. The seeding needs the open set, and
// the company details must be in the login state before a report is filled, because the checks
// expect them among the report's variables.
void TestPrint::init()
{
    m_set = std::make_unique<testing::OpenSet>();
    LoginState& ls = loginState();
    ls.CompanyName = kCompany;
    ls.CompanyAddress = QStringLiteral("滨江区江南大道128号");
    ls.CompanyPostalCode = QStringLiteral("310051");
    ls.CompanyTel = QStringLiteral("0571-86001234");
    ls.CompanyFax = QStringLiteral("0571-86001235");
    ls.CompanyNet = QStringLiteral("www.hengtong.cn");
    seedMasters(m_set->db());
    seedDocuments(m_set->db());
}

// Also runs after a test that stopped at a failed check. Releasing the set here means the next
// init never has two sets open together.
void TestPrint::cleanup()
{
    m_set.reset();
    // The template folder is process-wide, and one test points it at a temporary folder that is
    // gone once that test returns. Without this reset, a failure halfway through that test would
    // leave the following ones without templates.
    report::setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
}

// Each row streams its values in the order of the addColumn calls, and QFETCH finds them by column
// name. The method travels as an int and is cast back in everyKind.
void TestPrint::everyKind_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Vars>("expected");
    QTest::addColumn<QStringList>("fields1");
    QTest::addColumn<QStringList>("rows1");
    QTest::addColumn<QStringList>("rows2");
    QTest::addColumn<QStringList>("pdfShows");

    // The header stores 鹏达汽配旧名, yet 鹏达汽配 is expected: while the supplier's row exists, its current
    // name wins over the stored one. The amount in words, 伍佰元整, is looked for only in the PDF,
    // since it is not among the variables.
    QTest::newRow("purchase receipt") << int(Method::RK) << "RK20261214-0001" << "rkd"
        << Vars{{"供货商", "鹏达汽配"}, {"联系人", "陈经理"}, {"联系电话", "020-81234567"}, {"联系地址", "白云区机场路18号"},
                {"日期", "2026-12-14 09:00:00"},
                {"单号", "RK20261214-0001"}, {"收货仓库", "总仓"}, {"经办人", "张明"}, {"应付金额", "500.00"},
                {"实付金额", "300.00"}, {"优惠金额", "20.00"}, {"欠款金额", "180.00"}, {"备注", "月结"}, {"发票号", "FP001"},
                {"结算方式", "现金"}}
        << kGoods << QStringList{"P001|前刹车片|180|2|360|套|原厂|TY-01", "P002|机油滤清器|35|4|140|个||OF-33"} << QStringList{}
        << QStringList{"鹏达汽配", "RK20261214-0001", "2026-12-14", "前刹车片", "360.00", "500.00", "伍佰元整", "180.00", kCompany,
                       "白云区机场路18号"};

    // The supplier's row is gone: the name stored on the header, amounts back to positive.
    QTest::newRow("purchase return") << int(Method::TH) << "CT20261214-0001" << "thd"
        << Vars{{"供货商", "旧供货商"}, {"联系人", ""}, {"联系电话", ""}, {"联系地址", ""}, {"日期", "2026-12-14 10:00:00"},
                {"单号", "CT20261214-0001"}, {"出货仓库", "总仓"}, {"经办人", "张明"}, {"应收金额", "70.00"},
                {"实收金额", "70.00"}, {"优惠金额", "0.00"}, {"欠款金额", "0.00"}, {"备注", ""}, {"发票号", ""},
                {"结算方式", "现金"}}
        << kGoods << QStringList{"P002|机油滤清器|35|2|70|个||OF-33"} << QStringList{}
        << QStringList{"旧供货商", "CT20261214-0001", "机油滤清器", "70.00", "柒拾元整"};

    // The line amounts include the discount factor: 180 × 2 × 0.9 = 324, plus 18 × 1 × 1 = 18,
    // gives 342. The balance note comes from the customer's row and the deduction note from the
    // sale itself, so the two figures, 50 and 30, are independent.
    QTest::newRow("sale") << int(Method::XS) << "CK20261214-0001" << "xsd"
        << Vars{{"客户", "李建国"}, {"联系人", "李先生"}, {"联系电话", "13905710001"}, {"联系地址", "滨江区长河街道8号"},
                {"日期", "2026-12-14 11:00:00"}, {"单号", "CK20261214-0001"}, {"出货仓库", "总仓"}, {"经办人", "张明"},
                {"应收金额", "342.00"}, {"实收金额", "300.00"}, {"优惠金额", "2.00"}, {"欠款金额", "10.00"}, {"备注", ""},
                {"发票号", ""}, {"结算方式", "微信"}, {"客户欠款", "客户预付：50.00"}, {"预付款扣除", "预付款扣除：30.00"},
                {"客户编号", "K001"}, {"客户类型", "单位客户"}}
        << kSold << QStringList{"P001|前刹车片|180|2|0.9|324|套|TY-01", "P002|机油滤清器|18|1|1|18|个|OF-33"} << QStringList{}
        << QStringList{"李建国", "CK20261214-0001", "前刹车片", "342.00", "客户预付：50.00", "预付款扣除：30.00", kCompany,
                       "客户编号：K001", "客户类型：单位客户", "滨江区长河街道8号"};

    // Stored as −100 with a quantity of −1, printed as 100 and 1. The money labels change sides as
    // well: a return is 应付 and 实付 where a sale is 应收 and 实收.
    QTest::newRow("sales return") << int(Method::XSTH) << "XT20261214-0001" << "xsthd"
        << Vars{{"客户", "李建国"}, {"联系人", "李先生"}, {"联系电话", "13905710001"}, {"日期", "2026-12-14 12:00:00"},
                {"单号", "XT20261214-0001"}, {"收货仓库", "总仓"}, {"经办人", "张明"}, {"应付金额", "100.00"},
                {"实付金额", "100.00"}, {"优惠金额", "0.00"}, {"欠款金额", "0.00"}, {"备注", ""}, {"发票号", ""},
                {"结算方式", "现金"}}
        << kSold << QStringList{"P001|前刹车片|100|1|1|100|套|TY-01"} << QStringList{}
        << QStringList{"XT20261214-0001", "应付金额：100.00", "壹佰元整"};

    // Found by name: the customer code on the order no longer matches.
    QTest::newRow("repair order") << int(Method::WXD) << "WX20261214-0001" << "wxd"
        << Vars{{"客户", "李建国"}, {"联系人", "李先生"}, {"联系电话", "13905710001"}, {"联系地址", "滨江区长河街道8号"},
                {"日期", "2026-12-14 13:00:00"}, {"单号", "WX20261214-0001"}, {"车牌号码", "浙A3K721"},
                {"品牌车型", "丰田卡罗拉"}, {"交车日期", "2026-12-14 17:00:00"}, {"经办人", "张明"}, {"其它费用", "50.00"},
                {"费用大写", "伍佰叁拾元整"}, {"费用小写", "530.00"}, {"实收大写", "伍佰元整"}, {"实收小写", "500.00"},
                {"优惠金额", "0.00"}, {"欠款金额", "30.00"}, {"结算方式", "微信"}, {"备注", "旧件带走"}, {"故障描述", "制动异响"},
                {"进厂时间", "2026-12-14 09:10:00"}, {"预交车时", "2026-12-14 17:30:00"}, {"现存油量", "1/2"},
                {"进厂里程", "56230"}, {"发动机号", "2ZR-1234567"}, {"车架号", "LFMAP22C8D0123456"},
                {"送修人电话", "13905710002"}, {"维修类别", "一般维修"}, {"下次保养", "2027-06-14"},
                {"客户欠款", "客户预付：50.00"}, {"预付款扣除", ""}}
        << kSold << QStringList{"P001|前刹车片|180|2|1|360|套|TY-01"}
        << QStringList{"R001|更换刹车片|80|1.5|1|120|王师傅"}
        << QStringList{"WX20261214-0001", "浙A3K721", "更换刹车片", "王师傅", "伍佰叁拾元整", "客户预付：50.00", "滨江区长河街道8号"};

    // The total is the sum of the stored parts, 324 + 120 + 150 = 594. The variables hold it
    // without decimals, and the PDF is where 594.00 appears. R002 has no master row, so the labour
    // name has to come from the estimate itself, and its amount, stored as zje, is read back under
    // the name ze.
    QTest::newRow("estimate") << int(Method::GJD) << "GJ20261214-0001" << "gjd"
        << Vars{{"客户", "李建国"}, {"联系人", "李先生"}, {"联系电话", "13905710001"}, {"日期", "2026-12-14 08:00:00"},
                {"单号", "GJ20261214-0001"}, {"车牌号码", "浙A3K721"}, {"品牌车型", "丰田卡罗拉"}, {"经办人", "张明"},
                {"其它费用", "150"}, {"费用大写", "伍佰玖拾肆元整"}, {"费用小写", "594"}, {"备注", ""}, {"故障描述", "刹车异响"},
                {"进厂时间", "2026-12-14 08:00:00"}, {"预交车时", "2026-12-15 17:00:00"}, {"现存油量", "1/4"},
                {"进厂里程", "56000"}, {"发动机号", "2ZR-1234567"}, {"车架号", "LFMAP22C8D0123456"},
                {"送修人电话", "13905710002"}, {"维修类别", "一般维修"}}
        << QStringList{"P_ID", "P_Name", "dj", "sl", "dzl", "zje", "P_Unit", "Replace_ZT"}
        << QStringList{"P001|前刹车片|180|2|0.9|324|套|1"}
        << QStringList{"R002|四轮定位|150|1|0.8|120|<no Personnel_Name>"}
        << QStringList{"GJ20261214-0001", "四轮定位", "594.00", "伍佰玖拾肆元整", "150.00"};

    // The two stored halves print as one slip with a single line: 总仓 comes from the sending half,
    // 二号仓 from the receiving one, and 3 × 150 = 450 is counted once.
    QTest::newRow("transfer") << int(Method::DBD) << "DB20261214-0001" << "dbd"
        << Vars{{"日期", "2026-12-14 14:00:00"}, {"单号", "DB20261214-0001"}, {"收货仓库", "二号仓"}, {"经办人", "张明"},
                {"备注", ""}, {"发货仓库", "总仓"}}
        << kStock << QStringList{"P001|前刹车片|150|3|450|套"} << QStringList{}
        << QStringList{"发货仓库：总仓", "收货仓库：二号仓", "450.00", "肆佰伍拾元整"};

    // Also checks the ztsm text and the warehouse on the line itself. The stored −2 prints as 2,
    // giving 2 × 30 = 60.
    QTest::newRow("loss") << int(Method::BSD) << "BS20261214-0001" << "bsd"
        << Vars{{"日期", "2026-12-14 15:00:00"}, {"单号", "BS20261214-0001"}, {"报损仓库", "总仓"}, {"经办人", "张明"}, {"备注", ""}}
        << (kStock + QStringList{"ztsm", "W_Name"}) << QStringList{"P002|机油滤清器|30|2|60|个|配件报损|总仓"} << QStringList{}
        << QStringList{"报损仓库：总仓", "BS20261214-0001", "60.00", "配件报损"};

    // The quantity is already positive in storage, so this row guards against a sign change
    // applied to every stock slip alike.
    QTest::newRow("overflow") << int(Method::BYD) << "BY20261214-0001" << "byd"
        << Vars{{"日期", "2026-12-14 16:00:00"}, {"单号", "BY20261214-0001"}, {"报溢仓库", "二号仓"}, {"经办人", "李华"}, {"备注", ""}}
        << (kStock + QStringList{"ztsm"}) << QStringList{"P001|前刹车片|150|1|150|套|盘点报溢"} << QStringList{}
        << QStringList{"报溢仓库：二号仓", "BY20261214-0001", "150.00", "李华"};

    // Vouchers have no lines. The company is the payee here and the payer on the payment voucher,
    // which is why build takes the company name as an argument.
    QTest::newRow("receipt voucher") << int(Method::SKD) << "SK20261214093000" << "skd"
        << Vars{{"收款单位", kCompany}, {"付款单位", "李建国"}, {"附加内容", "结清货款"}, {"金额大写", "壹仟贰佰元整"},
                {"金额小写", "￥1200.00"}, {"经办人", "张明"}, {"结算方式", "银行转账"}, {"日期", "2026-12-14 09:30:00"},
                {"单号", "SK20261214093000"}}
        << QStringList{} << QStringList{} << QStringList{}
        << QStringList{"SK20261214093000", "2026-12-14", "李建国", "壹仟贰佰元整", "￥1200.00", kCompany};

    // An amount with a tenth but no hundredth: 800.50 reads 捌佰元伍角, without the closing 整 that
    // whole amounts carry.
    QTest::newRow("payment voucher") << int(Method::FKD) << "FK20261214093000" << "fkd"
        << Vars{{"收款单位", "鹏达汽配"}, {"付款单位", kCompany}, {"附加内容", "付十一月货款"}, {"金额大写", "捌佰元伍角"},
                {"金额小写", "￥800.50"}, {"经办人", "张明"}, {"结算方式", "现金"}, {"日期", "2026-12-14 09:30:00"},
                {"单号", "FK20261214093000"}}
        << QStringList{} << QStringList{} << QStringList{}
        << QStringList{"FK20261214093000", "鹏达汽配", "捌佰元伍角", "￥800.50"};
}

// Checks one document in three stages: the print data, the filled report, then the PDF read back.
// Each failed check returns, so fill has succeeded before the template is dereferenced and the
// export has succeeded before the text is read.
void TestPrint::everyKind()
{
    QFETCH(int, method);
    QFETCH(QString, id);
    QFETCH(QString, kind);
    QFETCH(Vars, expected);
    QFETCH(QStringList, fields1);
    QFETCH(QStringList, rows1);
    QFETCH(QStringList, rows2);
    QFETCH(QStringList, pdfShows);

    const PrintData d = build(Method(method), m_set->db(), id, kCompany);
    QCOMPARE(d.kind, kind);
    QCOMPARE(vars(d), expected);
    // The two vouchers differ from the other kinds in three ways tested below: no company
    // variables, no line set, and an empty 单位名称 in the filled report.
    const bool voucher = kind == QLatin1String("skd") || kind == QLatin1String("fkd");
    QCOMPARE(d.companyVariables, !voucher);
    QCOMPARE(d.lines1.has_value(), !voucher);
    if (!voucher)
        QCOMPARE(rows(d.lines1, fields1), rows1);
    // Presence is checked apart from content, because rows would turn an absent second set into an
    // empty list and hide a document that lost its labour lines.
    QCOMPARE(d.lines2.has_value(), kind == QLatin1String("wxd") || kind == QLatin1String("gjd"));
    if (d.lines2)
        QCOMPARE(rows(d.lines2, kLabour), rows2);

    report::Report r;
    QVERIFY2(fill(r, d), qPrintable(r.loadError()));
    static const QHash<QString, QString> names{{"rkd", "入库单"}, {"thd", "采购退货单"}, {"xsd", "销售单"},
                                               {"xsthd", "销售退货单"}, {"wxd", "快修单"}, {"gjd", "维修估价单"},
                                               {"dbd", "调拔单"}, {"bsd", "报损单"}, {"byd", "报溢单"},
                                               {"skd", "收款单"}, {"fkd", "付款单"}};
    QCOMPARE(r.reportTemplate()->name, names.value(kind));
    // This variable is added while filling and is not part of the print data, which is why the
    // expected lists above do not name it.
    QCOMPARE(r.variables().value(QStringLiteral("单位名称")), voucher ? QString() : kCompany);
    const QString pdf = m_out.filePath(kind + QStringLiteral(".pdf"));
    QString error;
    QVERIFY2(r.exportPdf(pdf, &error), qPrintable(error));
    // An optional folder in which to keep the PDFs for viewing. QFile::copy refuses to overwrite,
    // so the copy of an earlier run is removed first. The results are ignored: an unusable folder
    // leaves the test's outcome unchanged.
    if (const QString keep = qEnvironmentVariable("DREVOLA_REPORT_KEEP"); !keep.isEmpty()) {
        QFile::remove(keep + u'/' + kind + QStringLiteral(".pdf"));
        QFile::copy(pdf, keep + u'/' + kind + QStringLiteral(".pdf"));
    }
    const QString text = pdfText(pdf);
    // Each text has to be found unbroken. A template change that wraps an address or splits a
    // label from its value over two lines can fail here although the PDF still shows both.
    for (const QString& s : pdfShows)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
}

// Takes away the rows a print relies on, step by step, and checks what remains. The steps build on
// each other: the customer deleted for the sale is also the one the repair order would otherwise
// find by name.
void TestPrint::missingRowsAndMasters()
{
    const QSqlDatabase db = m_set->db();
    // A number that matches nothing: empty texts, zero amounts, no lines.
    const PrintData none = PrintXS(db, QStringLiteral("CK-NONE"));
    // The line set exists and is empty, which differs from the vouchers, where there is none at
    // all.
    QCOMPARE(none.lines1->rowCount(), 0);
    for (const char* name : {"客户", "联系人", "日期", "单号", "出货仓库", "客户欠款", "预付款扣除"})
        QCOMPARE(none.variables.value(QString::fromUtf8(name)), QString());
    for (const char* name : {"应收金额", "实收金额", "优惠金额", "欠款金额"})
        QCOMPARE(none.variables.value(QString::fromUtf8(name)), QStringLiteral("0.00"));
    const PrintData noVoucher = PrintSKD(db, QStringLiteral("SK-NONE"), kCompany);
    // Even without a voucher the amount is spelled out, as zero, and does not stay blank like the
    // texts of a missing sale.
    QCOMPARE(noVoucher.variables.value(QStringLiteral("金额大写")), QStringLiteral("零元整"));
    QCOMPARE(noVoucher.variables.value(QStringLiteral("金额小写")), QStringLiteral("￥0.00"));

    // The balance printed is the customer's balance now.
    db::exec(db, QStringLiteral("update CustomerBasic set C_Money=120 where C_ID='K001'"));
    // The sale was not touched, only the customer's row, and the note changed from 客户预付：50.00 to
    // this. A reprint thus shows a different balance from the one on the first print.
    QCOMPARE(PrintXS(db, QStringLiteral("CK20261214-0001")).variables.value(QStringLiteral("客户欠款")),
             QStringLiteral("客户欠款：120.00"));
    db::exec(db, QStringLiteral("update CustomerBasic set C_Money=0 where C_ID='K001'"));
    // Zero belongs to the owing side: the note is still printed and does not turn into a
    // prepayment or vanish.
    QCOMPARE(PrintXS(db, QStringLiteral("CK20261214-0001")).variables.value(QStringLiteral("客户欠款")),
             QStringLiteral("客户欠款：0.00"));

    // Customer and part rows gone: the stored name, every line still there (the total stays right).
    db::exec(db, QStringLiteral("delete from CustomerBasic where C_ID='K001'"));
    db::exec(db, QStringLiteral("delete from PartBasic where P_ID='P002'"));
    const PrintData sale = PrintXS(db, QStringLiteral("CK20261214-0001"));
    QCOMPARE(sale.variables.value(QStringLiteral("客户")), QStringLiteral("李建国"));
    QCOMPARE(sale.variables.value(QStringLiteral("联系人")), QString());
    QCOMPARE(sale.variables.value(QStringLiteral("客户欠款")), QString());
    // The code is still printed because the sale's header stores it; the address and the type
    // exist only through the customer's row and become empty.
    QCOMPARE(sale.variables.value(QStringLiteral("客户编号")), QStringLiteral("K001"));
    QCOMPARE(sale.variables.value(QStringLiteral("联系地址")), QString());
    QCOMPARE(sale.variables.value(QStringLiteral("客户类型")), QString());
    QCOMPARE(sale.variables.value(QStringLiteral("应收金额")), QStringLiteral("342.00"));
    // The line of the deleted part keeps its code and amount and loses only the name, so 324 + 18
    // still adds up to the 342 checked above. Reading the lines through an inner join with the
    // parts would drop it.
    QCOMPARE(rows(sale.lines1, {"P_ID", "P_Name", "zje"}), (QStringList{"P001|前刹车片|324", "P002||18"}));

    // The repair order finds no customer by code nor by name and still prints its header.
    const PrintData repair = PrintWXD(db, QStringLiteral("WX20261214-0001"));
    QCOMPARE(repair.variables.value(QStringLiteral("客户")), QStringLiteral("李建国"));
    QCOMPARE(repair.variables.value(QStringLiteral("车牌号码")), QStringLiteral("浙A3K721"));
    QCOMPARE(repair.variables.value(QStringLiteral("联系地址")), QString());
    QCOMPARE(repair.variables.value(QStringLiteral("客户欠款")), QString());
    QCOMPARE(repair.lines1->rowCount(), 1);
    QCOMPARE(repair.lines2->rowCount(), 1);
}

// Covers the branches the seeded repair order leaves out. That one is matched by name, has a
// prepaid balance and an empty deduction note; this one matches by code, owes money and has 20
// deducted.
void TestPrint::repairOrderNotes()
{
    // A repair order found by code, with a positive balance and a prepayment deducted.
    const QSqlDatabase db = m_set->db();
    db::exec(db, QStringLiteral("update CustomerBasic set C_Money=423 where C_ID='K001'"));
    db::exec(db, QStringLiteral("update PJ_CK set C_id='K001',YFK_JE=20,YH_je=5 where id='WX20261214-0001'"));
    const PrintData d = PrintWXD(db, QStringLiteral("WX20261214-0001"));
    QCOMPARE(d.variables.value(QStringLiteral("客户欠款")), QStringLiteral("客户欠款：423.00"));
    QCOMPARE(d.variables.value(QStringLiteral("预付款扣除")), QStringLiteral("预付款扣除：20.00"));
    QCOMPARE(d.variables.value(QStringLiteral("欠款金额")), QStringLiteral("5.00")); // 530 − 500 − 5 − 20
}

void TestPrint::methodByMovementKind()
{
    // The kinds 0 and 11 lie just outside the known range and must give no method. Both halves of
    // a transfer, 7 and 8, lead to the same slip, so either stock line can open it.
    const QList<std::pair<int, std::optional<Method>>> cases{
        {0, std::nullopt}, {1, Method::RK},   {2, Method::RK},   {3, Method::TH},  {4, Method::XS},   {5, Method::XSTH},
        {6, Method::WXD},  {7, Method::DBD},  {8, Method::DBD},  {9, Method::BSD}, {10, Method::BYD}, {11, std::nullopt}};
    for (const auto& [zt, method] : cases)
        QVERIFY2(methodForZt(zt) == method, qPrintable(QString::number(zt)));
    // By a side's document kind (Dj_zt): the same number is another document on the other side.
    using ledger::DocSide;
    // Kind 3 is a payment voucher on the supplier side and a receipt voucher on the customer side,
    // and kind 4 exists for customers only. The side therefore has to be passed along with the
    // number.
    const QList<std::tuple<DocSide, int, std::optional<Method>>> docKinds{
        {DocSide::Supplier, 0, std::nullopt}, {DocSide::Supplier, 1, Method::RK},  {DocSide::Supplier, 2, Method::TH},
        {DocSide::Supplier, 3, Method::FKD},  {DocSide::Supplier, 4, std::nullopt}, {DocSide::Customer, 0, std::nullopt},
        {DocSide::Customer, 1, Method::XS},   {DocSide::Customer, 2, Method::XSTH}, {DocSide::Customer, 3, Method::SKD},
        {DocSide::Customer, 4, Method::WXD},  {DocSide::Customer, 5, std::nullopt}};
    for (const auto& [side, kind, method] : docKinds)
        QVERIFY2(methodForDocKind(side, kind) == method, qPrintable(QStringLiteral("%1 %2").arg(int(side)).arg(kind)));
    // By the number's prefix, each method with its name and template.
    const QList<std::tuple<const char*, Method, const char*, const char*>> numbers{
        {"RK20261214-0001", Method::RK, "PrintRK", "rkd"},     {"CT20261214-0001", Method::TH, "PrintTH", "thd"},
        {"CK20261214-0001", Method::XS, "PrintXS", "xsd"},     {"XT20261214-0001", Method::XSTH, "PrintXSTH", "xsthd"},
        {"WX20261214-0001", Method::WXD, "PrintWXD", "wxd"},   {"GJ20261214-0001", Method::GJD, "PrintGJD", "gjd"},
        {"DB20261214-0001", Method::DBD, "PrintDBD", "dbd"},   {"BS20261214-0001", Method::BSD, "PrintBSD", "bsd"},
        {"BY20261214-0001", Method::BYD, "PrintBYD", "byd"},   {"SK20261214093000", Method::SKD, "PrintSKD", "skd"},
        {"FK20261214093000", Method::FKD, "PrintFKD", "fkd"}};
    // Ties the prefix, the method, its name and its template kind together, and builds each from
    // the seeded document, so a wrong entry in one of these mappings shows up against the others.
    for (const auto& [id, method, name, kind] : numbers) {
        QVERIFY2(methodForNumber(QString::fromLatin1(id)) == method, id);
        QCOMPARE(methodName(method), QString::fromLatin1(name));
        QCOMPARE(info(method).kind, QString::fromLatin1(kind));
        QCOMPARE(build(method, m_set->db(), QString::fromLatin1(id), kCompany).kind, QString::fromLatin1(kind));
    }
    // Makes the table complete: a method added to the family fails here until it gets an entry
    // above.
    QCOMPARE(methods().size(), numbers.size());
    // An unknown prefix and an empty number give no method, so callers have to test the result
    // before using it.
    QVERIFY(!methodForNumber(QStringLiteral("LL20261214-0001")));
    QVERIFY(!methodForNumber(QString()));
    // A method the family does not know is an error, not an empty print.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, build(Method(42), m_set->db(), QStringLiteral("X1"), kCompany));
}

// Each output attempt has to end in exactly one message and no window. The recorder collects the
// messages, while the watch counts any modal window and closes it, so that an unexpected preview
// fails the final count and does not block the run.
void TestPrint::missingOrInvalidTemplateShowsNoPreview()
{
    testing::MessageRecorder& messages = m_set->messages;
    int modals = 0;
    testing::ModalWatch watch([&](QWidget* w) {
        ++modals;
        w->close();
    });

    // No template anywhere for the sale: a message, nothing shown.
    QTemporaryDir empty;
    // An existing but empty folder, so that the template itself is what is missing. The print data
    // is built after this without trouble, because a template is needed only for output.
    report::setShippedTemplateFolder(empty.path());
    const PrintData sale = PrintXS(m_set->db(), QStringLiteral("CK20261214-0001"));
    QVERIFY(!output(sale, Output::Preview));
    QVERIFY(!output(sale, Output::Printer));
    // One message for the preview and one for the printer; the malformed template below brings the
    // total to three.
    QCOMPARE(messages.shown().size(), 2);
    QCOMPARE(messages.shown().first().caption, msg::kInfoCaption);
    QVERIFY2(messages.last().contains(QStringLiteral("xsd.json")), qPrintable(messages.last()));

    // An operator's copy that does not parse is reported; the shipped one is not used instead.
    report::setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    // QFile creates a file but not its folders, so the operator's template folder has to exist
    // before the file is opened for writing.
    QDir().mkpath(report::userTemplateFolder());
    QFile f(report::userTemplatePath(QStringLiteral("rkd")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Cut off inside the array, so it cannot parse as JSON. Closing the file before the output
    // matters, since buffered text might otherwise not yet be on disk.
    f.write("{\"bands\": [");
    f.close();
    QVERIFY(!output(PrintRK(m_set->db(), QStringLiteral("RK20261214-0001")), Output::Preview));
    QCOMPARE(messages.shown().size(), 3);
    QVERIFY2(messages.last().contains(QStringLiteral("有误")), qPrintable(messages.last()));
    QCOMPARE(modals, 0);
}

// Follows the preview from three callers: the direct print call, the report windows and the
// reminders window. The running count shows that each request opened exactly one preview.
void TestPrint::previewAndReminderPrinter()
{
    // Closes every preview that opens and counts them.
    int previews = 0;
    testing::ModalWatch watch([&](QWidget* w) {
        if (qobject_cast<report::PreviewDialog*>(w))
            ++previews;
        // Closes other windows too, without counting them. A modal window left open would keep the
        // call below from returning.
        w->close();
    }, testing::ModalWatch::Every);
    QVERIFY(print(Method::XS, QStringLiteral("CK20261214-0001")));
    QCOMPARE(previews, 1);

    // Before the family registers, a window asking to see a document is an error, not silence.
    reports::setDocumentPrinter({});
    QVERIFY_THROWS_EXCEPTION(std::logic_error, reports::viewDocument(Method::XS, QStringLiteral("CK20261214-0001"), nullptr));
    // Registered, it previews what the report windows and the reminders window ask for.
    registerPrintFamily();
    // One registration serves both hooks: the printer used by viewDocument and the one held by the
    // reminders window.
    QVERIFY(reports::viewDocument(Method::DBD, QStringLiteral("DB20261214-0001"), nullptr));
    QCOMPARE(previews, 2);
    QVERIFY(TF_Remind::documentPrinter());
    TF_Remind::documentPrinter()(Method::WXD, QStringLiteral("WX20261214-0001"), nullptr);
    QCOMPARE(previews, 3);
    QVERIFY(m_set->messages.shown().isEmpty());
    // Both hooks are process-wide and are not reset with the account set, so they are cleared here
    // to keep later tests from finding a registered printer.
    TF_Remind::documentPrinter() = nullptr;
    reports::setDocumentPrinter({});
}

// These reports load a template without any print data, so loadTemplate itself has to supply the
// company variables from the login state, which it does by default.
void TestPrint::businessReportsTakeCompanyVariables()
{
    for (const char* kind : {"mrbb", "mybb"}) {
        report::Report r;
        QVERIFY(loadTemplate(r, QString::fromLatin1(kind)));
        QCOMPARE(r.variables().value(QStringLiteral("单位名称")), kCompany);
        QCOMPARE(r.variables().value(QStringLiteral("网址")), QStringLiteral("www.hengtong.cn"));
    }
    report::Report voucher;
    // With false the company variables are left out and the report has none at all; a voucher
    // names the company as one of its parties instead.
    QVERIFY(loadTemplate(voucher, QStringLiteral("skd"), false));
    QVERIFY(voucher.variables().names().isEmpty());
}

// With Qt Widgets in use this creates a full QApplication, which the preview dialogs and the font
// lookup need.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
