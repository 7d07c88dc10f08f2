#pragma once

#include "core/run_output.h"
#include "store/data_table.h"

#include <vector>

namespace quelmo {

class RunEvaluation;

// The result tables of the last run. A run empties them and writes its rows through the
// RunOutput interface; the result views read them.
class TDataModule2 : public RunOutput {
public:
    TDataModule2();

    TDataTable CDSReport{"CDSReport"};
    TDataTable CDSEreignisse{"CDSEreignisse"};
    TDataTable CDSEreignisseGewaesser{"CDSEreignisseGewaesser"};
    TDataTable CDSESTEreignisse{"CDSESTEreignisse"};
    TDataTable CDSFrachtenGewaesser{"CDSFrachtenGewaesser"};
    TDataTable CDSSumEST{"CDSSumEST"};
    TDataTable CDSFehler{"CDSFehler"};
    TDataTable CDSHDAuswertung{"CDSHDAuswertung"};
    TDataTable CDSHDAbfluss{"CDSHDAbfluss"};
    TDataTable CDSREG1{"CDSREG1"};
    TDataTable CDSESTHydaulik{"CDSESTHydaulik"};
    TDataTable CDSESTHydrologie{"CDSESTHydrologie"};
    TDataTable cdsEstGuete{"cdsEstGuete"};
    TDataTable CDSWBP1{"CDSWBP1"};
    TDataTable CDSAnimation{"CDSAnimation"};

    // Evaluates the discharge points at the end of a completed run; null: no evaluation.
    RunEvaluation* Evaluation = nullptr;

    // The tables in module order.
    std::vector<TDataTable*> Tables();

    void Clear() override;
    void Message(std::string_view kind, std::string_view subject, std::string_view text) override;
    void Report(std::string_view s1, std::string_view s2, std::string_view s3) override;
    void Gauge(std::string_view element, std::string_view station, std::string_view seriesStart,
               std::string_view seriesEnd) override;
    void Event(int number, DateTime begin, DateTime end, std::string_view duration,
               bool overflow) override;
    void Animation(DateTime time, double q, double p1, double p2, double p3, double p4,
                   double p5) override;

    // The rows of the elements; so far those of the discharge points.
    void SystemDescription(const TElement& element) override;
    void StructureEvent(const TElement& element, int eventNumber, const TEreignis& event) override;
    void YearRows(const TElement& element, std::string_view label) override;
    void TotalRows(const TElement& element, double yearFactor) override;
    void ReceivingWaterEvent(const TElement& dischargePoint, int eventNumber) override;
    void EvaluateDischargePoints(std::span<TElement* const> points, DateTime balanceStart,
                                 DateTime balanceEnd) override;
};

} // namespace quelmo
