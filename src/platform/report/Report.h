#pragma once
// One report: a template, the variables and line datasets it is filled with, its prepared pages
// and the ways out (preview, printer, PDF, .xlsx of the data).
#include "platform/report/DataSet.h"
#include "platform/report/Renderer.h"
#include "platform/report/Template.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QPageLayout;
class QPainter;
class QPrinter;
class QWidget;

namespace report {

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Loads the kind's template (the operator's copy first, then the shipped one). On failure
    // the report holds no template and loadError() says why; the previous one is dropped.
    // Loading or setting a template starts a new report: variables, datasets and images of the
    // previous one are cleared.
    bool loadKind(const QString& kind);
    bool loadFile(const QString& path);
    void setTemplate(const Template& tpl);
    bool hasTemplate() const { return m_tpl.has_value(); }
    const Template* reportTemplate() const { return m_tpl ? &*m_tpl : nullptr; }
    QString loadError() const { return m_error; }

    Variables& variables() { return m_vars; }
    const Variables& variables() const { return m_vars; }
    void setVariable(const QString& name, const QString& value) { m_vars.set(name, value); }
    // A dataset by the name templates use (kDataSet1, kDataSet2).
    void setDataSet(const QString& name, const DataSet& data);
    const DataSet* dataSet(const QString& name) const;
    QStringList dataSetNames() const { return m_dataNames; }
    void setImage(const QString& name, const QImage& image) { m_images.insert(name, image); }
    // Forgets variables, datasets and images.
    void clearData();

    // The page used to lay out: the template's, or the one chosen in page setup.
    PageSpec page() const;
    void setPage(const PageSpec& page);
    static QPageLayout pageLayout(const QSizeF& sizeMm, const PageSpec& spec);

    // Lays out the pages (the first pass; each page is painted on demand). False when there
    // is no template. Every output prepares again.
    bool prepare();
    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSize(int index) const; // mm
    void paintPage(int index, QPainter& painter, double dotsPerMm);
    QImage pageImage(int index, double dpi);

    bool exportPdf(const QString& path, QString* error = nullptr);
    // Prints the pages inside the printer's page range, on the report's paper unless the
    // printer's own page layout is to be kept (as chosen in the print dialog).
    bool print(QPrinter* printer, bool keepPrinterLayout = false);
    // The print dialog, then the printer; false when cancelled.
    bool printWithDialog(QWidget* parent = nullptr);
    bool printToDefaultPrinter(QWidget* parent = nullptr);
    // The variables and every dataset, one sheet each.
    bool exportXlsx(const QString& path, QString* error = nullptr) const;

    // The modal print preview. Without a template it shows the load error instead.
    void preview(QWidget* parent = nullptr);

private:
    void fail(const QString& text);

    std::optional<Template> m_tpl;
    std::optional<PageSpec> m_page;
    QString m_error;
    Variables m_vars;
    QHash<QString, std::shared_ptr<DataSet>> m_data; // lower-case name
    QStringList m_dataNames;
    QHash<QString, QImage> m_images;
    QList<PageLayout> m_pages;
    RenderInput m_input;
    PageSpec m_usedPage;
    std::unique_ptr<PagePainter> m_painter;
};

} // namespace report
