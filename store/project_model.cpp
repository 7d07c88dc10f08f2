/*
 * TM3Model joins the component drawing it extends with a name-keyed element list and the project
 * tables. Creating, deleting and renaming shapes keep that list in step with the drawing and raise
 * the change counter. CreateShape also adds table records for an interactive creation, while
 * CreateComponent only builds the shape. NewProject builds the root from table defaults.
 * ExportParameters writes a tab-separated text of every component in fixed blocks.
 */
#include "store/project_model.h"

#include <array>
#include <cmath>

#include "core/element.h"
#include "core/element_factory.h"
#include "core/load_vector.h"
#include "core/network.h"
#include "core/number_format.h"
#include "store/component_names.h"
#include "store/element_records.h"
#include "store/project_tables.h"
#include "store/text_lines.h"
#include "verification/summary_export.h"

namespace quelmo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTab = "\t";

// Block and label of a component kind in the parameter export; block 0 is the summary block.
struct ExportBlock {
    int block;
    std::string_view label;
};

// Kinds not listed fall into block 0, so their header and value lines share the summary block.
ExportBlock BlockOf(ElementKind kind) {
    switch (kind) {
    case ElementKind::SettlementArea:
        return {1, "Siedlungsgebiet"};
    case ElementKind::CombinedCatchment:
    case ElementKind::StormCatchment:
        return {2, "MW-Netz"};
    case ElementKind::SanitaryCatchment:
        return {2, "SW-Netz"};
    case ElementKind::OverflowTank:
        return {3, "Regenüberlaufbecken"};
    case ElementKind::Overflow:
        return {4, "Regenüberlauf"};
    case ElementKind::ClarifierTank:
        return {5, "Regenklärbecken"};
    case ElementKind::TreatmentPlant:
        return {6, "Kläranlage"};
    case ElementKind::Measure:
        return {7, "ortspez. Maßnahme"};
    case ElementKind::DischargePoint:
        return {8, "Einleitungsstelle"};
    case ElementKind::Connector:
        return {9, "Connector"};
    default:
        return {0, {}};
    }
}

constexpr std::array<std::string_view, 11> kBlockTitles = {"Elemente",
                                                           "geschlossenes Siedlungsgebiet",
                                                           "Netze",
                                                           "Regenüberlaufbecken",
                                                           "Regenüberläufe",
                                                           "Regenklärbecken",
                                                           "Kläranlagen",
                                                           "ortspez. Maßnahme",
                                                           "Einleitungen",
                                                           "Connectoren",
                                                           "Frachten und Konzentrationen"};

// Each line ends with CR LF.
void AddLine(std::string& block, std::string_view line) {
    block += line;
    block += kLineEnd;
}

} // namespace

TM3Model::TM3Model(TDataModule1& tables) : tables_(tables) {}

TM3Model::~TM3Model() = default;

std::unique_ptr<TElement> TM3Model::CreateElement(std::string_view code) {
    return quelmo::CreateElement(code);
}

// Records are added to the tables before the shape is built, and a created shape becomes the
// element list's selection.
TCadShape* TM3Model::CreateShape(std::string_view code, std::string name, double x, double y) {
    tables_.AddComponentRecords(name, code);
    TCadShape* shape = CreateComponent(code, name, x, y);
    if (shape)
        elements_.Select(shape->Name);
    return shape;
}

// The only path that adds a shape to the element list; reading a file uses it directly, so no
// table records are added then.
TCadShape* TM3Model::CreateComponent(std::string_view code, std::string name, double x, double y) {
    TCadShape* shape = ComponentDrawing::CreateShape(code, std::move(name), x, y);
    if (!shape)
        return nullptr;
    ++ChangeCount;
    elements_.Add(shape->Name, shape);
    return shape;
}

void TM3Model::DeleteShape(TCadShape* shape) {
    if (!shape || IndexOf(shape) < 0)
        return;
    TCadShape* root = Root();
    // Each pass must remove s from LinkedFrom, or the loop would not end. A shape that links
    // through KUE or GEW loses that link. A child loses its parent: a hydrological child moves to
    // the root, unless the root itself is being deleted, and any other child gets no parent.
    while (!shape->LinkedFrom().empty()) {
        TCadShape* s = shape->LinkedFrom().front();
        if (s->KUE() == shape)
            s->ClearKUE();
        else if (s->GEW() == shape)
            s->ClearGEW();
        else
            s->SetParent(root != shape && s->IsHydrological() ? root : nullptr);
    }
    // The element is detached and the name removed from the list before the drawing deletes the
    // shape.
    shape->SetElement(nullptr);
    elements_.Remove(shape->Name);
    ComponentDrawing::DeleteShape(shape);
    ++ChangeCount;
}

void TM3Model::DeleteSelection() {
    ComponentDrawing::DeleteSelection();
    elements_.Select(kRootName);
}

