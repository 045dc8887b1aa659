#pragma once
// The four goods entry forms by kind, a session and the books they post on, and a line put into
// one as its picker would.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "purchasing/PurchaseForms.h"
#include "sales/SaleForms.h"
#include "support/Books.h"
#include "support/TestSupport.h"

namespace testing {

// The administrator as operator "01" on the one warehouse 总库; goods may go out short, unasked.
inline void goodsSession()
{
    asAdmin();
    LoginState& ls = loginState();
    ls.UserId = QStringLiteral("01");
    ls.UserWarehouses = {QStringLiteral("总库")};
    ls.SysFkc = true;
    ls.SysCKTS = false;
}

// The default supplier G1 and customer K1 with their contacts and addresses; P1 10 on hand; the
// handler 张伟 and the payment method 现金.
inline void seedGoods(const QSqlDatabase& db)
{
    warehousesOnRecord(db, {QStringLiteral("总库")});
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                "Provide_Money,mr) values('G1','华通配件','王强','0571-8888','杭州市文一路8号',0,1)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Address,C_Money,C_Jf,PJ_zk,mr) "
                                "values('K1','李记汽修','李明','0571-1234','杭州市莫干山路3号',0,0,1,1)"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套')"));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',10,10)"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
                                "('QC1',1,'期初建账','P1',10,10,10,10,'总库','2026-12-01 08:00:00')"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)"));
    db::exec(db, QStringLiteral("insert or ignore into Settlement(Settlement) values('现金')"));
}

enum class GoodsForm { Receipt, PurchaseReturn, Sale, SaleReturn };

inline docentry::EntryForm* makeGoodsForm(GoodsForm k)
{
    switch (k) {
    case GoodsForm::Receipt:
        return new TF_P_Purchase;
    case GoodsForm::PurchaseReturn:
        return new TF_P_TH;
    case GoodsForm::Sale:
        return new TF_S_XS;
    case GoodsForm::SaleReturn:
        return new TF_S_XSTH;
    }
    return nullptr;
}

// 2 of P1 ("刹车片", "套") at price: a work row of a purchase form, a line of a sales form.
inline void addGoodsLine(docentry::EntryForm* f, int price)
{
    if (auto* p = qobject_cast<purchasing::PurchaseEntry*>(f)) {
        docservices::WorkLine w;
        w.docNo = p->AdvEdit6->text();
        w.partId = QStringLiteral("P1");
        w.qty = money::Qty::fromInt(2);
        w.price = money::Money::fromInt(price);
        w.operatorName = loginState().UserName;
        docservices::addWorkLine(DM()->ADOConnection1(), w);
        p->OpenPJ();
        return;
    }
    sales::EntryLine l;
    l.line.partId = QStringLiteral("P1");
    l.line.partName = QStringLiteral("刹车片");
    l.line.qty = money::Qty::fromInt(2);
    l.line.price = money::Money::fromInt(price);
    l.line.rate = money::Money::fromInt(1);
    l.unit = QStringLiteral("套");
    qobject_cast<sales::SaleEntry*>(f)->appendLines({l});
}

} // namespace testing
