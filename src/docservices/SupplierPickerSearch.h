#pragma once
// The supplier picker's search. Typed text travels as a parameter and matches itself literally
// (% and _ included).
#include "masterdata/RegisterCommon.h"

namespace docservices {

using masterdata::SearchQuery;

// Every column of the suppliers that are not disabled; a non-empty text must occur in the
// code, name, short name or telephone.
SearchQuery supplierPickerSearch(const QString& text);

} // namespace docservices
