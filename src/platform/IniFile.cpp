/*
 * Holds a settings file as an ordered list of sections, each an ordered list of key and value
 * pairs. The constructor loads it; reads search the list in memory, comparing names without regard
 * to case. A write or delete that alters the list calls changed(), which writes the whole list
 * back at once or, while a Hold lives, only marks it dirty. The last Hold released then writes
 * once if anything was marked.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <atomic>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<int> g_writes{0};
}

IniFile::IniFile(const QString& path) : m_path(path) { load(); }

int IniFile::writesSoFar() { return g_writes.load(); }

void IniFile::load()
{
    m_sections.clear();
    QFile f(m_path);
    // A file that cannot be opened, such as one not yet made, leaves no sections, so reads give
    // their defaults.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are decoded again from the start as GBK, or as Latin-1 where
    // Qt has no GBK codec.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        text = gbk.isValid() ? gbk.decode(bytes) : QString::fromLatin1(bytes);
    }
    Section* current = nullptr;
    const auto lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        // Blank and ';' lines are not kept, so the next save writes the file without them.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A section named twice is merged into the first. findOrAdd may move the list, so
            // current is replaced on each header.
            current = &findOrAdd(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Splits at the first '=': "a = b=c" gives the key "a" and the value " b=c", its leading
        // space kept.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !current)
            continue;
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
}

void IniFile::save() const
{
    QString text;
    for (const Section& s : m_sections) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const auto& e : s.entries)
            text += e.first + u'=' + e.second + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    if (!QFileInfo::exists(m_path)) {
        // A new settings file is its owner's alone (it may hold passwords); the save below keeps
        // that mode, as it keeps the mode of an existing file.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // The old file stays in place until commit() succeeds, so a failed write does not leave a
    // half-written one.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw std::runtime_error(("无法写入设置文件 " + m_path).toStdString());
    ++g_writes;
}

void IniFile::changed()
{
    if (m_held > 0) {
        m_dirty = true;
        return;
    }
    save();
}

IniFile::Hold::~Hold()
{
    try {
        save();
    } catch (const std::exception&) {
        // A settings file that cannot be written loses the layout, never the window.
    }
}

void IniFile::Hold::save()
{
    if (m_released)
        return;
    // Set before anything can throw, so the destructor after an explicit save() does not lower
    // m_held a second time.
    m_released = true;
    // With two holds alive, releasing one takes m_held from 2 to 1 and writes nothing.
    if (--m_ini.m_held > 0 || !m_ini.m_dirty)
        return;
    m_ini.m_dirty = false;
    m_ini.save();
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section& IniFile::findOrAdd(const QString& section)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return s;
    m_sections.append({section, {}});
    return m_sections.last();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return e.second;
    return def;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    // "2" gives true and "0" false; other text is true only for "true" in any case, so "yes" gives
    // false whatever def is.
    if (ok)
        return n != 0;
    return v.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section& s = findOrAdd(section);
    QString clean = value;
    // A line break inside a value would be read back by load() as the start of another line.
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    for (auto& e : s.entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            if (e.second == clean)
                return;
            e.second = clean;
            changed();
            return;
        }
    s.entries.append({key, clean});
    changed();
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            // Removes each entry with this key, where readString sees only the first.
            const auto removed = s.entries.removeIf(
                [&](const auto& e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; });
            if (removed > 0)
                changed();
            return;
        }
}

void IniFile::eraseSection(const QString& section)
{
    const auto removed = m_sections.removeIf(
        [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    if (removed > 0)
        changed();
}
