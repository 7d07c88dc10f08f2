#pragma once

#include "core/date_time.h"

#include <string>
#include <string_view>

namespace quelmo {

class TDataModule2;
class TEST;
struct TEreignis;
class TableSchema;

// The text cut to at most width characters, as a String column of that width takes it.
std::string FitText(std::string_view text, int width);

// The columns of the tables that discharge points write and that their evaluation fills.
void DefineDischargePointTables(TDataModule2& tables);
// The columns of the per-event load tables ("CDSEreignisseGewaesser", "CDSEreignisseBauwerke"):
// event, then inflow, clarifier overflow, tank overflow and outflow, then the M3 loads.
void DefineEventLoadColumns(TableSchema& schema);
// The columns of the per-period load tables ("CDSFrachtenGewaesser", "CDSFrachtenBauwerke").
void DefinePeriodLoadColumns(TableSchema& schema);

// The rows a discharge point writes into the result tables during and after a run.
void WriteDischargePointDescription(TDataModule2& tables, const TEST& point);
void WriteDischargePointEvent(TDataModule2& tables, const TEST& point, int eventNumber,
                              const TEreignis& event);
void WriteReceivingWaterEvent(TDataModule2& tables, const TEST& point, int eventNumber);
void WriteDischargePointYear(TDataModule2& tables, const TEST& point, std::string_view label);
// yearFactor: length of the balance period in years of 365 days (1/365 for none).
void WriteDischargePointTotals(TDataModule2& tables, const TEST& point, double yearFactor);

} // namespace quelmo
