/*
 * Builds the tab-separated summary list of a network. SummaryExport writes a header from the
 * summary record's column names. It then walks the shapes that ComputeProcessingOrder returns and
 * writes one line for each shape that carries an element. SummaryLine joins the element's name,
 * the name of its shape's parent, the class text of its kind, each number of its summary record
 * and the street.
 */
#include "verification/summary_export.h"

#include "core/number_format.h"

#include "core/network.h"
#include "schematic/shape.h"

#include <array>
#include <charconv>

namespace quelmo {

namespace {

// Joins the columns of every line. The header also ends with one; data lines do not.
constexpr char kSeparator = '\t';

// Numbers of the summary list in their shortest general form with a decimal comma.
std::string ExportNumber(double x) {
    return FormatGeneral(x);
}

} // namespace

// Kinds without a case fall to the default and give an empty view. The line still gets its
// separators, so the number columns stay in place.
std::string_view SummaryClassText(ElementKind kind) {
    switch (kind) {
    case ElementKind::SettlementArea:
        return "Siedlungsgebiet";
    case ElementKind::CombinedCatchment:
    case ElementKind::StormCatchment:
        return "MW-Netz";
    case ElementKind::SanitaryCatchment:
        return "SW-Netz";
    case ElementKind::OverflowTank:
        return "Regenüberlaufbecken";
    case ElementKind::Overflow:
        return "Regenüberlauf";
    case ElementKind::ClarifierTank:
        return "Regenklärbecken";
    case ElementKind::TreatmentPlant:
        return "Kläranlage";
    case ElementKind::Measure:
        return "ortspez. Maßnahme";
    case ElementKind::DischargePoint:
        return "Einleitungsstelle";
    case ElementKind::Connector:
        return "Connector";
    default:
        return {};
    }
}

std::string SummaryHeaderLine() {
    std::string line;
    for (const std::string& name : TSUM::ExportHeaderNames()) {
        line += name;
        line += kSeparator;
    }
    return line;
}

std::string SummaryLine(const TElement& element) {
    // The follower is the parent of the element's shape. An element without a shape, or a shape
    // without a parent, writes "-".
    const TCadShape* follower = element.Shape() ? element.Shape()->Parent() : nullptr;
    std::string line = element.Name();
    line += kSeparator;
    line += follower ? follower->Name : std::string("-");
    line += kSeparator;
    line += SummaryClassText(element.Kind());
    // Each number brings its own leading separator, so the column count follows whatever
    // ExportNumbers returns.
    for (double value : element.Summary.ExportNumbers()) {
        line += kSeparator;
        line += ExportNumber(value);
    }
    line += kSeparator;
    line += element.Summary.ExportStreet();
    return line;
}

std::string SummaryExport(TCadShape* root) {
    std::string text = SummaryHeaderLine() + '\n';
    // Shapes whose Element() is null give no line.
    for (const TCadShape* shape : ComputeProcessingOrder(root).Shapes) {
        if (const TElement* element = shape->Element()) {
            text += SummaryLine(*element);
            text += '\n';
        }
    }
    return text;
}

} // namespace quelmo
