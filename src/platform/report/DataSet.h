#pragma once
// The data a report is filled with: named text variables and in-memory datasets of lines.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace report {

// The line datasets the document prints bind: parts lines and labour lines.
inline const QString kDataSet1 = QStringLiteral("RMDBDataSet1");
inline const QString kDataSet2 = QStringLiteral("RMDBDataSet2");

// Rows of named fields. Field names match ignoring case.
class DataSet {
public:
    DataSet() = default;
    explicit DataSet(const QStringList& fields);
    // Copies every row of an executed query (from its current position to the end).
    static DataSet fromQuery(QSqlQuery& query);

    // Adds a field (no-op when it exists) and returns its index.
    int addField(const QString& name);
    // Appends a row, values in field order (missing values are NULL); returns its index.
    int appendRow(const QVariantList& values = {});
    // Appends a row from name → value, adding unknown fields.
    int appendRow(const QVariantMap& values);
    void setValue(int row, const QString& field, const QVariant& value);

    int rowCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    const QStringList& fieldNames() const { return m_fields; }
    // -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const { return value(row, fieldIndex(field)); }

private:
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name → index
    QList<QVariantList> m_rows;
};

// Report variables: plain text by name, in the order they were first set. Never evaluated.
class Variables {
public:
    void set(const QString& name, const QString& value);
    // Empty when unset.
    QString value(const QString& name) const { return m_values.value(name); }
    bool contains(const QString& name) const { return m_values.contains(name); }
    const QStringList& names() const { return m_names; }
    void clear();

private:
    QStringList m_names;
    QHash<QString, QString> m_values;
};

// The company texts every document template reads.
struct CompanyInfo {
    QString name;
    QString address;
    QString postalCode;
    QString tel;
    QString fax;
    QString net;
};

// Sets "单位名称", "单位地址", "邮政编码", "单位联系电话", "传真号码" and "网址".
void setCompanyVariables(Variables& vars, const CompanyInfo& company);

} // namespace report
