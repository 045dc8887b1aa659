/*
 * Opens the chart module once and keeps the outcome, good or bad, for the rest of the process.
 * Callers get either the checked table of view makers or null, and on null they can put up a label
 * with the reason instead.
 */
#include "platform/charts/ChartViews.h"

#include "platform/LazyLibrary.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <string>

namespace charts {

namespace {

struct Api {
    bool loaded = false;
    std::string error;
    const Module* (*entry)() = nullptr;
};

QString modulePath()
{
    const QString env = qEnvironmentVariable("DREVOLA_CHARTS");
    if (!env.isEmpty())
        return env;
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kModuleFile);
}

struct Opened {
    const Module* module = nullptr;
    QString error;
};

const Opened& opened()
{
    // The static is filled on first use and a failure is kept too, so a module put in place later
    // is not found until the program restarts.
    static const Opened o = [] {
        Opened r;
        const QByteArray path = QFile::encodeName(modulePath());
        const Api& api = lazylib::openOnce<Api>(path.constData(), [](void* lib, Api& a) {
            return lazylib::resolve(lib, a.entry, kModuleEntry);
        });
        if (!api.loaded) {
            r.error = QString::fromLocal8Bit(api.error.c_str());
            return r;
        }
        const Module* m = api.entry();
        // The version is compared before the makers are read, and one missing maker rejects the
        // whole module, so callers may use any of them without a null check.
        if (!m || m->version != kModuleVersion || !m->bar || !m->line || !m->trend || !m->pie) {
            r.error = QStringLiteral("%1 与本程序的版本不符").arg(QFile::decodeName(path));
            return r;
        }
        r.module = m;
        return r;
    }();
    return o;
}

QString missingText()
{
    return QStringLiteral("图表组件无法加载：") + opened().error;
}

} // namespace

const Module* module()
{
    const Opened& o = opened();
    if (!o.module) {
        static bool told = false;
        if (!told) {
            // Set before the message, so that a call made while it is showing does not bring up
            // another.
            told = true;
            msg::info(missingText());
        }
    }
    return o.module;
}

QString moduleError() { return opened().error; }

QWidget* missingView(QWidget* parent)
{
    auto* l = new QLabel(missingText(), parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace charts
