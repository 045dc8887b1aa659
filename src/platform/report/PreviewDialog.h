#pragma once
// The modal print preview of a prepared report: page navigation, zoom, print, page setup,
// export to PDF and export of the report's data to .xlsx.
#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;

namespace report {

class Report;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Report* report, QWidget* parent = nullptr);

    // The report shown: its template, variables and datasets.
    const Report* report() const { return m_report; }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    // 1.0 is 100 %; 0 fits the page width, -1 the whole page.
    void setZoom(double zoom);
    double effectiveZoom() const { return m_effectiveZoom; }
    // Export without asking for a file name; show "导出完成！" or the failure.
    bool exportPdfTo(const QString& path);
    bool exportXlsxTo(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void updateActions();
    void pageSetup();
    void exportPdf();
    void exportXlsx();
    QString defaultFileName(const QString& suffix) const;

    Report* m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    double m_effectiveZoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QAction* m_first = nullptr;
    QAction* m_prev = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
};

} // namespace report
