/*
 * Holds the table of everything the operator can start, keyed by frame and sender, and opens the
 * entry asked for. The named run looks a row up through Registry::find and hands it to the other
 * run, which checks the right and then calls a registered action, executes a modal dialog or has
 * the dock host show a form. Forms and actions are registered separately from the table, so a row
 * can exist before its form does; a placeholder is docked in that case. The dock host has to be
 * set before docked rows can open.
 */
#include "core/Functions.h"

#include "core/DataModule.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace functions {

namespace {

using rights::Right;
// Shorthands for the rows below: {S, 16} means number 16 under U_Setup, and {} is a
// default-constructed Right. run passes either kind to rights::check.
constexpr int S = rights::U_Setup, P = rights::U_Purchase, X = rights::U_Sale, W = rights::U_Wx, K = rights::U_Kc,
              M = rights::U_Money, O = rights::U_Other;

Function docked(const char* frame, const char* sender, const char* caption, Right right, bool records, const char* cls,
                const char* object, const char* formCaption)
{
    // The values are positional and must follow the member order of Function; a new member there
    // means changing all three helpers. Class, object name and caption are given separately
    // because the names do not follow one pattern, as TFzhcx and Fzhcx show. The last value asks
    // for the wait cursor.
    return {QString::fromUtf8(frame), QString::fromUtf8(sender), QString::fromUtf8(caption), right, records, Open::Docked,
            QString::fromUtf8(cls), QString::fromUtf8(object), QString::fromUtf8(formCaption), true};
}

Function modal(const char* frame, const char* sender, const char* caption, Right right, bool records, const char* cls,
               const char* formCaption, bool waitCursor = true)
{
    const QString c = QString::fromUtf8(cls);
    // The object name is derived by cutting the first three characters of the class: TF_Money_Out
    // becomes F_Money_Out. A modal class must therefore begin with "TF_"; TFzhcx would turn into
    // F_hcx. run uses this name only when no factory is registered and a placeholder is docked
    // instead.
    return {QString::fromUtf8(frame), QString::fromUtf8(sender), QString::fromUtf8(caption), right, records, Open::Modal, c,
            QStringLiteral("F_") + c.mid(3), QString::fromUtf8(formCaption), waitCursor};
}

Function action(const char* frame, const char* sender, const char* caption, Right right = {}, bool records = false)
{
    // An action row has no class or object name, so what it does comes entirely from the handler
    // registered under the same frame and sender. run returns before the recording step for such
    // rows, which leaves their records flag unread.
    return {QString::fromUtf8(frame), QString::fromUtf8(sender), QString::fromUtf8(caption), right, records, Open::Action,
            {}, {}, QString::fromUtf8(caption), false};
}

// One row for each place a function can be started from, so the same form may appear several times
// with different rules. TF_SK is under Sale with {X, 6} and is recorded, and under WX with {W, 8}
// and is not. A change to one row does not reach the others.
QList<Function> table()
{
    // Frame and sender together must be unique, since Registry::find returns the first match and a
    // later duplicate would be unreachable. The order of the rows is also the order in which
    // ofFrame lists them. In a docked row the first caption is the one recorded as a recent
    // operation, the last one the title of the form.
    return {
        // Purchasing frame.
        docked("Purchase", "AdvShapeButton1", "采购进货", {P, 1}, true, "TF_P_Purchase", "F_P_Purchase", "配件入库单"),
        docked("Purchase", "AdvShapeButton2", "采购退货", {P, 3}, true, "TF_P_TH", "F_P_TH", "配件退货"),
        docked("Purchase", "AdvShapeButton3", "进退货查询", {P, 5}, true, "TF_P_RKTH", "F_P_RKTH", "进退货查询"),
        docked("Purchase", "AdvShapeButton4", "付款分析", {P, 6}, true, "TF_FK", "F_FK", "付款账务"),
        // Sales frame.
        docked("Sale", "AdvShapeButton1", "商品销售", {X, 1}, true, "TF_S_XS", "F_S_XS", "配件销售"),
        docked("Sale", "AdvShapeButton2", "销售退货", {X, 3}, true, "TF_S_XSTH", "F_S_XSTH", "销售退货"),
        docked("Sale", "AdvShapeButton3", "销售查询", {X, 5}, true, "TF_S_XS_TH", "F_S_XS_TH", "销售及退货查询"),
        docked("Sale", "AdvShapeButton4", "收款分析", {X, 6}, true, "TF_SK", "F_SK", "收款账务"),
        // Repair frame.
        docked("WX", "AdvShapeButton1", "估价单", {W, 1}, true, "TF_wx_Quotations", "F_wx_Quotations", "估价单"),
        docked("WX", "AdvShapeButton2", "维修单", {W, 2}, true, "TF_wx_wxd", "F_wx_wxd", "快修单"),
        docked("WX", "AdvShapeButton3", "维修单查询", {W, 5}, true, "TF_wx_cx", "F_wx_cx", "维修查询"),
        docked("WX", "AdvShapeButton4", "收款分析", {W, 8}, false, "TF_SK", "F_SK", "收款账务"),
        modal("WX", "AdvShapeButton6", "估价单查询", {W, 6}, true, "TF_wx_QuotationsCX", "估价单查询"),
        docked("WX", "AdvShapeButton7", "积分管理", {}, false, "TF_jfgl", "F_jfgl", "积分管理"),
        modal("WX", "AdvShapeButton8", "计次消费", {}, false, "TF_jcxf", "计次卡消费", false),
        docked("WX", "AdvShapeButton10", "派工单", {W, 10}, true, "TF_wx_pgd", "F_wx_pgd", "派工单"),
        docked("WX", "AdvShapeButton11", "维修领料", {W, 11}, true, "TF_wx_wxll", "F_wx_wxll", "维修领料单"),
        docked("WX", "AdvShapeButton12", "费用结算", {W, 12}, true, "TF_wx_fyjs", "F_wx_fyjs", "费用结算单"),
        // Inventory frame: the two lists and the alarm are the frame's text links.
        docked("KC", "AdvShapeButton1", "库存调拔", {K, 1}, true, "TF_KC_Change", "F_KC_Change", "库存调拔"),
        docked("KC", "AdvShapeButton2", "商品报损", {K, 2}, true, "TF_Bsd", "F_Bsd", "报损单"),
        docked("KC", "AdvShapeButton3", "商品报溢", {K, 3}, true, "TF_Byd", "F_Byd", "报溢单"),
        docked("KC", "AdvShapeButton4", "库存盘点", {K, 4}, true, "TF_KcPd", "F_KcPd", "库存盘点"),
        action("KC", "AdvShapeButton7", "库存综合查询"),
        docked("KC", "Label1", "调拔查询", {K, 6}, true, "TF_KC_ChangeCX", "F_KC_ChangeCX", "库存调拔查询"),
        docked("KC", "Label2", "报损报溢查询", {K, 7}, true, "TF_BsByCX", "F_BsByCX", "报损报溢查询"),
        docked("KC", "Label8", "库存报警", {K, 8}, true, "TF_KC_BJ", "F_KC_BJ", "库存报警"),
        // Cash-flow frame.
        modal("Money1", "AdvShapeButton1", "费用支出", {M, 1}, true, "TF_Money_Out", "费用支出"),
        modal("Money1", "AdvShapeButton2", "其它收入", {M, 2}, true, "TF_Money_In", "其它收入"),
        modal("Money1", "AdvShapeButton3", "现金银行", {M, 3}, true, "TF_Money_Yh", "现金银行"),
        modal("Money1", "AdvShapeButton4", "经营情况表", {M, 4}, true, "TF_Money_Jyqk", "经营情况表(利润表)"),
        // Main window. ("Form1", "AdvShapeButton2") is what the business history records.
        docked("Form1", "AdvShapeButton2", "经营历程", {O, 1}, true, "TFzhcx", "Fzhcx", "经营历程"),
        docked("Form1", "AdvShapeButton3", "库存状况", {K, 9}, true, "TF_KC_Stock", "F_KC_Stock", "库存综合查询"),
        docked("Form1", "AdvShapeButton4", "营业报表", {O, 6}, true, "TF_yybb", "F_yybb", "营业报表"),
        docked("Form1", "AdvShapeButton5", "销售排行", {O, 8}, true, "TF_S_XSPH", "F_S_XSPH", "销售排行"),
        modal("Form1", "AdvShapeButton6", "提醒查询", {}, true, "TF_Remind", "提醒查询"),
        modal("Form1", "AdvShapeButton1", "短信群发", {}, false, "TF_SMS", "短信群发"),
        // Master-data panel.
        docked("Setup", "AdvShapeButton1", "商品设置", {S, 1}, true, "TF_Part", "F_Part", "商品设置"),
        action("Setup", "AdvShapeButton2", "维修项目"),
        docked("Setup", "AdvShapeButton3", "供货商设置", {S, 12}, true, "TF_Set_Provide", "F_Set_Provide", "供货商设置"),
        docked("Setup", "AdvShapeButton4", "客户设置", {S, 13}, true, "TF_Set_Customer", "F_Set_Customer", "客户设置"),
        modal("Setup", "AdvShapeButton5", "仓库设置", {S, 14}, true, "TF_Set_WareHouse", "仓库设置"),
        docked("Setup", "AdvShapeButton6", "员工设置", {S, 15}, true, "TF_Set_Personnel", "F_Set_Personnel", "员工设置"),
        modal("Setup", "AdvShapeButton7", "操作员设置", {S, 16}, false, "TF_Set_Use", "操作员设置"),
        modal("Setup", "AdvShapeButton8", "其它设置", {}, true, "TF_Set_Other", "其它设置", false),
        docked("Setup", "AdvShapeButton9", "维修项目", {S, 7}, true, "TF_SetItems", "F_SetItems", "维修项目"),
        action("Setup", "AdvShapeButton10", "期初建账"),
        action("Setup", "AdvShapeButton12", "参数设置"),
        action("Setup", "AdvShapeButton13", "数据备份"),
        action("Setup", "AdvShapeButton14", "数据恢复"),
        action("Setup", "AdvShapeButton15", "报表设计"),
        action("Setup", "AdvShapeButton16", "付款方式"),
        action("Setup", "AdvShapeButton17", "操作日志"),
        // Settings panel "其它设置".
        modal("Other", "Button1", "修改密码", {}, false, "TF_ChangePassword", "修改密码"),
        modal("Other", "Button2", "数据备份", {S, 17}, false, "TF_Bf", "数据备份"),
        modal("Other", "Button3", "数据恢复", {S, 18}, false, "TF_Restore", "数据恢复"),
        modal("Other", "Button4", "本单位信息", {S, 20}, false, "TF_Company", "本单位信息"),
        modal("Other", "Button5", "参数设置", {S, 23}, false, "TF_Set_Parameter", "参数设置"),
        modal("Other", "Button6", "系统初始化", {S, 24}, false, "TF_Set_Initialization", "系统初始化", false),
        modal("Other", "Button7", "报表设计", {S, 19}, false, "TF_Report", "报表设计", false),
        modal("Other", "Button8", "查看日志", {S, 21}, false, "TF_Log", "查看日志"),
        modal("Other", "Button9", "期初建账", {S, 25}, false, "TF_PartBegin", "期初建账"),
        modal("Other", "Button10", "付款方式", {S, 26}, false, "TF_Set_Settlement", "付款方式设置"),
        action("Other", "Button11", "更换账套"),
        modal("Other", "Button12", "升级数据库", {}, false, "TF_SET_UpdateDB", "升级数据库", false),
        modal("Other", "Button13", "维修类别", {}, false, "TF_wx_wxlb", "维修类别"),
        modal("Other", "Button14", "故障描述", {}, false, "TF_wx_gzms", "故障描述"),
        modal("Other", "Button15", "账套管理", {O, 10}, false, "TF_Set_Account", "账套管理"),
        // Main-menu items that open a form of their own.
        docked("Menu", "P_cghz", "采购汇总报表", {P, 12}, false, "TF_P_cghz", "F_P_cghz", "采购汇总报表"),
        docked("Menu", "p_ghsspxs", "供货商商品销售查询", {P, 13}, false, "TF_p_ghsspxs", "F_p_ghsspxs", "供货商商品销售查询"),
        docked("Menu", "p_ghssjgz", "供货商事件跟踪", {P, 14}, false, "TF_p_ghssjgz", "F_p_ghssjgz", "供货商事件跟踪"),
        docked("Menu", "p_jjfx", "商品进价分析", {P, 15}, false, "TF_p_jjfx", "F_p_jjfx", "商品进价分析"),
        docked("Menu", "p_jhyfx", "商品进货月分析", {P, 16}, false, "TF_p_jhyfx", "F_p_jhyfx", "商品进货月分析"),
        modal("Menu", "N65", "返厂维修", {X, 8}, false, "TF_fcwx", "配件返厂维修"),
        docked("Menu", "s_xshz", "销售汇总报表", {X, 13}, false, "TF_s_xshz", "F_s_xshz", "销售汇总报表"),
        docked("Menu", "spxsfx", "商品销售跟踪分析", {X, 14}, false, "TF_spxsfx", "F_spxsfx", "商品销售分析"),
        docked("Menu", "s_khxsfx", "客户销售跟踪分析", {X, 15}, false, "TF_s_khxsfx", "F_s_khxsfx", "客户销售跟踪分析"),
        docked("Menu", "s_khxfnl", "客户消费能力排行", {X, 16}, false, "TF_s_khxfnl", "F_s_khxfnl", "客户消费能力排行"),
        docked("Menu", "s_zxsptj", "滞销商品查询", {X, 17}, false, "TF_s_zxsptj", "F_s_zxsptj", "滞销商品查询"),
        docked("Menu", "s_ygxsfx", "员工销售能力", {X, 18}, false, "TF_s_ygxsfx", "F_s_ygxsfx", "员工销售能力分析"),
        docked("Menu", "s_khsjgz", "客户事件跟踪", {X, 19}, false, "TF_s_khsjgz", "F_s_khsjgz", "客户事件跟踪"),
        docked("Menu", "s_xsrb", "销售日报", {X, 20}, false, "TF_s_xsrb", "F_s_xsrb", "销售日报"),
        docked("Menu", "s_xsyb", "销售月报", {X, 21}, false, "TF_s_xsyb", "F_s_xsyb", "销售月报"),
        docked("Menu", "s_xsyfx", "商品销售月分析", {X, 22}, false, "TF_s_xsyfx", "F_s_xsyfx", "商品销售月分析"),
        docked("Menu", "kc_kcfbqk", "库存分布情况", {K, 10}, false, "TF_kc_kcfbqk", "F_kc_kcfbqk", "库存分布情况"),
        docked("Menu", "kc_jxcbdqk", "进销存变动情况", {K, 11}, false, "TF_kc_jxcbdqk", "F_kc_jxcbdqk", "进销存变动情况"),
        modal("Menu", "MenuItem9", "付款方式设置", {S, 26}, false, "TF_Set_Settlement", "付款方式设置"),
        modal("Menu", "N43", "维修类别设置", {}, false, "TF_wx_wxlb", "维修类别"),
        modal("Menu", "N44", "故障描述设置", {}, false, "TF_wx_gzms", "故障描述"),
        modal("Menu", "MenuItem10", "期初建账", {S, 25}, false, "TF_PartBegin", "期初建账"),
        modal("Menu", "MenuItem11", "参数设置", {S, 23}, false, "TF_Set_Parameter", "参数设置"),
        modal("Menu", "MenuItem12", "数据备份", {S, 17}, false, "TF_Bf", "数据备份"),
        modal("Menu", "N57", "数据恢复", {S, 18}, false, "TF_Restore", "数据恢复"),
        modal("Menu", "N58", "报表设计", {S, 19}, false, "TF_Report", "报表设计", false),
        modal("Menu", "N59", "修改密码", {}, false, "TF_ChangePassword", "修改密码"),
        modal("Menu", "N60", "本单位信息", {S, 20}, false, "TF_Company", "本单位信息"),
        modal("Menu", "N61", "查看日志", {S, 21}, false, "TF_Log", "查看日志"),
        modal("Menu", "N62", "系统初始化", {S, 24}, false, "TF_Set_Initialization", "系统初始化", false),
        modal("Menu", "N63", "升级数据库", {}, false, "TF_SET_UpdateDB", "升级数据库"),
        modal("Menu", "N45", "账套管理", {O, 10}, false, "TF_Set_Account", "账套管理"),
        modal("Menu", "N46", "连接数据库", {}, false, "TF_LinkData", "连接数据库"),
        action("Menu", "N47", "软件帮助"),
    };
}

// The frame is needed because sender names repeat: AdvShapeButton1 exists in Purchase, Sale, WX
// and others. Rows, actions and former names all use this form, for example "KC/Label1".
QString key(const QString& frame, const QString& sender) { return frame + u'/' + sender; }

// Places that name a function by another component: the shortcut catalogue, and recent
// operations recorded before, name the inventory links by the buttons that once stood for them.
const QHash<QString, QString>& formerNames()
{
    // Maps a full key to a sender only, so a renamed component has to stay within its frame. Only
    // find translates these names; registerAction and action take the current ones.
    static const QHash<QString, QString> names{{key(QStringLiteral("KC"), QStringLiteral("AdvShapeButton8")), QStringLiteral("Label1")},
                                               {key(QStringLiteral("KC"), QStringLiteral("AdvShapeButton9")), QStringLiteral("Label2")},
                                               {key(QStringLiteral("KC"), QStringLiteral("AdvShapeButton10")), QStringLiteral("Label8")}};
    return names;
}

// Null until setDockHost is called; until then run opens nothing that needs docking.
DockHost* g_host = nullptr;

} // namespace

