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

std::string_view MapCode(std::string_view code) {
    if (code == "KEZ")
        return "KEM";
    if (code == "RUE")
        return "RU";
    if (code == "EBW")
        return "RUB";
    return code;
}

// Block and label of a component kind in the parameter export; block 0 is the summary block.
struct ExportBlock {
    int block;
    std::string_view label;
};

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

TCadShape* TM3Model::CreateShape(std::string_view code, std::string_view name, double x, double y) {
    tables_.AddComponentRecords(name, code);
    TCadShape* shape = CreateComponent(code, name, x, y);
    if (shape)
        elements_.Select(name);
    return shape;
}

TCadShape* TM3Model::CreateComponent(std::string_view code, std::string_view name, double, double) {
    const std::string_view kind = MapCode(code);
    auto element = CreateElement(kind);
    if (!element)
        return nullptr;
    TCadShape* shape = Add(std::make_unique<TCadShape>(std::string(kind), true));
    shape->Name = std::string(name);
    shape->SetElement(std::move(element));
    if (kind != "NET" && Root() != shape)
        shape->SetParent(Root());
    ++ChangeCount;
    elements_.Add(shape->Name, shape);
    return shape;
}

void TM3Model::DeleteShape(TCadShape* shape) {
    if (!shape)
        return;
    TCadShape* root = Root();
    while (!shape->LinkedFrom().empty()) {
        TCadShape* s = shape->LinkedFrom().front();
        if (s->KUE() == shape)
            s->ClearKUE();
        else if (s->GEW() == shape)
            s->ClearGEW();
        else
            s->SetParent(root != shape && s->IsHydrological() ? root : nullptr);
    }
    shape->SetElement(nullptr);
    elements_.Remove(shape->Name);
    Delete(shape);
    ++ChangeCount;
}

void TM3Model::RenameComponent(TCadShape* shape, std::string newName) {
    ++ChangeCount;
    elements_.Rename(shape->Name, newName);
    shape->Name = std::move(newName);
}

std::optional<std::string> TM3Model::CheckComponentName(std::string_view name) const {
    return quelmo::CheckComponentName(
        name, [this](std::string_view n) { return elements_.IndexOf(n) >= 0; });
}

std::string TM3Model::ProposeName(std::string_view base) const {
    return ProposeComponentName(base,
                                [this](std::string_view n) { return elements_.IndexOf(n) >= 0; });
}

TCadShape* TM3Model::FindComponent(std::string_view name) {
    if (!elements_.Select(name)) {
        ShowMessage("Element " + std::string(name) + " nicht gefunden!");
        return nullptr;
    }
    return elements_.SelectedShape();
}

TElement* TM3Model::CurrentElement() const {
    const TCadShape* shape = CurrentShape();
    return shape ? shape->Element() : nullptr;
}

void TM3Model::NewProject() {
    tables_.ResetTables();
    TCadShape* root = CreateShape("NET", kRootName, 0.0, 0.0);
    if (root)
        LoadFromTables(tables_, *root->Element());
    tables_.ResetTables();
    ChangeCount = 0;
}

void TM3Model::Summarize() {
    SummarizeNetwork(Root());
    SummarizeNetwork(Root());
}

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

void TM3Model::ShowMessage(const std::string& text) {
    if (OnMessage)
        OnMessage(text);
    else
        notices_.push_back(text);
}

} // namespace quelmo
