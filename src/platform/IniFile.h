#pragma once
// Ini settings file: sections named after forms, keys after controls. Written as UTF-8;
// files of older installations in GBK are read too. A write that changes the file is saved at
// once, as one replace of the whole file; one that changes nothing writes nothing. While a Hold
// lives, writes are kept and saved once, when the last Hold is released.
#include <QList>
#include <QPair>
#include <QString>

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInt(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;

    // Throw std::runtime_error when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Files written so far by this process (each a replace of the whole file).
    static int writesSoFar();

    // Keeps writes in memory for its life; save() writes what changed once (also called by the
    // destructor, where a failure is dropped: call save() to hear of it).
    class Hold {
    public:
        explicit Hold(IniFile& ini) : m_ini(ini) { ++m_ini.m_held; }
        ~Hold();
        void save();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        IniFile& m_ini;
        bool m_released = false;
    };

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };

    void load();
    // Saves now, or once the holds are released.
    void changed();
    void save() const;
    const Section* find(const QString& section) const;
    Section& findOrAdd(const QString& section);

    QString m_path;
    QList<Section> m_sections;
    int m_held = 0;
    bool m_dirty = false;
};