void TM3Model::RenameComponent(TCadShape* shape, std::string newName) {
    ++ChangeCount;
    // The list is keyed by name, so it is renamed while shape->Name still holds the old name.
    elements_.Rename(shape->Name, newName);
    shape->Name = std::move(newName);
}

bool TM3Model::Taken(std::string_view name) const {
    return elements_.IndexOf(name) >= 0;
}

std::optional<std::string> TM3Model::CheckComponentName(std::string_view name) const {
    return quelmo::CheckComponentName(name, [this](std::string_view n) { return Taken(n); });
}

std::string TM3Model::ProposeName(std::string_view base) const {
    return ProposeComponentName(base, [this](std::string_view n) { return Taken(n); });
}

std::string TM3Model::FreeName(const std::string& name) const {
    return ProposeName(name);
}

std::string TM3Model::PasteName(const std::string& name) const {
    return ProposeComponentName(
        name, [this](std::string_view n) { return Taken(n); }, true);
}

// Makes the named shape the only selection and scrolls to it; an unknown name shows a message and
// gives null.
TCadShape* TM3Model::FindComponent(std::string_view name) {
    if (!elements_.Select(name)) {
        ShowMessage("Element " + std::string(name) + " nicht gefunden!");
        return nullptr;
    }
    TCadShape* shape = elements_.SelectedShape();
    DeselectAll();
    Select(shape);
    ScrollToShape(shape);
    return shape;
}

TElement* TM3Model::CurrentElement() const {
    const TCadShape* shape = CurrentShape();
    return shape ? shape->Element() : nullptr;
}

// A shape moves to its element's summary coordinates only when RW and HW are not both zero, and
// keeps its size. Example: X1 10, X2 40 and RW 100 give X1 100 and X2 130.
void TM3Model::PlaceAtCoordinates() {
    for (TCadShape* shape : Selection()) {
        const TElement* e = shape->Element();
        if (!e || (e->Summary.RW == 0.0 && e->Summary.HW == 0.0))
            continue;
        const double w = shape->X2 - shape->X1;
        const double h = shape->Y2 - shape->Y1;
        shape->X1 = e->Summary.RW;
        shape->Y1 = e->Summary.HW;
        shape->X2 = shape->X1 + w;
        shape->Y2 = shape->Y1 + h;
        ++ChangeCount;
    }
}

// The root is created from the tables' default records and loaded from them. The tables are then
// reset again, and the counter goes to zero because creating the root raised it.
void TM3Model::NewProject() {
    tables_.ResetTables();
    TCadShape* root = CreateShape("NET", std::string(kRootName), 0.0, 0.0);
    if (root)
        LoadFromTables(tables_, *root->Element());
    tables_.ResetTables();
    ChangeCount = 0;
}

void TM3Model::Summarize() {
    SummarizeNetwork(Root());
    SummarizeNetwork(Root());
}

// Every block starts with a blank line and its title, even when no component falls into it. A
// block's header comes from the first component placed in it, and block 0 gets one summary header
// and a summary line per component. Block 10 gets one header and ten case lines per component. The
// blocks are joined in order 0 to 10.
std::string TM3Model::ExportParameters() const {
    std::array<std::string, kBlockTitles.size()> blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        AddLine(blocks[i], " ");
        AddLine(blocks[i], kBlockTitles[i]);
    }
    std::array<bool, kBlockTitles.size()> headed{};
    bool summaryHeaded = false;
    bool casesHeaded = false;
    for (const auto& shape : Shapes()) {
        const TElement* e = shape->Element();
        if (!e)
            continue;
        const ExportBlock kind = BlockOf(e->Kind());
        std::string& block = blocks[size_t(kind.block)];
        if (!headed[size_t(kind.block)]) {
            AddLine(block, e->ExportHeader(kTab));
            headed[size_t(kind.block)] = true;
        }
        AddLine(block, shape->Name + std::string(kTab) + e->ExportValues(kTab));

        if (!summaryHeaded) {
            AddLine(blocks[0], SummaryHeaderLine());
            summaryHeaded = true;
        }
        AddLine(blocks[0], SummaryLine(*e));

        std::string& cases = blocks[10];
        if (!casesHeaded) {
            AddLine(cases, TParameter::HeaderLine(kTab));
            casesHeaded = true;
        }
        for (size_t i = 0; i < 10; ++i) {
            // Case i has spread 0 for i = 0 and 2 to the power i − 2 otherwise: 0.5, 1, 2 and so
            // on up to 128 for i = 9.
            const double spread = i == 0 ? 0.0 : std::ldexp(1.0, int(i) - 2);
            AddLine(cases, shape->Name + std::string(kTab) + FormatGeneral(spread) +
                               std::string(kTab) + e->Cases.Item(i).AsLine(kTab));
        }
    }
    std::string text = blocks[0];
    for (size_t i = 1; i < blocks.size(); ++i)
        text += blocks[i];
    return text;
}

bool TM3Model::ExportParametersToFile(const std::filesystem::path& path, std::string& error) const {
    return WriteTextFile(path, ExportParameters(), error);
}

} // namespace quelmo
