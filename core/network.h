#pragma once

#include <vector>

namespace quelmo {

class TCadShape;
class TElement;
class TREG;
struct TSpenden;
struct RunContext;

// The elements of a network in processing order: every element after everything that links to
// it, the root settlement area last. Rain gauges are kept apart.
struct NetworkOrder {
    std::vector<TCadShape*> Shapes; // recorded shapes in order, gauges included
    std::vector<TElement*> Elements;
    std::vector<TREG*> Gauges;
    // A shape on a link cycle, or nullptr; the walk skips the closing link so it always ends.
    TCadShape* CycleShape = nullptr;
};

// Post-order walk from the root over the linked-from lists.
NetworkOrder ComputeProcessingOrder(TCadShape* root);

// Adds the summaries of everything that drains into the shape into acc, as the summary pass
// hands them to the shape's element; series: the design rain of the shape's project, taken from
// its drawing's root when not given.
void GatherInflows(TCadShape& shape, const TSpenden& series, TElement& acc);
void GatherInflows(TCadShape& shape, TElement& acc);
// Static summary of one shape from everything linked to it.
void SummarizeShape(TCadShape& shape, const TSpenden& series);
// Full pass from the root in processing order.
void SummarizeNetwork(TCadShape* root);
// Recomputes the shape and everything downstream of it (follower, second and third links).
void SummarizeDownstream(TCadShape* changed);

// One hand-driven time step of the element list (gauges excluded): every element steps, then
// every element carries and clears its current vector.
void StepElements(const NetworkOrder& order, RunContext& run);

} // namespace quelmo
