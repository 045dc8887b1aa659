#pragma once
// The two passes of a report: pages are laid out first (bands, rows, page breaks), then each
// page is painted on any QPainter with the page count and all totals known.
#include "platform/report/DataSet.h"
#include "platform/report/Template.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

class QPainter;

namespace report {

struct Placement {
    const Band* band = nullptr;
    double y = 0;  // mm from the top of the paper
    int row = -1;  // detail: the row, or -2 for a blank filler row
};

struct PageLayout {
    QSizeF size; // mm
    QList<Placement> placements;
    QHash<QString, QList<int>> rows; // dataset (lower case) → rows printed on this page
};

// Pass one. Datasets are keyed by lower-case name; a dataset the template names but the caller
// did not give has no rows.
QList<PageLayout> layoutPages(const Template& tpl, const PageSpec& page, const QHash<QString, const DataSet*>& datasets);

struct RenderInput {
    const Template* tpl = nullptr;
    const PageSpec* page = nullptr;
    const Variables* variables = nullptr;
    QHash<QString, const DataSet*> datasets;
    QHash<QString, QImage> images;
    QDateTime now;
};

// Pass two: paints one page with the painter's origin at the paper's top-left corner.
class PagePainter {
public:
    explicit PagePainter(const RenderInput& input);
    void paint(QPainter& painter, const QList<PageLayout>& pages, int index, double dotsPerMm);

private:
    struct FontInfo {
        QFont font;
        // Upper bounds of advances in device units: digits and number signs, other ASCII, the rest.
        double digitWidth = 0;
        double asciiWidth = 0;
        double wideWidth = 0;
        double height = 0;
        double widthBound(const QString& text) const;
    };
    const FontInfo& fontFor(const Item& item, const QPaintDevice* device);

    const RenderInput& m_in;
    QHash<QString, money::Figure> m_sums;
    QHash<QString, QImage> m_files;
    QHash<const Item*, FontInfo> m_fonts;
    const QPaintDevice* m_fontDevice = nullptr;
    int m_fontDpi = 0;
};

} // namespace report
