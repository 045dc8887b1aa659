#pragma once
// Ini settings file: sections named after forms, keys after controls. Written as UTF-8;
// files of older installations in GBK are read too. Every write is saved at once.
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

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };

    void load();
    void save() const;
    const Section* find(const QString& section) const;
    Section& findOrAdd(const QString& section);

    QString m_path;
    QList<Section> m_sections;
};
