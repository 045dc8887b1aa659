#pragma once
// Private files beside a target, written first and renamed over it only once checked:
// ".NAME.XXXXXX" (mode 0600, created O_EXCL), held with flock while in use so that the
// leftovers of a killed run can be told from the files of a running one.
#include <QString>

namespace staging {

class File {
public:
    // Creates the file beside target. Throws std::runtime_error with the reason.
    explicit File(const QString& target);
    ~File(); // removes the file and its SQLite companions unless released
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    // The file stays (it has been renamed into place).
    void release();

private:
    QString m_path;
    int m_fd = -1;
    bool m_released = false;
};

// Removes staging files of target's name (and of timed backups "y_m_d_h_m.Dat") in target's
// folder that no running process holds, with their -journal, -wal and -shm companions.
// Returns the number of files removed.
int removeLeftovers(const QString& target);

} // namespace staging
