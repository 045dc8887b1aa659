/*
 * Builds sample rows for a report and reads the exported PDF back as text. Rows go through
 * partLine and parts into a DataSet, and after the export the readers run pdftotext on the file.
 * The PDF must be complete before they run, and pdftotext must be found through the PATH.
 */
#pragma once
// Helpers of the report tests: sample documents and the text of a PDF through pdftotext.
#include "platform/report/DataSet.h"
#include "platform/report/Report.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace reporttest {

inline const QString kCompany = QStringLiteral("恒通汽配维修中心");

inline report::CompanyInfo company()
{
    return {kCompany, QStringLiteral("滨江区江南大道 128 号"), QStringLiteral("310051"), QStringLiteral("0571-86001234"),
            QStringLiteral("0571-86001235"), QStringLiteral("www.hengtong-auto.cn")};
}

// One text per page (pdftotext separates pages with a form feed).
inline QStringList pdfPages(const QString& pdf, bool layout = false)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The closing dash sends the text to standard output, which is read below.
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // The form feed after the last page leaves an empty piece, dropped here so that the list size
    // is the page count. No output at all gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline QString pdfText(const QString& pdf) { return pdfPages(pdf).join(u'\f'); }

// A parts line as the document prints bind them.
inline QVariantMap partLine(const QString& id, const QString& name, const QString& type, double qty, double price,
                            double rate = 1.0, const QString& remark = {})
{
    // zje is computed here: 180 * 2 * 0.9 gives 324.
    return {{QStringLiteral("P_ID"), id},       {QStringLiteral("P_Name"), name},
            {QStringLiteral("P_Type"), type},   {QStringLiteral("P_Unit"), QStringLiteral("个")},
            {QStringLiteral("P_Import"), 0},    {QStringLiteral("dj"), price},
            {QStringLiteral("sl"), qty},        {QStringLiteral("dzl"), rate},
            {QStringLiteral("zje"), price * qty * rate}, {QStringLiteral("bz"), remark}};
}

inline report::DataSet parts(const QList<QVariantMap>& lines)
{
    report::DataSet ds;
    for (const QVariantMap& l : lines)
        ds.appendRow(l);
    return ds;
}

} // namespace reporttest