Registry& Registry::instance()
{
    // Built on the first call. The constructor must not reach instance() itself, because the
    // static would be entered again while it is still being initialised.
    static Registry r;
    return r;
}

// The table is copied into the registry once, then the aliases are registered. An alias takes its
// key for good: registering another action for the same button later throws DuplicateRegistration.
Registry::Registry() : m_functions(table())
{
    // Functions that stand for another function's button.
    const auto alias = [this](const char* frame, const char* sender, const char* toFrame, const char* toSender) {
        // Only the names are stored here; the target row is looked up when the button is used,
        // which keeps the constructor from calling instance(). The captured values are bare
        // pointers, so alias must be given string literals, which live as long as the program.
        registerAction(QString::fromUtf8(frame), QString::fromUtf8(sender), [=](QWidget* parent) {
            run(QString::fromUtf8(toFrame), QString::fromUtf8(toSender), parent);
        });
    };
    // Traced through: the KC row has an empty right and calls its action, which runs
    // Form1/AdvShapeButton3. That row checks {K, 9}, is recorded under Form1 and docks F_KC_Stock.
    // Right, recording and form thus all come from the target row.
    alias("KC", "AdvShapeButton7", "Form1", "AdvShapeButton3");
    alias("Setup", "AdvShapeButton2", "Setup", "AdvShapeButton9");
    alias("Setup", "AdvShapeButton10", "Menu", "MenuItem10");
    alias("Setup", "AdvShapeButton12", "Menu", "MenuItem11");
    alias("Setup", "AdvShapeButton13", "Menu", "MenuItem12");
    alias("Setup", "AdvShapeButton14", "Menu", "N57");
    alias("Setup", "AdvShapeButton15", "Menu", "N58");
    alias("Setup", "AdvShapeButton16", "Menu", "MenuItem9");
    alias("Setup", "AdvShapeButton17", "Menu", "N61");
}

