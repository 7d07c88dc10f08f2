#pragma once

#include "core/parameter_array.h"
#include "core/state.h"
#include "core/summary_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TCadShape;
struct TSpenden;
struct RunContext;

// What an element is, for the walks and the run that must tell kinds apart without casts.
enum class ElementKind {
    Plain,
    SettlementArea, // TNET
    CombinedCatchment,
    SanitaryCatchment,
    StormCatchment,
    RainGauge,
    Connector,
    TreatmentPlant,
    OverflowTank,   // TRUB
    Overflow,       // TRU
    ClarifierTank,  // TRKB
    Measure,        // TOMA
    DischargePoint, // TEST
    NaturalCatchment,
    AreaList,
    Infiltration,
};

bool IsCatchmentKind(ElementKind k);        // TKEM, TKES, TKER
bool IsStorageStructureKind(ElementKind k); // TRUB, TRU, TRKB
bool IsStructureKind(ElementKind k);        // every TBauwerk

// A hydrological component of the network, bound to one shape that carries its name and links.
class TElement {
public:
    TElement();
    virtual ~TElement();
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    std::vector<std::string> Memo;
    std::vector<std::string> Script;
    bool ScriptActive = false;
    std::vector<std::string> PreparedScript;
    TSUM Summary;
    TParameterArray Cases;
    std::vector<std::string> Notes;
    TState State;

    ElementKind Kind() const { return kind_; }
    TCadShape* Shape() const { return shape_; }
    void SetShape(TCadShape* shape) { shape_ = shape; }
    std::string Name() const;
    // The element of the follower shape, or nullptr.
    TElement* Follower() const;
    TElement* SecondLinkElement() const;
    TElement* ThirdLinkElement() const;
    // The element of this element's drawing's root shape, or nullptr.
    TElement* RootElement() const;
    // Class name without the leading "T", at most three characters.
    virtual std::string_view TypeCode() const { return "Ele"; }

    virtual void Summarize(const TElement& acc);
    virtual void Step(RunContext& run);
    virtual void AddSummaryTo(TElement& acc, const TSpenden& series) const;
    virtual std::string ExportHeader(std::string_view sep) const;
    virtual std::string ExportValues(std::string_view sep) const;
    virtual void AssignFrom(const TElement& src);

    // Per-run preparation: clears the run state and caches the link targets for the steps.
    virtual void ResetForRun();
    // Caches the elements of the three links; called at run start and by the step driver.
    void BindLinks();
    // End of step: carry the step's volume and clear the current vector.
    virtual void FinishStep() {
        State.Carry = State.Current.Q;
        if (State.Current.Q > 0.0)
            State.Current.Clear();
    }

protected:
    explicit TElement(ElementKind kind);
    // Hands the current vector to the follower and records it: the base step.
    void StepBase(RunContext& run);

    TElement* followerTarget_ = nullptr; // cached for the run
    TElement* secondTarget_ = nullptr;
    TElement* thirdTarget_ = nullptr;

private:
    ElementKind kind_;
    TCadShape* shape_ = nullptr;
};

} // namespace quelmo
