#pragma once
// The template being designed, without widgets: bands and items, the selection, moves and
// resizes on a millimetre grid, added and deleted items, properties, page settings and undo.
#include "platform/report/Template.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace designer {

struct ItemRef {
    int band = -1;
    int item = -1;
    bool valid() const { return band >= 0 && item >= 0; }
    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// One row of the property table.
struct Property {
    enum Kind { Number, Text, Bool, Choice, ReadOnly };
    QString key;     // "x", "font.size", "height" …
    QString caption; // "左(mm)"
    QString value;   // as shown and as typed back
    Kind kind = Text;
    QStringList choices;
};

// A corner or edge of an item's frame, or an end of a line.
enum class Handle { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, LineStart, LineEnd };

class DesignModel : public QObject {
    Q_OBJECT
public:
    explicit DesignModel(QObject* parent = nullptr);

    // Starts over on tpl: no selection, no undo, not modified.
    void setTemplate(const report::Template& tpl);
    const report::Template& reportTemplate() const { return m_tpl; }
    // Empty when the engine would load the template as it stands, else the reason.
    QString check() const;
    bool isModified() const;
    // The current state is what the file holds.
    void markSaved();

    // Width of the bands (the paper between the side margins), mm.
    double bandWidth() const;

    double gridStep() const { return m_grid; }
    void setGridStep(double mm);
    // A length rounded to whole grid steps.
    double snap(double mm) const;

    static QRectF itemRect(const report::Item& item); // bounding frame, band coordinates
    const report::Item* item(ItemRef ref) const;
    const report::Band* band(int index) const;

    // Selection: items, or one band (the band's own properties).
    const QList<ItemRef>& selection() const { return m_selection; }
    int selectedBand() const { return m_band; }
    ItemRef current() const { return m_selection.isEmpty() ? ItemRef{} : m_selection.last(); }
    // The band new items go to: the current item's, else the selected band, else the first.
    int targetBand() const;
    void select(ItemRef ref, bool add = false);
    void toggle(ItemRef ref);
    void selectBand(int band);
    void clearSelection();
    bool isSelected(ItemRef ref) const { return m_selection.contains(ref); }

    // Edits. Each is one undo step unless a gesture is open; nothing changed, nothing recorded.
    // Moves the selected items by (dx, dy) mm, stopped at the band's edges; returns the move made.
    QPointF moveSelection(double dx, double dy);
    // Grows the selected frames (lines: their end point) by (dw, dh) mm; at least one grid step.
    bool resizeSelection(double dw, double dh);
    // Drags one handle of an item by (dx, dy) mm from the frame it had when the gesture began.
    bool dragHandle(ItemRef ref, Handle handle, const QRectF& startFrame, const QLineF& startLine, double dx, double dy);
    bool setBandHeight(int band, double height);
    ItemRef addItem(int band, const report::Item& item);
    ItemRef addText(int band, const QString& text, QPointF at = {});
    ItemRef addVariable(int band, const QString& name, QPointF at = {});
    // "[field]" in a band of the dataset, else "[dataset.field]".
    ItemRef addField(int band, const QString& dataset, const QString& field, QPointF at = {});
    ItemRef addLine(int band, QPointF at = {});
    ItemRef addBox(int band, QPointF at = {});
    ItemRef addImage(int band, const QString& file, QPointF at = {});
    bool deleteSelection();
    // Empty on success, else why the value was refused.
    QString setItemProperty(ItemRef ref, const QString& key, const QString& value);
    QString setBandProperty(int band, const QString& key, const QString& value);
    QString setPage(const report::PageSpec& page, const report::FontSpec& font);

    // Gestures (a mouse drag) make one undo step of many edits.
    void beginGesture();
    void endGesture();

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    bool undo();
    bool redo();

    static QList<Property> itemProperties(const report::Item& item);
    static QList<Property> bandProperties(const report::Band& band);

signals:
    void changed();
    void selectionChanged();

private:
    report::Item* mutableItem(ItemRef ref);
    void record(const report::Template& before);
    void dropInvalidSelection();

    report::Template m_tpl;
    QByteArray m_saved;
    QList<report::Template> m_undo;
    QList<report::Template> m_redo;
    bool m_gesture = false;
    report::Template m_gestureStart;
    QList<ItemRef> m_selection;
    int m_band = -1;
    double m_grid = 1.0;
};

QString bandCaption(const report::Band& band);

} // namespace designer
