#include "platform/AppHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace apphome {

namespace {

QString& cached()
{
    static QString h;
    return h;
}

QString resolve()
{
    const QString env = qEnvironmentVariable("DREVOLA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(exeDir).isWritable())
            return exeDir;
    }
    QString dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataDir.isEmpty())
        dataDir = QDir::homePath() + QStringLiteral("/.local/share");
    return dataDir + QStringLiteral("/drevola");
}

} // namespace

QString home()
{
    if (cached().isEmpty()) {
        cached() = resolve();
        QDir().mkpath(cached());
    }
    return cached();
}

QString path(const QString& relative) { return home() + u'/' + relative; }

void reset() { cached().clear(); }

} // namespace apphome
