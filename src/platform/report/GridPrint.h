#pragma once
// Printing a list as it stands on screen: title lines, the visible columns with their titles,
// the rows as shown, an optional footer row, "第N页/共M页" and the print time on every page.
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace report {

class Report;
class Template;

struct GridPrintColumn {
    QString title;
    double widthMm = 25.0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString group; // upper title shared with neighbours of the same group; empty: none
};

struct GridPrintJob {
    QStringList titleLines;          // first line is the title, larger
    QList<GridPrintColumn> columns;  // visible columns in screen order
    QList<QStringList> rows;         // cell texts as shown
    QStringList footer;              // footer row (count, sums); empty for none
    bool landscape = false;
};

// The report of a job: the template and its data (for other outputs than these two).
Template gridTemplate(const GridPrintJob& job);
void fillGridReport(Report& report, const GridPrintJob& job);

// Writes the job as a PDF file. False with a message in *error when it cannot.
bool gridToPdf(const GridPrintJob& job, const QString& pdfPath, QString* error = nullptr);
// The modal print preview of the job.
void previewGrid(const GridPrintJob& job, QWidget* parent = nullptr);

} // namespace report
