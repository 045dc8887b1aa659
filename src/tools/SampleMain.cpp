// drevola-sample new FILE [--parts N] [--suppliers N] [--seed S]
#include "tools/SampleSet.h"

#include "platform/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: drevola-sample new FILE [--parts N] [--suppliers N] [--seed S]\n", stderr);
    return 2;
}

void err(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args.at(0) != QStringLiteral("new"))
        return usage();
    sample::NewSetOptions options;
    for (int i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        bool ok = false;
        const qulonglong v = args.at(i + 1).toULongLong(&ok);
        if (!ok)
            return usage();
        if (args.at(i) == QStringLiteral("--parts") && v <= 10000000)
            options.parts = int(v);
        else if (args.at(i) == QStringLiteral("--suppliers") && v <= 99999)
            options.suppliers = int(v);
        else if (args.at(i) == QStringLiteral("--seed"))
            options.seed = v;
        else
            return usage();
    }
    QElapsedTimer timer;
    timer.start();
    try {
        sample::createSampleSet(args.at(1), options, [&](const QString& line) {
            err(QStringLiteral("%1 (%2 s)").arg(line).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        });
    } catch (const db::DbError& e) {
        err(QStringLiteral("drevola-sample: %1").arg(e.text()));
        return 1;
    } catch (const std::exception& e) {
        err(QStringLiteral("drevola-sample: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    err(QStringLiteral("done (%1 s)").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}
