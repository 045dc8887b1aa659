/*
 * Maps a document kind to the JSON template to load for it. findTemplate tries the operator's
 * folder and then the shipped one, so an edited copy hides the shipped template without replacing
 * it. The shipped folder lies beside the executable unless an override has been set, and the
 * override affects later lookups.
 */
#include "platform/report/TemplateFiles.h"

#include "platform/AppHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace report {

namespace {

// A function-local static is created on first use, so it is ready even if another static
// initialiser calls in early. Empty means no override.
QString& shippedOverride()
{
    static QString folder;
    return folder;
}

} // namespace

const QList<TemplateKind>& templateKinds()
{
    static const QList<TemplateKind> kinds = {
        {QStringLiteral("rkd"), QStringLiteral("入库单")},     {QStringLiteral("thd"), QStringLiteral("采购退货单")},
        {QStringLiteral("xsd"), QStringLiteral("销售单")},     {QStringLiteral("xsthd"), QStringLiteral("销售退货单")},
        {QStringLiteral("gjd"), QStringLiteral("估价单")},     {QStringLiteral("wxd"), QStringLiteral("快修单")},
        {QStringLiteral("dbd"), QStringLiteral("调拔单")},     {QStringLiteral("bsd"), QStringLiteral("报损单")},
        {QStringLiteral("byd"), QStringLiteral("报溢单")},     {QStringLiteral("fkd"), QStringLiteral("付款单")},
        {QStringLiteral("skd"), QStringLiteral("收款单")},     {QStringLiteral("pgd"), QStringLiteral("派工单")},
        {QStringLiteral("lld"), QStringLiteral("领料单")},     {QStringLiteral("wxjsd"), QStringLiteral("维修结算")},
        {QStringLiteral("mrbb"), QStringLiteral("营业日报表")}, {QStringLiteral("mybb"), QStringLiteral("营业月报表")},
    };
    return kinds;
}

QString kindCaption(const QString& kind)
{
    // Compared with case; an unknown kind is shown under its own name.
    for (const TemplateKind& k : templateKinds())
        if (k.kind == kind)
            return k.caption;
    return kind;
}

QString templateFileName(const QString& kind) { return kind + QStringLiteral(".json"); }

QString userTemplateFolder() { return apphome::path(QStringLiteral("report")); }

QString userTemplatePath(const QString& kind) { return userTemplateFolder() + u'/' + templateFileName(kind); }

QString shippedTemplateFolder()
{
    if (!shippedOverride().isEmpty())
        return shippedOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/report");
}

// An empty folder restores the default beside the executable.
void setShippedTemplateFolder(const QString& folder) { shippedOverride() = folder; }

QString findTemplate(const QString& kind)
{
    // The kind becomes part of a path, so one with a slash or a dot, or an empty one, finds
    // nothing. It need not be listed in templateKinds().
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(kind).hasMatch())
        return {};
    for (const QString& folder : {userTemplateFolder(), shippedTemplateFolder()}) {
        const QString path = folder + u'/' + templateFileName(kind);
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return {};
}

} // namespace report
