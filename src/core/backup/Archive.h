#pragma once
// The compressed backup archive ".zipx" on disk (format in ArchiveCodec.h).
#include <QString>

// Writes fileName + ".zipx" (replacing a file of that name) and returns the archive's name. On
// any failure (missing or unreadable file, a file of 4 GiB or more, no room) no archive is left
// behind and fileName itself is returned.
QString CompressFile(const QString& fileName);

// Inflates archiveName (which ends in ".zipx", any letter case) into the same name without
// those five characters, replacing a file of that name, and returns that name. A short,
// truncated, damaged or implausible archive throws backup::Error; an existing file of the target
// name is then left as it was.
QString DecompressFile(const QString& archiveName);

// Inflates archiveName into the open, empty file fd (a staging file; shown names it in
// messages) and syncs it. Throws backup::Error with the cause (a full disk says so).
void DecompressTo(const QString& archiveName, int fd, const QString& shown);
