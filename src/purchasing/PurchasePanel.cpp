#include "purchasing/PurchasePanel.h"

#include "core/Functions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

LinkLabel::LinkLabel(const QString& name, const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color:#1a4f9c;text-decoration:underline;"));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace purchasing

TF_Purchase::TF_Purchase(QWidget* parent) : TF_FunctionFrame(QStringLiteral("Purchase"), QStringLiteral("商品进货"), parent)
{
    setObjectName(QStringLiteral("F_Purchase1"));
    setStyleSheet(QStringLiteral("TF_Purchase{background:#eeeeee;}"));
    setAutoFillBackground(true);
    auto* upper = findChild<QWidget*>(QStringLiteral("RzPanel1"));
    auto* grid = upper ? qobject_cast<QGridLayout*>(upper->layout()) : nullptr;
    // The frame's own buttons carry their hints.
    for (const char* b : {"AdvShapeButton1", "AdvShapeButton2", "AdvShapeButton3", "AdvShapeButton4"}) {
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(b))) {
            const functions::Function* f = functions::Registry::instance().find(QStringLiteral("Purchase"), button->objectName());
            static const QHash<QString, QString> hints{{QStringLiteral("AdvShapeButton1"), QStringLiteral("采购入库")},
                                                       {QStringLiteral("AdvShapeButton2"), QStringLiteral("采购退货")},
                                                       {QStringLiteral("AdvShapeButton3"), QStringLiteral("进退货查询")},
                                                       {QStringLiteral("AdvShapeButton4"), QStringLiteral("付款分析")}};
            button->setToolTip(hints.value(button->objectName(), f ? f->caption : QString()));
        }
    }
    // Shortcuts to other frames' functions.
    struct Shortcut {
        const char* name;
        const char* text;
        const char* hint;
        const char* frame;
        const char* sender;
    };
    const Shortcut shortcuts[] = {
        {"AdvShapeButton10", "库存查询", "", "Form1", "AdvShapeButton3"},
        {"AdvShapeButton6", "商品设置", "商品设置", "Setup", "AdvShapeButton1"},
        {"AdvShapeButton7", "供货商设置", "供货商设置", "Setup", "AdvShapeButton3"},
        {"AdvShapeButton8", "员工设置", "员工设置", "Setup", "AdvShapeButton6"},
    };
    int n = upper ? int(upper->findChildren<QToolButton*>().size()) : 0;
    for (const Shortcut& s : shortcuts) {
        auto* b = new QToolButton(upper ? upper : this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(QString::fromUtf8(s.text));
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setMinimumSize(110, 64);
        b->setCursor(Qt::PointingHandCursor);
        const QString frame = QString::fromLatin1(s.frame);
        const QString sender = QString::fromLatin1(s.sender);
        connect(b, &QToolButton::clicked, this, [this, frame, sender] { functions::run(frame, sender, this); });
        if (grid)
            grid->addWidget(b, n / 4, n % 4);
        ++n;
    }
    // The text links.
    struct Link {
        const char* name;
        const char* text;
        const char* frame;
        const char* sender;
    };
    const Link links[] = {
        {"Label1", "采购汇总报表", "Menu", "P_cghz"},
        {"Label2", "供货商商品销售查询", "Menu", "p_ghsspxs"},
        {"Label3", "采购或退货查询", "Purchase", "AdvShapeButton3"},
        {"Label4", "供货商往来账务", "Purchase", "AdvShapeButton4"},
        {"Label5", "供货商事件跟踪", "Menu", "p_ghssjgz"},
        {"Label6", "商品进价分析", "Menu", "p_jjfx"},
        {"Label7", "商品进货月分析", "Menu", "p_jhyfx"},
        {"Label8", "经营历程", "Form1", "AdvShapeButton2"},
    };
    auto* lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("RzPanel2"));
    auto* lg = new QGridLayout(lower);
    int i = 0;
    for (const Link& l : links) {
        auto* label = new purchasing::LinkLabel(QString::fromLatin1(l.name), QString::fromUtf8(l.text), lower);
        const QString frame = QString::fromLatin1(l.frame);
        const QString sender = QString::fromLatin1(l.sender);
        connect(label, &purchasing::LinkLabel::clicked, this, [this, frame, sender] { functions::run(frame, sender, this); });
        lg->addWidget(label, i / 4, i % 4);
        ++i;
    }
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(outer->count() - 1, lower, 0, Qt::AlignHCenter);
}
