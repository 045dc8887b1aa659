/*
 * Holds a table in memory, with fields found by name whatever the case of the letters, and a set
 * of named text values that remembers the order in which names were first set. Rows may be shorter
 * than the field list, as fields can be added after rows; a cell past a row's end reads as an
 * invalid QVariant.
 */
#include "platform/report/DataSet.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace report {

DataSet::DataSet(const QStringList& fields)
{
    for (const QString& f : fields)
        addField(f);
}

DataSet DataSet::fromQuery(QSqlQuery& query)
{
    DataSet ds;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        ds.m_fields << rec.fieldName(i);
    // Going backwards lets the lowest index overwrite the others: for A, B, a the key "a" is first
    // 2 and ends as 0.
    for (int i = int(ds.m_fields.size()) - 1; i >= 0; --i) // the first of equal names wins
        ds.m_index.insert(ds.m_fields[i].toLower(), i);
    const int n = rec.count();
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << query.value(i);
        ds.m_rows << row;
    }
    return ds;
}

int DataSet::addField(const QString& name)
{
    const int existing = fieldIndex(name);
    if (existing >= 0)
        return existing;
    m_fields << name;
    m_index.insert(name.toLower(), int(m_fields.size()) - 1);
    return int(m_fields.size()) - 1;
}

int DataSet::appendRow(const QVariantList& values)
{
    // Values beyond the known fields are cut off; a shorter list is stored as it is, without
    // padding.
    m_rows << values.mid(0, m_fields.size());
    return int(m_rows.size()) - 1;
}

int DataSet::appendRow(const QVariantMap& values)
{
    const int row = appendRow(QVariantList{});
    // Keys that are not yet fields are added by setValue(), in the map's key order.
    for (auto it = values.begin(); it != values.end(); ++it)
        setValue(row, it.key(), it.value());
    return row;
}

void DataSet::setValue(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const int f = addField(field);
    QVariantList& r = m_rows[row];
    // Pads up to the field: a row of one value written at index 3 grows to four, with two invalid
    // values between.
    while (r.size() <= f)
        r << QVariant();
    r[f] = value;
}

int DataSet::fieldIndex(const QString& name) const { return m_index.value(name.toLower(), -1); }

QVariant DataSet::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0)
        return {};
    const QVariantList& r = m_rows[row];
    return field < r.size() ? r[field] : QVariant();
}

void Variables::set(const QString& name, const QString& value)
{
    // Setting a known name again replaces its value and keeps its place in the order.
    if (!m_values.contains(name))
        m_names << name;
    m_values.insert(name, value);
}

void Variables::clear()
{
    m_names.clear();
    m_values.clear();
}

void setCompanyVariables(Variables& vars, const CompanyInfo& c)
{
    vars.set(QStringLiteral("单位名称"), c.name);
    vars.set(QStringLiteral("单位地址"), c.address);
    vars.set(QStringLiteral("邮政编码"), c.postalCode);
    vars.set(QStringLiteral("单位联系电话"), c.tel);
    vars.set(QStringLiteral("传真号码"), c.fax);
    vars.set(QStringLiteral("网址"), c.net);
}

} // namespace report
