#pragma once

#include <string_view>

namespace quelmo {

class RowReader;
class RowWriter;
class TElement;
class TM3Model;

// The component data of a project file: the HYD row of a component shape and the rows of its
// kind nested in it. The settlement area also writes and reads the model's rain-series and
// pattern lists.
void WriteComponentRows(const TM3Model& model, const TElement& element, RowWriter& hyd);

// Reads the HYD row into an element made for the shape's kind code typ. Throws
// PacketContentError for a row that lacks a required field or holds an unusable value.
void ReadComponentRows(TM3Model& model, const RowReader& hyd, std::string_view typ,
                       TElement& element);

} // namespace quelmo
