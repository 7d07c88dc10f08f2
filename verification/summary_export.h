#pragma once

#include "core/element.h"

#include <string>
#include <string_view>

namespace quelmo {

class TCadShape;

// Class text of an element kind in the summary list; empty for kinds that have none (rain
// gauges, natural catchments, area lists, infiltration facilities, plain elements).
std::string_view SummaryClassText(ElementKind kind);

// The header line of the summary list: every column name followed by a tab.
std::string SummaryHeaderLine();
// One element's summary line without line end: name, follower name ("-" without follower),
// class text, the numbers of its summary and its street, joined by tabs.
std::string SummaryLine(const TElement& element);
// The summary list of a whole network: the header line, then one line per element in processing
// order (rain gauges included); every line ends with "\n".
std::string SummaryExport(TCadShape* root);

} // namespace quelmo
