/*
 * Creates private staging files beside a target and clears away those that dead runs left behind.
 * A File keeps its descriptor open and locked for its whole life, and removeLeftovers probes that
 * lock: getting it means that no process holds the file. After renaming the file into place the
 * owner must call release(), or the destructor unlinks the staging path and its SQLite companions.
 */
#include "core/StagingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace staging {

namespace {

const QStringList kCompanions = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

void unlinkQuietly(const QString& path) { ::unlink(QFile::encodeName(path).constData()); }

} // namespace

File::File(const QString& target)
{
    const QFileInfo fi(target);
    QByteArray templ = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    // Replaces the six X in templ in place, so the real name can only be read from templ
    // afterwards.
    m_fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw std::runtime_error(std::string(std::strerror(errno)));
    m_path = QFile::decodeName(templ);
    ::flock(m_fd, LOCK_EX | LOCK_NB);
}

File::~File()
{
    // The names go before the descriptor is closed, since closing gives up the lock.
    if (!m_released) {
        unlinkQuietly(m_path);
        for (const QString& c : kCompanions)
            unlinkQuietly(m_path + c);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void File::release() { m_released = true; }

int removeLeftovers(const QString& target)
{
    const QFileInfo fi(target);
    const QDir dir = fi.absoluteDir();
    // Matches names such as 2024_1_5_9_30.Dat.
    static const QRegularExpression timed(QStringLiteral("^\\d{4}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}\\.Dat$"));
    const QRegularExpression leftover(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch())
            continue;
        const QString of = m.captured(1);
        if (of != fi.fileName() && !timed.match(of).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The lock is tried without waiting; a file in use fails at once and is left alone.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free && ::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
        ::close(fd);
    }
    // Companions whose staging file is gone (a killed run may leave only those).
    for (const QString& name : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        for (const QString& c : kCompanions) {
            if (!name.endsWith(c))
                continue;
            const QString base = name.left(name.size() - c.size());
            const QRegularExpressionMatch m = leftover.match(base);
            if (!m.hasMatch() || (m.captured(1) != fi.fileName() && !timed.match(m.captured(1)).hasMatch()))
                continue;
            // The base file survived the loop above, so its companions may be in use.
            if (QFileInfo::exists(dir.filePath(base)))
                continue;
            if (::unlink(QFile::encodeName(dir.filePath(name)).constData()) == 0)
                ++removed;
        }
    }
    return removed;
}

} // namespace staging