void Registry::registerForm(const QString& formClass, FormFactory factory)
{
    // A plain insert would silently replace the first factory, so a second registration of the
    // same class is refused before anything changes.
    if (m_forms.contains(formClass))
        throw DuplicateRegistration("form class registered twice: " + formClass.toStdString());
    m_forms.insert(formClass, std::move(factory));
}

// An unknown class gives an empty factory and no error; run tests for it and falls back to the
// placeholder.
FormFactory Registry::form(const QString& formClass) const { return m_forms.value(formClass); }

void Registry::registerAction(const QString& frame, const QString& sender, Action action)
{
    const QString k = key(frame, sender);
    if (m_actions.contains(k))
        throw DuplicateRegistration("action registered twice: " + k.toStdString());
    m_actions.insert(k, std::move(action));
}

// Tells whether a row leads anywhere. An action row needs a registered handler. For the other
// kinds the two names are enough, and a missing factory does not count against them because run
// can dock a placeholder.
bool Registry::resolves(const Function& f) const
{
    if (f.open == Open::Action)
        return m_actions.contains(key(f.frame, f.sender));
    return !f.formClass.isEmpty() && !f.objectName.isEmpty();
}

Action Registry::action(const QString& frame, const QString& sender) const { return m_actions.value(key(frame, sender)); }

