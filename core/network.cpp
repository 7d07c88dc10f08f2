/*
 * Orders a drawing's shapes by an iterative post-order walk over their linked-from lists, and
 * drives the static summary and the time step in that order. For each shape the summaries of
 * everything that drains into it are gathered into a fresh accumulator element, which the shape's
 * element then summarizes. The RunMark and Visited flags on shapes serve as scratch marks; each
 * function clears the ones it set before returning, so they must be false when a walk starts.
 * SummarizeDownstream narrows a full ordered pass to the shapes reachable from a changed one.
 */
#include "core/network.h"

#include "core/element.h"
#include "core/rain_gauge.h"
#include "core/rain_intensity.h"
#include "core/run_context.h"
#include "core/settlement_area.h"
#include "core/structure.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"

#include <unordered_set>

namespace quelmo {

NetworkOrder ComputeProcessingOrder(TCadShape* root) {
    NetworkOrder order;
    if (!root)
        return order;
    // An explicit stack of shapes with the index of the next upstream link to follow, so a deep
    // network does not recurse.
    struct Frame {
        TCadShape* shape;
        std::size_t next;
    };
    std::unordered_set<TCadShape*> onPath;
    std::vector<TCadShape*> marked;
    std::vector<Frame> stack{{root, 0}};
    onPath.insert(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& upstream = top.shape->LinkedFrom();
        if (top.next < upstream.size()) {
            TCadShape* s = upstream[top.next++];
            // Already emitted through another path: a shared upstream shape is recorded once.
            if (s->RunMark)
                continue;
            // A shape still on the current path closes a cycle; only the first one is recorded,
            // and the closing link is skipped.
            if (onPath.count(s)) {
                if (!order.CycleShape)
                    order.CycleShape = s;
                continue;
            }
            onPath.insert(s);
            stack.push_back({s, 0});
            continue;
        }
        // All upstream links are done, so the shape follows everything that links to it.
        TCadShape* done = top.shape;
        stack.pop_back();
        onPath.erase(done);
        done->RunMark = true;
        marked.push_back(done);
        order.Shapes.push_back(done);
        if (TElement* e = done->Element()) {
            if (e->Kind() == ElementKind::RainGauge)
                order.Gauges.push_back(static_cast<TREG*>(e));
            else
                order.Elements.push_back(e);
        }
    }
    // Clearing the marks leaves every shape ready for the next walk.
    for (TCadShape* s : marked)
        s->RunMark = false;
    return order;
}

namespace {
bool HasOverflowOutputs(ElementKind k) {
    return IsStorageStructureKind(k) || k == ElementKind::Measure;
}

const TSpenden& SeriesOf(TCadShape* root) {
    static const TSpenden kNoSeries;
    TElement* e = root ? root->Element() : nullptr;
    return e && e->Kind() == ElementKind::SettlementArea ? static_cast<TNET*>(e)->Spenden
                                                         : kNoSeries;
}

TCadShape* RootOf(const TCadShape& shape) {
    return shape.Model ? shape.Model->Root() : nullptr;
}
} // namespace

void GatherInflows(TCadShape& shape, const TSpenden& series, TElement& acc) {
    for (TCadShape* l : shape.LinkedFrom()) {
        TElement* le = l->Element();
        // A shape listed twice counts once; a non-hydrological or element-less shape adds nothing.
        if (!l->IsHydrological() || !le || l->Visited)
            continue;
        const ElementKind k = le->Kind();
        // A follower link adds the element's own summary, gauges excepted.
        if (l->Parent() == &shape && k != ElementKind::RainGauge)
            le->AddSummaryTo(acc, series);
        // A link through KUE or GEW adds the matching overflow output of a storage structure or
        // measure, or the whole summary of a connector.
        if (l->KUE() == &shape) {
            if (HasOverflowOutputs(k))
                static_cast<TBauwerk*>(le)->KUEOut.AddSummaryTo(acc, series);
            else if (k == ElementKind::Connector)
                le->AddSummaryTo(acc, series);
        }
        if (l->GEW() == &shape) {
            if (HasOverflowOutputs(k))
                static_cast<TBauwerk*>(le)->BUEOut.AddSummaryTo(acc, series);
            else if (k == ElementKind::Connector)
                le->AddSummaryTo(acc, series);
        }
        // The SumAEM3 and SumAuM3 totals pass over GEW links, and from discharge points and
        // connectors over any link.
        if (l->GEW() == &shape || k == ElementKind::DischargePoint || k == ElementKind::Connector) {
            acc.Summary.SumAEM3 += le->Summary.SumAEM3;
            acc.Summary.SumAuM3 += le->Summary.SumAuM3;
        }
        l->Visited = true;
    }
    for (TCadShape* l : shape.LinkedFrom())
        l->Visited = false;
}

void GatherInflows(TCadShape& shape, TElement& acc) {
    GatherInflows(shape, SeriesOf(RootOf(shape)), acc);
}

void SummarizeShape(TCadShape& shape, const TSpenden& series) {
    TElement* element = shape.Element();
    if (!element)
        return;
    // A fresh accumulator for each shape, so no sums carry over from one shape to the next.
    TElement acc;
    GatherInflows(shape, series, acc);
    element->Summarize(acc);
}

void SummarizeNetwork(TCadShape* root) {
    const NetworkOrder order = ComputeProcessingOrder(root);
    const TSpenden& series = SeriesOf(root);
    for (TCadShape* s : order.Shapes)
        SummarizeShape(*s, series);
}

void SummarizeDownstream(TCadShape* changed) {
    if (!changed)
        return;
    // Collects the changed shape and everything reachable over Parent, KUE and GEW links; the set
    // also ends the walk on cycles.
    std::unordered_set<TCadShape*> affected;
    std::vector<TCadShape*> todo{changed};
    while (!todo.empty()) {
        TCadShape* s = todo.back();
        todo.pop_back();
        if (!s || !affected.insert(s).second)
            continue;
        todo.push_back(s->Parent());
        todo.push_back(s->KUE());
        todo.push_back(s->GEW());
    }
    TCadShape* root = RootOf(*changed);
    // Going through the full processing order keeps each affected shape after the shapes upstream
    // of it.
    const NetworkOrder order = ComputeProcessingOrder(root);
    const TSpenden& series = SeriesOf(root);
    for (TCadShape* s : order.Shapes)
        if (affected.count(s))
            SummarizeShape(*s, series);
}

void StepElements(const NetworkOrder& order, RunContext& run) {
    // FinishStep runs only after every element has stepped, so each current vector is still there
    // for elements stepped later in the same step.
    for (TElement* e : order.Elements)
        e->Step(run);
    for (TElement* e : order.Elements)
        e->FinishStep();
}

} // namespace quelmo
