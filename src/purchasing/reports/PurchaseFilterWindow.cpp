/*
 * Fits the shared filter window to purchases, with the supplier lookup and the purchase kinds, and
 * hands its general filter on as a PurchaseQueryFilter.
 */
#include "purchasing/reports/PurchaseFilterWindow.h"

using namespace purchasing;

// The kind captions stand in the order of DocKind: All, Receipts, Returns.
PurchaseFilterWindow::PurchaseFilterWindow(const QString& objectName, const QString& caption, QWidget* parent,
                                           const QString& hint, const QString& textLabel,
                                           const reports::PartTypeFilter::Names& types)
    : FilterWindow(objectName, caption, parent,
                   {.hint = hint,
                    .textLabel = textLabel,
                    .kinds = {QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")},
                    .types = types,
                    .side = reports::LookupSide::supplier(),
                    .frozenColumns = 0})
{
    suppliers = counterparts;
}

PurchaseQueryFilter PurchaseFilterWindow::filter() const
{
    // The member pointer says which field receives the counterpart's name.
    return reports::filterAs(movementFilter(), &PurchaseQueryFilter::supplier);
}