const QList<Function>& Registry::all() const { return m_functions; }

// Returns a pointer into the registry's own list, not a copy, so callers must not delete it. Null
// means that no row has this frame and sender.
const Function* Registry::find(const QString& frame, const QString& sender) const
{
    // A former name is replaced first: KC/AdvShapeButton8 is searched as Label1. Any other sender
    // falls through as the default value and is searched unchanged.
    const QString name = formerNames().value(key(frame, sender), sender);
    for (const Function& f : m_functions)
        if (f.frame == frame && f.sender == name)
            return &f;
    return nullptr;
}

// Compares the current frame name only and keeps the table order; an unknown frame gives an empty
// list. The pointers refer to the registry's rows, as with find.
QList<const Function*> Registry::ofFrame(const QString& frame) const
{
    QList<const Function*> list;
    for (const Function& f : m_functions)
        if (f.frame == frame)
            list << &f;
    return list;
}

// Only the pointer is kept and nothing here deletes the host. Whoever destroys it must first set
// another one or nullptr, or run would call into a dead object.
void setDockHost(DockHost* host) { g_host = host; }
DockHost* dockHost() { return g_host; }

namespace {
// Stands for a form that is not built yet; Esc closes it like a real form.
class Placeholder : public QWidget {
protected:
    // QDialog closes on Esc by itself, an ordinary QWidget does not. Other keys go to the base
    // class so that they are handled as usual.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(e);
    }
};
} // namespace

