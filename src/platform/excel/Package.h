#pragma once
// Zip packages (.xlsx, .ods): their entries, and the relationship targets of an .xlsx made the
// way orcus resolves them.
#include <QByteArray>
#include <QString>

namespace excel::detail {

// The inflated bytes of the entry called name; empty when there is none or it cannot be read.
QByteArray zipEntry(const QByteArray& content, const QString& name);

// The path inside the package of a relationship's target seen from the part whose folder is
// dir ("xl/", "" for the package root): an absolute target ("/xl/worksheets/sheet1.xml") from
// the root, a relative one from dir, "." and ".." resolved. Empty when it climbs above the root.
QString resolveTarget(const QString& dir, const QString& target);

// orcus 0.17 resolves a target only relative to its source part: an absolute one names no part
// and the part (a worksheet, the shared strings, the styles) is not read. The package with every
// absolute target of its .rels parts made relative (those rewritten are stored uncompressed, the
// other entries copied as they are); the content itself when no target is absolute or the
// package cannot be walked. content has passed zipProblem().
QByteArray withRelativeTargets(const QByteArray& content);

} // namespace excel::detail
