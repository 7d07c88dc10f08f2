#pragma once

#include "core/state.h"
#include "results/row_labels.h"

#include <string_view>

namespace quelmo {

class TDataModule2;
class TElement;
struct TEreignis;
struct TSystemSums;

// The rows the elements of a run write into the result tables. Discharge points write theirs
// with the river model.

// The description rows after preparation: topology, structures, areas, inputs, scripts.
void WriteDescriptionRows(TDataModule2& tables, const TElement& element);
// The loads of a structure other than a discharge point in a closed system event.
void WriteStructureEventRow(TDataModule2& tables, const TElement& element, int eventNumber,
                            const TEreignis& event);
// The balance and load rows of one period: label goes to the "Jahr" column, the sums are the
// `vector` accumulators of the element's states, each divided by divisor (1 for a year or the
// whole period, the period in years of 365 days for a mean row).
void WritePeriodRows(TDataModule2& tables, const TElement& element, std::string_view label,
                     TFrachten TState::*vector, double divisor);
// The whole-system rows of the balance tables of one period: pavedArea of the run (ha), the
// system sums' totals divided by divisor.
void WriteSystemRows(TDataModule2& tables, const TSystemSums& sums, double pavedArea,
                     std::string_view label, std::string_view name, double divisor);

} // namespace quelmo
