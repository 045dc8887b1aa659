#pragma once
// The application home holds data/, report/ and the ini files: DREVOLA_HOME when set, else the
// executable's folder when writable, else a per-user data folder.
#include <QString>

namespace apphome {

QString home();
// home() + "/" + relative.
QString path(const QString& relative);
// For tests: forget the cached value so that DREVOLA_HOME is read again.
void reset();
// Creates a missing folder readable by its owner only (mode 0700; missing parents get the usual
// mode); an existing folder keeps its mode. The home and its data/ are made this way.
void makePrivateFolder(const QString& path);

inline QString sysSetupIni() { return path(QStringLiteral("SysSetup.ini")); }
inline QString smsSetupIni() { return path(QStringLiteral("Sys_Setup.ini")); }
inline QString gridIni() { return path(QStringLiteral("Grid.ini")); }

} // namespace apphome
