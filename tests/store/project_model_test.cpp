/*
 * Tests the project model TM3Model against the data module it is built over. The name tests drive
 * CheckComponentName and ProposeComponentName with a lambda that says which names are taken. The
 * fixture tests start from NewProject, which leaves only the root. They then create, link, delete,
 * rename, copy, paste and export shapes, and check the shapes, the element list, the data module's
 * tables and ChangeCount. Many tests set ChangeCount to 0 after their setup, so only the step
 * under test is counted.
 */
#include "store/project_model.h"

#include "core/catchment.h"
#include "core/overflow_structures.h"
#include "core/settlement_area.h"
#include "schematic/shape.h"
#include "store/component_names.h"
#include "store/project_tables.h"
#include "store/text_encoding.h"
#include "water/area_list.h"
#include "water/discharge_point.h"
#include "water/infiltration.h"
#include "water/natural_catchment.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace quelmo {
namespace {

// Reads the shape's element as the concrete type the test knows it holds. static_cast does no
// check, so a wrong T is undefined behaviour rather than a failed test.
template <class T> T& ElementOf(TCadShape* shape) {
    return *static_cast<T*>(shape->Element());
}

// One row of the table-driven name check: a label for SCOPED_TRACE, the input, and the expected
// message. A null message means the name must be accepted.
struct NameCase {
    const char* name;
    std::string input;
    const char* error; // nullptr: accepted
};

TEST(ComponentNames, CheckRefusesEmptyLongTildeAndTakenNames) {
    // Compares folded names, so "RÜB 1" in any case counts as taken. This is the lookup the "taken
    // in another case" row relies on.
    const auto taken = [](std::string_view n) { return FoldFieldName(n) == "rüb 1"; };
    // The limit counts characters, not bytes: the umlaut row is 31 characters but more bytes and
    // passes. The blanks around a name are trimmed before its length is measured, so 31 characters
    // plus padding still pass.
    const NameCase cases[] = {
        {"empty", "", "Sie müssen eine Elementbezeichnung eingeben!"},
        {"blanks only", "   ", "Sie müssen eine Elementbezeichnung eingeben!"},
        {"31 characters", std::string(31, 'a'), nullptr},
        {"31 characters with umlauts", "Ä" + std::string(30, 'b'), nullptr},
        {"32 characters", std::string(32, 'a'),
         "Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!"},
        {"blanks around are trimmed", "  " + std::string(31, 'c') + "  ", nullptr},
        {"tilde first", "~Netz", "Der Element-Name darf nicht mit dem Zeichen \"~\" beginnen!"},
        {"taken in another case", "RÜB 1", "Ein Element mit diesem Namen existiert bereits!"},
        {"free", "RÜB 2", nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = CheckComponentName(c.input, taken);
        // The streamed *error is evaluated only when the assertion fails, so it is dereferenced
        // only when a message came back.
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_FALSE(error) << *error;
    }
}

// Generated names keep to the rules: a base cut so that base + "." + j fits 31 characters, a
// suffix past the names taken in any case.
TEST(ComponentNames, GeneratedNamesPassTheCheck) {
    std::set<std::string> names;
    // names holds folded names, so taken matches in any case, like the real check.
    const auto taken = [&names](std::string_view n) { return names.count(FoldFieldName(n)) > 0; };
    const std::string longBase = "Regenüberlaufbecken Nordstadt Ost 2"; // 35 characters
    // Base plus ".1" must fit 31 characters, so the 35-character base is cut to 29
    // ("Regenüberlaufbecken Nordstadt") and 29 + 2 = 31.
    const std::string first = ProposeComponentName(longBase, taken);
    EXPECT_EQ(first, "Regenüberlaufbecken Nordstadt.1");
    EXPECT_EQ(Utf8Length(first), 31);
    names.insert(FoldFieldName(first));
    // Each proposal is recorded before the next call, so suffixes 2 to 10 are taken in turn.
    for (int j = 2; j <= 10; ++j)
        names.insert(FoldFieldName(ProposeComponentName(longBase, taken)));
    // The two-digit suffix ".11" needs one more character, so the base is cut to 28: 28 + 3 = 31.
    const std::string eleventh = ProposeComponentName(longBase, taken);
    EXPECT_EQ(eleventh, "Regenüberlaufbecken Nordstad.11");
    EXPECT_FALSE(CheckComponentName(eleventh, taken));
    // "con.1" is taken only in lower case, yet "CON" still skips to ".2": suffixes go past names
    // taken in any case.
    names.insert(FoldFieldName("con.1"));
    EXPECT_EQ(ProposeComponentName("CON", taken), "CON.2");
    // A leading tilde is dropped, an empty base falls back to "Element", and with the third
    // argument true a free base comes back without a suffix.
    EXPECT_EQ(ProposeComponentName("~Netz", taken), "Netz.1");
    EXPECT_EQ(ProposeComponentName("", taken), "Element.1");
    EXPECT_EQ(ProposeComponentName("Frei", taken, true), "Frei");
}

// dm is declared before model, so it is constructed first when model is built from it.
class EmptyProject : public ::testing::Test {
protected:
    TDataModule1 dm;
    TM3Model model{dm};
    void SetUp() override { model.NewProject(); }
};

TEST_F(EmptyProject, NewProjectHoldsTheRootWithTheTableDefaults) {
    // Only the root exists, and it gets no record in CDSHyd, as the last check shows.
    ASSERT_EQ(model.Shapes().size(), 1u);
    TCadShape* root = model.Root();
    EXPECT_EQ(root->Name, "geschlossenes Siedlungsgebiet");
    EXPECT_EQ(root->KindCode(), "NET");
    EXPECT_EQ(root->Parent(), nullptr);
    const TNET& net = ElementOf<TNET>(root);
    EXPECT_EQ(net.ProjectName, "Projekt 1");
    EXPECT_EQ(net.Auftraggeber, "Stadt A");
    EXPECT_EQ(net.cS, 0.7);
    EXPECT_EQ(model.CurrentShape(), root);
    EXPECT_EQ(model.ChangeCount, 0);
    EXPECT_TRUE(dm.CDSHyd.IsEmpty());
}

TEST_F(EmptyProject, CreatingAComponentAddsItsRecordsShapeAndElement) {
    // Asked for kind "KEZ", the shape reports kind code "KEM", while the CDSHyd record keeps TYP
    // "KEZ". The new shape goes under the root and becomes current.
    TCadShape* shape = model.CreateShape("KEZ", "Netz 1", 10, 20);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->KindCode(), "KEM");
    EXPECT_EQ(shape->Element()->Kind(), ElementKind::CombinedCatchment);
    EXPECT_EQ(shape->Parent(), model.Root());
    EXPECT_EQ(shape->X1, 10);
    EXPECT_EQ(shape->Y1, 20);
    EXPECT_EQ(model.CurrentShape(), shape);
    EXPECT_EQ(model.ChangeCount, 1);
    EXPECT_EQ(dm.CDSHyd.FieldByName("VON").AsString(), "Netz 1");
    EXPECT_EQ(dm.CDSHyd.FieldByName("TYP").AsString(), "KEZ");
    // The detail record lands in CDSKEZ, the table the catchment codes share.
    EXPECT_EQ(dm.CDSKEZ.RecordCount(), 1);
    EXPECT_EQ(model.CheckComponentName("netz 1"),
              "Ein Element mit diesem Namen existiert bereits!");
    // An unknown code yields nullptr and adds nothing: the element list still holds the root and
    // "Netz 1".
    EXPECT_EQ(model.CreateShape("XYZ", "Unbekannt", 0, 0), nullptr);
    EXPECT_EQ(model.ElementList().Count(), 2);
}

// Deleting a discharge point that catchments name as their water clears those links; shapes
// that followed it go under the root.
TEST_F(EmptyProject, DeletingAShapeReleasesEveryLinkToIt) {
    TCadShape* river = model.CreateShape("EST", "Bach", 0, 0);
    TCadShape* c1 = model.CreateShape("KEM", "K1", 0, 0);
    TCadShape* c2 = model.CreateShape("KER", "K2", 0, 0);
    TCadShape* tank = model.CreateShape("RUB", "B", 0, 0);
    // Links to test: c1 and c2 name the river as GEW, c1 follows tank, and tank follows the river
    // and names it as KUE.
    c1->SetGEW(river);
    c2->SetGEW(river);
    c1->SetParent(tank);
    tank->SetParent(river);
    tank->SetKUE(river);
    // Reset so that only the deletion below is counted.
    model.ChangeCount = 0;
    model.DeleteShape(river);
    EXPECT_EQ(model.FindByName("Bach"), nullptr);
    EXPECT_EQ(c1->GEW(), nullptr);
    EXPECT_EQ(c2->GEW(), nullptr);
    EXPECT_EQ(tank->KUE(), nullptr);
    // tank's parent was the deleted river, so tank moves under the root. c1 keeps tank as its
    // parent.
    EXPECT_EQ(tank->Parent(), model.Root());
    EXPECT_EQ(c1->Parent(), tank);
    EXPECT_EQ(model.ElementList().IndexOf("Bach"), -1);
    // The deletion counts as one change, however many links it cleared.
    EXPECT_EQ(model.ChangeCount, 1);

    // The shapes were root, c1, c2 and tank. Deleting c1 and tank leaves two, and the current
    // shape falls back to the root.
    model.Select(c1);
    model.Select(tank);
    model.DeleteSelection();
    EXPECT_EQ(model.Shapes().size(), 2u);
    EXPECT_EQ(model.CurrentShape(), model.Root());
    EXPECT_EQ(c2->Parent(), model.Root());
}

TEST_F(EmptyProject, RenameAndFind) {
    TCadShape* c = model.CreateShape("KEM", "Alt", 0, 0);
    model.CreateShape("KES", "Zweiter", 0, 0);
    model.ChangeCount = 0;
    model.RenameComponent(c, "Neu");
    EXPECT_EQ(c->Name, "Neu");
    EXPECT_EQ(model.ChangeCount, 1);
    EXPECT_EQ(model.ElementList().IndexOf("Alt"), -1);
    EXPECT_EQ(model.CurrentShape(), c);
    // FindComponent matches in any case and selects what it finds. A miss returns nullptr and
    // queues one message.
    EXPECT_EQ(model.FindComponent("zweiter"), model.FindByName("Zweiter"));
    EXPECT_TRUE(model.FindByName("Zweiter")->Selected);
    EXPECT_EQ(model.FindComponent("Gibt es nicht"), nullptr);
    ASSERT_EQ(model.Messages().size(), 1u);
    EXPECT_EQ(model.Messages()[0], "Element Gibt es nicht nicht gefunden!");
    // The element list is sorted without regard to case.
    std::string order;
    for (const auto& item : model.ElementList().Items())
        order += item.Name + ";";
    EXPECT_EQ(order, "geschlossenes Siedlungsgebiet;Neu;Zweiter;");
}

TEST_F(EmptyProject, PastedAndInsertedShapesGetValidNames) {
    // A 31-character name leaves no room for ".1", so each copy must cut the base to 29
    // characters.
    const std::string base(31, 'n');
    TCadShape* c = model.CreateShape("KEM", base, 0, 0);
    TCadShape* tank = model.CreateShape("RUB", "Becken", 0, 0);
    c->SetParent(tank);
    model.Select(c);
    // Only c is selected. tank is not copied, so the pasted shapes need no parent from the clip.
    const auto clip = model.CopySelection();
    model.DeselectAll();
    model.PasteFrom(*clip);
    model.PasteFrom(*clip);
    std::set<std::string> folded;
    // After two pastes, every name fits 31 characters and no two names fold alike.
    for (const auto& s : model.Shapes()) {
        SCOPED_TRACE(s->Name);
        EXPECT_LE(Utf8Length(s->Name), 31);
        EXPECT_TRUE(folded.insert(FoldFieldName(s->Name)).second);
    }
    EXPECT_NE(model.FindByName(std::string(29, 'n') + ".1"), nullptr);
    EXPECT_NE(model.FindByName(std::string(29, 'n') + ".2"), nullptr);

    // A connector put into a link is named past "con.1" taken in another case.
    model.DeselectAll();
    // "con.1" is taken so that the connector inserted below must skip it.
    model.CreateShape("LIN", "con.1", 0, 0);
    model.DeselectAll();
    model.Select(c);
    // Puts a connector between c and its parent tank. "con.1" is taken in folded form, so the
    // connector is named "CON.2".
    model.SplitLinks(TSplitKind::Follower);
    EXPECT_EQ(c->Parent()->Name, "CON.2");
    EXPECT_EQ(c->Parent()->Parent(), tank);
}

// Copy and paste keeps every parameter, the natural catchment's units and the area items
// copied, not shared.
TEST_F(EmptyProject, CopyAndPasteKeepEveryParameter) {
    TCadShape* wood = model.CreateShape("AEO", "Wald", 0, 0);
    TAEO& aeo = ElementOf<TAEO>(wood);
    aeo.SetParameters(3.5, 7.25);
    aeo.AddUnit("Laubwald", 12.5, 61);
    aeo.AddUnit("Wiese", 4, 72);
    TCadShape* list = model.CreateShape("AEK", "Flächen", 0, 0);
    ElementOf<TAEK>(list).Areas = {TAE::Make("Dach", 1.5, 90, 0.9, 1)};
    TCadShape* basin = model.CreateShape("VBE", "Becken", 0, 0);
    TVBEParameters p;
    p.LS = 12;
    p.BS = 6;
    p.M = 2;
    p.KFS = 3e-5;
    p.Vorreinigung = true;
    ElementOf<TVBE>(basin).SetParameters(p);
    TCadShape* tank = model.CreateShape("RUB", "RÜB", 0, 0);
    ElementOf<TRUB>(tank).xDI = 0.4;
    ElementOf<TRUB>(tank).QD = 20;
    TCadShape* point = model.CreateShape("EST", "Einleitung", 0, 0);
    TEST& est = ElementOf<TEST>(point);
    TESTValues river;
    river.EUTROPH = "3";
    river.PH = 7.2;
    river.WBP1StrukturO = 5;
    river.MNq = 3.5;
    river.AE0 = 8;
    river.QD = 15;
    river.Volumen = 250;
    est.Set(river);
    est.MaxQKUE = 40;
    est.O2DefizitBUE = 25;
    est.O2DefizitKUE = 35;
    // All five shapes are selected, so one clip carries every kind set up above.
    for (TCadShape* s : {wood, list, basin, tank, point})
        model.Select(s);
    const auto clip = model.CopySelection();
    model.DeselectAll();
    model.PasteFrom(*clip);

    TAEO& woodCopy = ElementOf<TAEO>(model.FindByName("Wald.1"));
    EXPECT_EQ(woodCopy.kB, 3.5);
    EXPECT_EQ(woodCopy.kD, 7.25);
    ASSERT_EQ(woodCopy.Units.size(), 2u);
    EXPECT_EQ(woodCopy.Units[1].Bezeichnung, "Wiese");
    EXPECT_EQ(woodCopy.Units[1].CN, 72);
    // The copy's unit is changed and the original is checked, to show the units were copied and
    // not shared.
    woodCopy.Units[0].AE = 1;
    EXPECT_EQ(aeo.Units[0].AE, 12.5);
    EXPECT_EQ(ElementOf<TAEK>(model.FindByName("Flächen.1")).Areas, ElementOf<TAEK>(list).Areas);
    EXPECT_EQ(ElementOf<TVBE>(model.FindByName("Becken.1")).Parameters, p);
    EXPECT_EQ(ElementOf<TRUB>(model.FindByName("RÜB.1")).xDI, 0.4);
    EXPECT_EQ(ElementOf<TRUB>(model.FindByName("RÜB.1")).QD, 20);
    const TEST& estCopy = ElementOf<TEST>(model.FindByName("Einleitung.1"));
    // The pasted discharge point's QD and V carry the values set as QD and Volumen.
    EXPECT_EQ(estCopy.Values(), est.Values());
    EXPECT_EQ(estCopy.Values().PH, 7.2);
    EXPECT_EQ(estCopy.QD, 15);
    EXPECT_EQ(estCopy.V, 250);
    EXPECT_EQ(estCopy.MaxQKUE, 40);
    EXPECT_EQ(estCopy.O2DefizitBUE, 25);
    EXPECT_EQ(estCopy.O2DefizitKUE, 35);
}

TEST_F(EmptyProject, PlaceAtCoordinatesMovesSelectedComponentsWithALocation) {
    TCadShape* a = model.CreateShape("KEM", "A", 1, 2);
    TCadShape* b = model.CreateShape("KEM", "B", 5, 6);
    TCadShape* c = model.CreateShape("KEM", "C", 7, 8);
    // a and c get a location. b's zero location counts as none.
    a->Element()->Summary.SetLocation(5500000, 5600000, 0, "");
    b->Element()->Summary.SetLocation(0, 0, 0, "");
    c->Element()->Summary.SetLocation(5500100, 5600200, 0, "");
    // The size is kept to check that moving preserves width and height.
    const double width = a->X2 - a->X1;
    const double height = a->Y2 - a->Y1;
    model.DeselectAll();
    model.Select(a);
    model.Select(b);
    // Only selected shapes that have a location move: a moves to its location, b stays for lack of
    // one, and c stays because it is not selected.
    model.PlaceAtCoordinates();
    EXPECT_EQ(a->X1, 5500000);
    EXPECT_EQ(a->Y1, 5600000);
    EXPECT_EQ(a->X2 - a->X1, width);
    EXPECT_EQ(a->Y2 - a->Y1, height);
    EXPECT_EQ(b->X1, 5); // no location
    EXPECT_EQ(c->X1, 7); // not selected
}

TEST_F(EmptyProject, ListsBelongToTheProjectAndEditingThemIsAChange) {
    // A second model over the same data module. Each model has its own lists.
    TM3Model other(dm);
    other.NewProject();
    model.ChangeCount = 0;
    // EditLists hands the model's own lists to the callback and counts one change.
    model.EditLists([](TSWGanglinien& sewage, TFWGanglinien&, TKostraList&) {
        TSWGanglinie p{"Eigene", {}};
        p.Factors.fill(1.0);
        sewage.Add(p);
    });
    EXPECT_EQ(model.ChangeCount, 1);
    // A new project holds 6 sewage patterns, so the added one makes 7, while the other model keeps
    // 6.
    EXPECT_EQ(model.SewagePatterns.Count(), 7);
    EXPECT_EQ(other.SewagePatterns.Count(), 6);
}

TEST_F(EmptyProject, ParameterExportHasElevenBlocks) {
    TCadShape* c = model.CreateShape("KEM", "Netz", 0, 0);
    TCadShape* tank = model.CreateShape("RUB", "Becken", 0, 0);
    model.CreateShape("REG", "Regen", 0, 0);
    c->SetParent(tank);
    model.Summarize();
    const std::string text = model.ExportParameters();
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline splits at '\n'. Each line must end in '\r', so the export separates lines with CRLF,
    // and no line is empty even before the '\r' is stripped.
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    std::vector<std::string> titles;
    // A block title is the line that follows a line holding a single blank.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == " ")
            titles.push_back(lines[i + 1]);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Elemente", "geschlossenes Siedlungsgebiet", "Netze",
                                        "Regenüberlaufbecken", "Regenüberläufe", "Regenklärbecken",
                                        "Kläranlagen", "ortspez. Maßnahme", "Einleitungen",
                                        "Connectoren", "Frachten und Konzentrationen"}));
    // at gives the first line equal to the title, or lines.size() when there is none. startsWith
    // checks the index, so a missing title fails the check instead of reading past the end.
    const auto at = [&lines](std::string_view title) {
        return size_t(std::find(lines.begin(), lines.end(), title) - lines.begin());
    };
    const auto startsWith = [&lines](size_t i, std::string_view head) {
        return i < lines.size() && lines[i].starts_with(head);
    };
    // A kind block: the kind's header, then name and values.
    EXPECT_TRUE(startsWith(at("Netze") + 1, "ELEMENT\tCH BSB5\t"));
    EXPECT_TRUE(startsWith(at("Netze") + 2, "Netz\t"));
    EXPECT_TRUE(startsWith(at("Regenüberlaufbecken") + 2, "Becken\t"));
    // The load cases: ten lines per component, spreads 0, 0.5, 1, 2 ... 128.
    const size_t cases = at("Frachten und Konzentrationen");
    EXPECT_TRUE(startsWith(cases + 2, "geschlossenes Siedlungsgebiet\t0\t"));
    EXPECT_TRUE(startsWith(cases + 3, "geschlossenes Siedlungsgebiet\t0,5\t"));
    EXPECT_TRUE(startsWith(cases + 11, "geschlossenes Siedlungsgebiet\t128\t"));
    EXPECT_TRUE(startsWith(cases + 12, "Netz\t0\t"));
    // One title, one header, and ten lines for each of the four components (root, Netz, Becken,
    // Regen): 42 lines to the end of the text.
    EXPECT_EQ(lines.size() - cases, 1u + 1u + 4u * 10u);
}

} // namespace
} // namespace quelmo
