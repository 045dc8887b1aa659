// drevola-sample new FILE [--parts N] [--customers N] [--suppliers N] [--seed S]
// drevola-sample post FILE --documents N [--seed S] [--durable]
// drevola-sample totals FILE [--rebuild]
#include "tools/SampleSet.h"

#include "platform/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int usage()
{
    std::fputs("usage: drevola-sample new FILE [--parts N] [--customers N] [--suppliers N] [--seed S]\n"
               "       drevola-sample post FILE --documents N [--seed S] [--durable]\n"
               "       drevola-sample totals FILE [--rebuild]\n",
               stderr);
    return 2;
}

void err(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// The options after FILE: "--name value" pairs, and the flags named in flags alone. False on
// anything else or a value that is no whole number within limits.
bool readOptions(const QStringList& args, const QMap<QString, qulonglong>& limits, const QStringList& flags,
                 QMap<QString, qulonglong>* out)
{
    for (int i = 2; i < args.size(); ++i) {
        const QString name = args.at(i);
        if (flags.contains(name)) {
            out->insert(name, 1);
            continue;
        }
        if (!limits.contains(name) || i + 1 >= args.size())
            return false;
        bool ok = false;
        const qulonglong v = args.at(++i).toULongLong(&ok);
        if (!ok || v > limits.value(name))
            return false;
        out->insert(name, v);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // Statements that sort in a scratch tree free its pages as they end; with the default trim
    // threshold each free hands the heap's top back to the kernel and the next statement faults
    // it in again, a third of a posting's time. The generator keeps what it had.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args.at(0);
    const qulonglong anySeed = ~0ULL;
    QMap<QString, qulonglong> v;
    sample::NewSetOptions newOptions;
    sample::PostOptions postOptions;
    if (command == QStringLiteral("new")) {
        if (!readOptions(args, {{QStringLiteral("--parts"), 10000000}, {QStringLiteral("--customers"), 99999},
                                {QStringLiteral("--suppliers"), 99999}, {QStringLiteral("--seed"), anySeed}},
                         {}, &v))
            return usage();
        newOptions.parts = int(v.value(QStringLiteral("--parts"), qulonglong(newOptions.parts)));
        newOptions.customers = int(v.value(QStringLiteral("--customers"), qulonglong(newOptions.customers)));
        newOptions.suppliers = int(v.value(QStringLiteral("--suppliers"), qulonglong(newOptions.suppliers)));
        newOptions.seed = v.value(QStringLiteral("--seed"), newOptions.seed);
    } else if (command == QStringLiteral("post")) {
        if (!readOptions(args, {{QStringLiteral("--documents"), 100000000}, {QStringLiteral("--seed"), anySeed}},
                         {QStringLiteral("--durable")}, &v)
            || !v.contains(QStringLiteral("--documents")))
            return usage();
        postOptions.documents = int(v.value(QStringLiteral("--documents")));
        postOptions.seed = v.value(QStringLiteral("--seed"), postOptions.seed);
        postOptions.durable = v.contains(QStringLiteral("--durable"));
    } else if (command == QStringLiteral("totals")) {
        if (!readOptions(args, {}, {QStringLiteral("--rebuild")}, &v))
            return usage();
    } else {
        return usage();
    }

    QElapsedTimer timer;
    timer.start();
    const auto progress = [&](const QString& line) {
        err(QStringLiteral("%1 (%2 s)").arg(line).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    };
    try {
        if (command == QStringLiteral("new"))
            sample::createSampleSet(args.at(1), newOptions, progress);
        else if (command == QStringLiteral("totals"))
            return sample::movementTotals(args.at(1), v.contains(QStringLiteral("--rebuild")), progress) ? 0 : 1;
        else
            sample::postSampleDocuments(args.at(1), postOptions, progress);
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
