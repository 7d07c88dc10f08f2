#pragma once

#include "core/parameter_array.h"
#include "core/state.h"
#include "core/summary_record.h"

#include <array>
#include <cstdint>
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
    // End of step: carry the step's volume and clear the current vector. An element that keeps
    // its gathered inflow leaves it for the next step instead (see Receive).
    virtual void FinishStep() {
        State.Carry = State.Current.Q;
        GatherLog& g = gather_;
        if (g.keeps) {
            // Water handed on after the element stepped (a link against the processing order)
            // is dropped here, so such a step keeps nothing.
            g.kept = g.count == g.read;
            g.lastCount = g.count;
            g.sources[g.count <= kGatherSources ? g.count : 0] = nullptr;
            g.count = 0;
            g.read = kNotRead;
            if (g.kept)
                return;
        }
        if (State.Current.Q > 0.0)
            State.Current.Clear();
    }

    // Adds v, handed on by another element, to the step vector. `same`: v holds the bits it held
    // when its element handed it on in the last step. While the last step's sum is kept, the
    // hand-ons that repeat the last step's, source by source in the same order, add nothing;
    // the first one that does not rebuilds the sum as the plain way would have gathered it.
    [[gnu::always_inline]] void Receive(const TFrachten& v, bool same) {
        GatherLog& g = gather_;
        if (!g.keeps) {
            v.AccumulateDeferringPH(State.Current);
            return;
        }
        if (g.kept) {
            // The entry after the last step's hand-ons is null.
            if (same && g.sources[g.count] == &v) {
                ++g.count;
                return;
            }
            Regather();
        }
        v.AccumulateDeferringPH(State.Current);
        if (g.count < kGatherSources)
            g.sources[g.count] = &v;
        ++g.count;
    }
    // Before the element reads its step vector: a kept sum that fewer hand-ons repeated than
    // made it is rebuilt.
    void CompleteGather() {
        GatherLog& g = gather_;
        if (g.kept && g.count != g.lastCount)
            Regather();
        g.read = g.count <= kGatherSources ? g.count : kNotRead;
    }
    // After CompleteGather: the step vector holds the last step's bits, every hand-on repeated.
    bool InflowRepeats() const { return gather_.kept; }
    // After CompleteGather: this step keeps nothing for the next, whatever it receives.
    void KeepNothing() { gather_.read = kNotRead; }
    // Lets the element keep its gathered inflow from step to step. Only for elements whose step
    // reads their step vector without writing it, and only in runs where nothing reads a step
    // vector before its element stepped: a script reads any element's vector at any time, and a
    // kept sum would show it the last step's before this step's hand-ons arrived.
    void KeepGatheredInflow(bool keeps) {
        gather_ = GatherLog();
        gather_.keeps = keeps;
    }
    // Clears what FinishStep kept, as the plain end of the last step would have; the run calls it
    // when its steps end.
    void EndGather() {
        if (gather_.kept && State.Current.Q > 0.0)
            State.Current.Clear();
        gather_ = GatherLog();
    }

protected:
    explicit TElement(ElementKind kind);
    // Hands the current vector to the follower and records it: the base step.
    void StepBase(RunContext& run);

    TElement* followerTarget_ = nullptr; // cached for the run
    TElement* secondTarget_ = nullptr;
    TElement* thirdTarget_ = nullptr;

private:
    // Sources beyond this many in one step end the keeping for that step.
    static constexpr uint32_t kGatherSources = 8;
    static constexpr uint32_t kNotRead = ~uint32_t(0);
    struct GatherLog {
        bool keeps = false;
        bool kept = false;      // State.Current holds the last step's sum, not cleared
        uint32_t count = 0;     // hand-ons received in this step
        uint32_t lastCount = 0; // hand-ons the kept sum was made of
        uint32_t read = kNotRead; // hand-ons received when the element stepped
        // The vectors handed on, in order; a vector's address names its element's hand-on.
        std::array<const TFrachten*, kGatherSources + 1> sources{};
    };
    GatherLog gather_;
    // Clears the kept sum as the end of the last step would have and adds the hand-ons repeated
    // so far in their order.
    [[gnu::noinline]] void Regather();

    ElementKind kind_;
    TCadShape* shape_ = nullptr;
};

} // namespace quelmo
