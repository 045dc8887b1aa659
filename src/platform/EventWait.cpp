/*
 * Counts the waits under way in g_depth and keeps work that must come after them. Each Scope that
 * ends hands the work whose limit is now met to the Qt event loop, which runs it later.
 */
#include "platform/EventWait.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <vector>

namespace eventwait {

namespace {

int g_depth = 0;

struct Pending {
    int depth;
    std::function<void()> work;
};

std::vector<Pending>& pending()
{
    static std::vector<Pending> list;
    return list;
}

void post(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace

Scope::Scope() { ++g_depth; }

Scope::~Scope()
{
    --g_depth;
    auto& list = pending();
    std::vector<std::function<void()>> due;
    std::erase_if(list, [&](Pending& p) {
        // Work kept with depth 0 stays while g_depth is 1 and goes out when it reaches 0.
        if (p.depth < g_depth)
            return false;
        due.push_back(std::move(p.work));
        return true;
    });
    for (auto& work : due)
        post(std::move(work));
}

int depth() { return g_depth; }

void whenDepthAtMost(int depth, std::function<void()> work)
{
    if (g_depth <= depth)
        post(std::move(work));
    else
        pending().push_back({depth, std::move(work)});
}

} // namespace eventwait