// The widget has no parent, so the caller or the dock host has to take it over. It carries the
// row's object name and caption, which lets it be found and titled like the form it represents.
QWidget* placeholder(const Function& f)
{
    auto* w = new Placeholder;
    w->setObjectName(f.objectName);
    w->setWindowTitle(f.formCaption);
    auto* text = new QLabel(QStringLiteral("“%1”功能尚未完成。").arg(f.formCaption), w);
    text->setObjectName(QStringLiteral("PlaceholderLabel"));
    text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(text);
    return w;
}

// The order matters: the right is checked before anything else, so a refused function is neither
// recorded nor built. Actions leave next, and recording comes before the form is created.
void run(const Function& f, QWidget* parent)
{
    if (!rights::check(f.right, parent))
        return;
    if (f.open == Open::Action) {
        // Without a registered handler the call ends quietly.
        if (const Action a = Registry::instance().action(f.frame, f.sender))
            a(parent);
        return;
    }
    // Restores the cursor on every way out of the function, including an exception thrown by a
    // factory. Override cursors form a stack in Qt, so each set needs exactly one restore.
    struct Cursor {
        bool on;
        explicit Cursor(bool b) : on(b) { if (on) QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Cursor() { if (on) QApplication::restoreOverrideCursor(); }
    } cursor(f.waitCursor);
    // Recorded as soon as the right is granted, so the entry stands even when the form then fails
    // to open. The row's current sender is written, not the former name the caller may have used.
    if (f.records && DM())
        DM()->AddRecentOperation(f.frame, f.sender, f.caption);
    const FormFactory factory = Registry::instance().form(f.formClass);
    // A modal row without a factory skips this branch and goes on to the dock host, where the
    // placeholder takes its place as a tab.
    if (f.open == Open::Modal && factory) {
        std::unique_ptr<QWidget> dialog(factory(parent));
        if (auto* d = qobject_cast<QDialog*>(dialog.get())) {
            // exec blocks until the dialog is closed, so the wait cursor has to go before it.
            // Clearing the flag keeps the destructor from restoring a second time, which could
            // remove an override cursor set by someone else.
            if (cursor.on) {
                QApplication::restoreOverrideCursor();
                cursor.on = false;
            }
            d->exec();
        }
        return;
    }
    if (!g_host)
        return;
    // The lambda refers to the row and the factory by reference, so the host must call it before
    // dock returns and must not keep it.
    g_host->dock(f.objectName, f.formCaption, [&]() -> QWidget* {
        QWidget* w = factory ? factory(nullptr) : placeholder(f);
        // Set again even for a form that names itself, so that the object name equals the one
        // given to dock. TDM::FindForm compares the same name.
        w->setObjectName(f.objectName);
        return w;
    });
}

// The result says only that the row exists. It is also true when the right was refused, no handler
// was registered or no dock host was set.
bool run(const QString& frame, const QString& sender, QWidget* parent)
{
    const Function* f = Registry::instance().find(frame, sender);
    if (!f)
        return false;
    run(*f, parent);
    return true;
}

} // namespace functions
