#pragma once
// A service's read run as a window runs it: on a reader thread, the statements it starts as side
// parts (grid::RowsAhead, grid::SideRead) on readers of their own. The rows must equal those the
// same call gives in place (on the calling thread, every part read where it is joined).
#include "platform/grid/BackgroundRead.h"

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>

namespace testing {

template <class T, class Work>
T readOnReader(const QSqlDatabase& db, Work work)
{
    grid::ReadScope scope;
    return grid::readAway<T>(db, [work = std::move(work)](const QSqlDatabase& reader) {
        if (QThread::currentThread() == qApp->thread())
            throw std::runtime_error("read on the interface thread");
        return work(reader);
    });
}

} // namespace testing
