/*
 * Finds the folder that holds the application's files, creates it if missing and remembers it. The
 * choice is made once, on the first call of home, and stands until reset.
 */
#include "platform/AppHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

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
    // applicationDirPath needs the application object; a first call to home before it exists skips
    // this choice.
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
        makePrivateFolder(cached());
    }
    return cached();
}

QString path(const QString& relative) { return home() + u'/' + relative; }

void reset() { cached().clear(); }

void makePrivateFolder(const QString& path)
{
    const QString folder = QDir(path).absolutePath();
    if (QFileInfo::exists(folder))
        return;
    // Parents come from mkpath, the last folder from mkdir, so that it has its restricted mode
    // from the moment it exists.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

} // namespace apphome
