#pragma once

#include "core/run_output.h"
#include "store/data_table.h"

#include <array>
#include <initializer_list>
#include <span>

namespace quelmo {

class RunEvaluation;

// The result tables of the last run, in the fixed order in which they are saved, loaded and
// listed. A run empties them and writes its rows through the RunOutput interface; the result
// views read them, and a saved result set fills them again.
class TDataModule2 : public RunOutput {
public:
    static constexpr int kTableCount = 34;

    TDataModule2();
    TDataModule2(const TDataModule2&) = delete;
    TDataModule2& operator=(const TDataModule2&) = delete;

    TDataTable CDSReport{"CDSReport"};
    TDataTable CDSEreignisse{"CDSEreignisse"};
    TDataTable CDSBilSystem{"CDSBilSystem"};
    TDataTable CDSBilBauwerke{"CDSBilBauwerke"};
    TDataTable CDSBilFlaechen{"CDSBilFlaechen"};
    TDataTable CDSEreignisseGewaesser{"CDSEreignisseGewaesser"};
    TDataTable CDSESTEreignisse{"CDSESTEreignisse"};
    TDataTable CDSEreignisseBauwerke{"CDSEreignisseBauwerke"};
    TDataTable CDSFrachtenGewaesser{"CDSFrachtenGewaesser"};
    TDataTable CDSFrachtenBauwerke{"CDSFrachtenBauwerke"};
    TDataTable CDSSumKEZ{"CDSSumKEZ"};
    TDataTable CDSSumA128{"CDSSumA128"};
    TDataTable CDSSumOMA{"CDSSumOMA"};
    TDataTable CDSSUMKLG{"CDSSUMKLG"};
    TDataTable CDSSumEST{"CDSSumEST"};
    TDataTable CDSSumREG{"CDSSumREG"};
    TDataTable CDSFehler{"CDSFehler"};
    TDataTable CDSHDAuswertung{"CDSHDAuswertung"};
    TDataTable CDSHDAbfluss{"CDSHDAbfluss"};
    TDataTable CDSScripts{"CDSScripts"};
    TDataTable CDSKEZTW{"CDSKEZTW"};
    TDataTable CDSKEZC{"CDSKEZC"};
    TDataTable CDSKEZRW{"CDSKEZRW"};
    TDataTable CDSKLGETA{"CDSKLGETA"};
    TDataTable CDSOMAETA{"CDSOMAETA"};
    TDataTable CDSREG1{"CDSREG1"};
    TDataTable CDSESTHydaulik{"CDSESTHydaulik"};
    TDataTable CDSESTHydrologie{"CDSESTHydrologie"};
    TDataTable cdsEstGuete{"cdsEstGuete"};
    TDataTable CDSWBP{"CDSWBP"};
    TDataTable CDSWBP1{"CDSWBP1"};
    TDataTable CDSAnimation{"CDSAnimation"};
    TDataTable CDSBilHRU{"CDSBilHRU"};
    TDataTable CDSBilAEO{"CDSBilAEO"};

    // Evaluates the discharge points at the end of a completed run; null: no evaluation.
    RunEvaluation* Evaluation = nullptr;

    // The tables in module order.
    std::array<TDataTable*, kTableCount> Tables();
    // The table of that name (compared without regard to case), or nullptr.
    TDataTable* TableByName(std::string_view name);

    // Appends one row, values in field order; missing trailing values stay null. Texts longer
    // than their column are cut to its width, as the columns of a result row take them.
    static void AppendRow(TDataTable& table, std::span<const TableValue> values);
    static void AppendRow(TDataTable& table, std::initializer_list<TableValue> values) {
        AppendRow(table, std::span<const TableValue>(values.begin(), values.size()));
    }

    void Clear() override;
    void Message(MessageKind kind, std::string_view subject, std::string_view text) override;
    void Report(std::string_view s1, std::string_view s2, std::string_view s3) override;
    void Gauge(std::string_view element, std::string_view station, std::string_view seriesStart,
               std::string_view seriesEnd) override;
    void Event(int number, DateTime begin, DateTime end, std::string_view duration,
               bool overflow) override;
    void Animation(DateTime time, double q, double p1, double p2, double p3, double p4,
                   double p5) override;

    void SystemDescription(const TElement& element) override;
    void StructureEvent(const TElement& element, int eventNumber, const TEreignis& event) override;
    void YearRows(const TElement& element, std::string_view label) override;
    void TotalRows(const TElement& element, double yearFactor) override;
    void SystemRows(const TSystemSums& sums, double pavedArea, double yearFactor) override;
    void ReceivingWaterEvent(const TElement& dischargePoint, int eventNumber) override;
    void EvaluateDischargePoints(std::span<TElement* const> points, DateTime balanceStart,
                                 DateTime balanceEnd) override;

private:
    void DefineTables();
};

// The text cut to at most width characters (UTF-8 code points), as a String column of that
// width takes it.
std::string_view CutToWidth(std::string_view text, int width);

} // namespace quelmo
