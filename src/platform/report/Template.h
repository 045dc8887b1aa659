#pragma once
// A report template: page, bands and items in millimetres, read from and written to a UTF-8
// JSON file (see README.md in this folder for the format).
#include "platform/report/Expression.h"

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace report {

enum class BandType { PageHeader, Title, ColumnHeader, Detail, DetailFooter, Summary, PageFooter };

QString bandTypeName(BandType type);

// Unset members inherit from the template's font.
struct FontSpec {
    QString family;
    double size = 0; // points; 0 inherits
    int bold = -1;   // -1 inherits, 0 no, 1 yes
    int italic = -1;
    int underline = -1;
};

struct Item {
    enum Type { Text, Line, Box, Image };
    enum Border { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    Type type = Text;
    double x = 0, y = 0, w = 0, h = 0; // text, box, image; a line runs from (x, y) to (x2, y2)
    double x2 = 0, y2 = 0;
    QString text; // source text of a text item
    TextExpr expr;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int borders = 0;
    double borderWidth = 0.2;
    double lineWidth = 0.3; // line and box
    bool wrap = false;
    double padding = 0.8;
    QString image; // an image handed to the report by name
    QString file;  // or an image file beside the template
};

struct Band {
    BandType type = BandType::Detail;
    QString dataset; // column header, detail and detail footer: the dataset they belong to
    double height = 0;
    int rowsPerPage = 0;        // detail: at most this many rows on a page (0: as many as fit)
    bool fillEmptyRows = false; // detail: pad the page with blank rows (pre-printed forms)
    QList<Item> items;
};

struct PageSpec {
    QString size = QStringLiteral("A4"); // A3, A4, A5, A6, B5, Letter, Legal or custom
    double width = 210;                  // portrait width and height in mm (custom: as given)
    double height = 297;
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    bool continuous = false; // endless paper: one page as long as the content
    // Width and height as printed.
    QSizeF orientedSize() const;
};

class Template {
public:
    static std::optional<Template> parse(const QByteArray& json, QString* error);
    static std::optional<Template> load(const QString& path, QString* error);
    QByteArray toJson() const;
    bool save(const QString& path, QString* error = nullptr) const;

    // The single band of a type that occurs once (page header, title, summary, page footer).
    const Band* band(BandType type) const;
    // The band of a dataset's group (column header, detail, detail footer).
    const Band* band(BandType type, const QString& dataset) const;
    // The datasets with a detail band, in template order.
    QStringList detailDatasets() const;

    QString name;
    PageSpec page;
    FontSpec font{QStringLiteral("WenQuanYi Micro Hei"), 10, 0, 0, 0};
    QList<Band> bands;
    QString folder; // where the template was loaded from (for image files)
};

} // namespace report
