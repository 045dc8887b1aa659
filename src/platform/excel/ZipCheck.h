#pragma once
// A look at a zip container's central directory before a parser that trusts the declared sizes
// inflates it: every entry within the file, sizes within limits, no zip bomb.
#include <QByteArray>
#include <QString>

namespace excel::detail {

struct ZipLimits {
    quint64 entryBytes = 256ull * 1024 * 1024; // one entry, inflated
    quint64 totalBytes = 512ull * 1024 * 1024; // all entries, inflated
    quint64 ratio = 1000;                       // inflated : stored, for entries above 1 MiB
    int entries = 10000;
};

// Why the content cannot be given to the parser; empty when it can.
QString zipProblem(const QByteArray& content, const ZipLimits& limits = {});

} // namespace excel::detail
