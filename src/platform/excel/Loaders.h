#pragma once
// The loaders behind excel::Workbook. Each fills the first worksheet's texts or gives the
// reason why it cannot.
#include "platform/excel/ExcelReader.h"

#include <QByteArray>

namespace excel::detail {

// The whole in-process read that the reader process runs: the file's content, the format told
// by the content, the loader. False with error set when the file cannot be read.
bool loadFile(const QString& path, Workbook::Sheet& out, QString& error);
// The file's bytes (refused above 1 GiB).
bool readWhole(const QString& path, QByteArray& content, QString& error);
// False with error set when a zip container must not reach orcus (see ZipCheck.h).
bool checkZip(const QByteArray& content, QString& error);

// .xlsx (ods false) or .ods content.
bool loadOrcus(const QByteArray& content, bool ods, Workbook::Sheet& out, QString& error);
// The compound document is well formed and its workbook stream holds records that a reader
// can take as they declare themselves: lengths within the stream, texts within their records,
// cells within the sheet's dimensions. False with error set.
bool soundWorkbook(const QByteArray& content, QString& error);
// The first worksheet of a compound document's BIFF5/BIFF8 workbook stream (read defensively;
// soundWorkbook says whether it should be). False with error set when it has no worksheet or
// is protected by a password.
bool readWorkbookStream(const QByteArray& compoundFile, Workbook::Sheet& out, QString& error);
// A legacy .xls file: soundWorkbook, then readWorkbookStream.
bool loadXls(const QString& path, Workbook::Sheet& out, QString& error);

} // namespace excel::detail
