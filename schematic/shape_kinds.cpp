/*
 * Builds the program-wide registry of shape prototypes, one for each creatable kind, on first use,
 * and hands out a read-only reference to it. Callers look up kinds or create new shapes through
 * that registry and never own it.
 */
#include "schematic/shape_kinds.h"

#include "schematic/box_shapes.h"
#include "schematic/component_shapes.h"
#include "schematic/dimension_shape.h"
#include "schematic/line_shapes.h"
#include "schematic/point_shape.h"
#include "schematic/poly_shapes.h"
#include "schematic/shape_registry.h"
#include "schematic/text_shape.h"
#include "schematic/title_block_shape.h"

namespace quelmo {

namespace {
// Each prototype is registered under its class name. The order of these calls is the order Codes()
// later reports, and because Register keeps the first prototype for a class name, a repeated name
// here would be dropped.
std::unique_ptr<TShapeRegistry> MakeStandardKinds() {
    auto r = std::make_unique<TShapeRegistry>();
    r->Register("TCadCIR", std::make_unique<TCadCIR>());
    r->Register("TCadArc", std::make_unique<TCadArc>());
    r->Register("TCadChord", std::make_unique<TCadChord>());
    r->Register("TCadPIE", std::make_unique<TCadPIE>());
    r->Register("TCadPOG", std::make_unique<TCadPOG>());
    r->Register("TCadPOL", std::make_unique<TCadPOL>());
    r->Register("TCadDim", std::make_unique<TCadDim>());
    r->Register("TCadLIN", std::make_unique<TCadLIN>());
    r->Register("TCadTEX", std::make_unique<TCadTEX>());
    r->Register("TCadREC", std::make_unique<TCadREC>());
    r->Register("TCadRRE", std::make_unique<TCadRRE>());
    r->Register("TCadDOT", std::make_unique<TCadDOT>());
    r->Register("TCadIMP", std::make_unique<TCadIMP>());
    r->Register("TCadBMP", std::make_unique<TCadBMP>());
    r->Register("TCadRAU", std::make_unique<TCadRAU>());
    r->Register("TCadYON", std::make_unique<TCadYON>());
    r->Register("TCadRU", std::make_unique<TCadRU>());
    r->Register("TCadRUB", std::make_unique<TCadRUB>());
    r->Register("TCadRKB", std::make_unique<TCadRKB>());
    r->Register("TCadOMA", std::make_unique<TCadOMA>());
    r->Register("TCadKLG", std::make_unique<TCadKLG>());
    r->Register("TCadEST", std::make_unique<TCadEST>());
    r->Register("TCadKEM", std::make_unique<TCadKEM>());
    r->Register("TCadKES", std::make_unique<TCadKES>());
    r->Register("TCadKER", std::make_unique<TCadKER>());
    r->Register("TCadCON", std::make_unique<TCadCON>());
    r->Register("TCadNET", std::make_unique<TCadNET>());
    r->Register("TCadREG", std::make_unique<TCadREG>());
    r->Register("TCadAEO", std::make_unique<TCadAEO>());
    r->Register("TCadVFL", std::make_unique<TCadVFL>());
    r->Register("TCadVMU", std::make_unique<TCadVMU>());
    r->Register("TCadVRI", std::make_unique<TCadVRI>());
    r->Register("TCadVBE", std::make_unique<TCadVBE>());
    r->Register("TCadVSC", std::make_unique<TCadVSC>());
    r->Register("TCadAEK", std::make_unique<TCadAEK>());
    return r;
}
} // namespace

const TShapeRegistry& StandardShapeKinds() {
    // A function-local static is built once, on the first call, with initialization that holds
    // against concurrent first calls, and it lives until the program ends; later calls reuse it.
    static const std::unique_ptr<TShapeRegistry> kinds = MakeStandardKinds();
    // Callers get a const reference, so they can find and create kinds but cannot register more.
    return *kinds;
}

} // namespace quelmo
