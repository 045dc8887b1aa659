#pragma once
// The work of the reader process (drevola-xlsread): load a workbook and write its first
// worksheet as frames (ReaderProtocol.h).
#include <QString>

namespace excel::reader {

enum class Format { ByContent, Xls, Xlsx, Ods };

// Writes the whole run to the file descriptor outFd; returns the process's exit code.
int run(const QString& path, int outFd, Format format = Format::ByContent);

} // namespace excel::reader
