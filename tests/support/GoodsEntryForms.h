#pragma once
// The four goods entry forms by kind, and a line put into one as its picker would.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/WorkLines.h"
#include "purchasing/PurchaseForms.h"
#include "sales/SaleForms.h"

namespace testing {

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
