#pragma once
// The customer picker's searches. Typed text travels as a parameter and matches itself
// literally (% and _ included).
#include "masterdata/RegisterCommon.h"

namespace docservices {

using masterdata::SearchQuery;
// The customer picker's filter: all kinds, or repair customers only (the repair forms).
enum class CustomerFilter { All = 0, Repair = 2 };

// Customers that are not stopped, left-joined to their type; a non-empty text must occur in the
// code, name, short name, plate or phone.
SearchQuery customerPickerSearch(const QString& text, CustomerFilter filter);
// Customers that are not stopped of the type and its descendants (all of them for the root
// "00000001"), of every kind: neither the search text nor the filter applies here.
SearchQuery customerPickerTypeFilter(const QString& typeCode);

} // namespace docservices
