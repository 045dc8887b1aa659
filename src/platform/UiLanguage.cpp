/*
 * Switches Qt to Chinese in two steps: the environment before the application object exists, then
 * the default locale and the translators once it does. Both translators are children of the
 * application and go with it.
 */
#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace uilang {

namespace {

// File-type names the file dialog shows that Qt's Chinese catalogue does not hold.
class FileTypeNames : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded, so the base class would call this translator empty although
    // translate() has answers.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0 || qstrcmp(source, "File Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(source, "File") == 0)
            return QStringLiteral("文件");
        if (qstrcmp(source, "%1 File") == 0)
            return QStringLiteral("%1 文件");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("驱动器");
        // A null string means "not translated here", and Qt goes on to the next translator.
        return {};
    }
};

} // namespace

void chineseSystemLocale()
{
    qputenv("LC_ALL", "zh_CN.UTF-8");
}

void useChinese()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application only the locale is set, and a later call can still install the
    // translators.
    if (!app || app->property("drevolaChinese").toBool())
        return;
    app->setProperty("drevolaChinese", true);
    auto* qtBase = new QTranslator(app);
    if (qtBase->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtBase);
    QCoreApplication::installTranslator(new FileTypeNames(app));
}

} // namespace uilang
