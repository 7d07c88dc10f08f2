/*
 * Tests the example network on an imported rain series: each fixture writes a one-step series to
 * regen.REG in its scratch folder, builds the example into a TCadModel through NetworkBuilder and
 * summarizes it. The tests then count shapes by element type code through ShapesOf and check which
 * gauge each catchment takes its rain from. They also run a two-day simulation whose messages
 * MessageRecorder keeps, and check that the bounds of visible components never touch.
 * ScratchFolder::SetUp must run first, since Write and Path build on the folder it creates.
 */
#include "app/example_project.h"
#include "app/rain_import_command.h"
#include "core/date_time.h"
#include "core/element.h"
#include "core/network.h"
#include "core/run_output.h"
#include "core/simulation.h"
#include "schematic/network_builder.h"

#include "scratch_folder.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quelmo {
namespace {

// One message as three strings; the kind goes through MessageKindText, so tests compare it with
// texts such as "Fehler!".
struct MessageRow {
    std::string kind, subject, text;
};

// A run output that keeps only messages, in the order they arrive; reports, gauges, events and
// animation frames are dropped.
class MessageRecorder : public RunOutput {
public:
    std::vector<MessageRow> rows;

    void Message(MessageKind kind, std::string_view subject, std::string_view text) override {
        // The string_views own nothing, so each row keeps its own copies of the texts.
        rows.push_back(
            {std::string(MessageKindText(kind)), std::string(subject), std::string(text)});
    }
    void Report(std::string_view, std::string_view, std::string_view) override {}
    void Gauge(std::string_view, std::string_view, std::string_view, std::string_view) override {}
    void Event(int, DateTime, DateTime, std::string_view, bool) override {}
    void Animation(DateTime, double, double, double, double, double, double) override {}
};

// The example on a two-day rain series with one wet step, built and run through its checks.
class ExampleProject : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        RainImportOptions rain;
        // One wet step of 4.000 mm; the missing-steps file has only its header, so the series has
        // no gaps.
        rain.conversion.nonzeroCsvPath =
            Write("nonzero.csv", "time_utc,depth_mm\n2019-06-01 12:05,4.000\n");
        rain.conversion.missingCsvPath =
            Write("missing.csv", "first_missing_utc,last_missing_utc,steps\n");
        rain.conversion.outputPath = Path("regen.REG");
        rain.conversion.stationName = "Goerlitz";
        std::ostringstream out, err;
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_EQ(RunRainImport(rain, out, err), 0) << err.str();
        // Reads the rain file just written, so the import has to come first.
        BuildExampleNetwork(net_, Path("regen.REG"));
        SummarizeNetwork(net_.Root());
    }

    // Only shapes with an element are matched, so graphics never appear; the pointers stay valid
    // while model_ holds the shapes.
    std::vector<const TCadShape*> ShapesOf(std::string_view code) const {
        std::vector<const TCadShape*> found;
        for (const auto& s : model_.Shapes())
            if (s->Element() && s->Element()->TypeCode() == code)
                found.push_back(s.get());
        return found;
    }

    // Declared before net_, so it is constructed first and net_ gets a live model by reference.
    TCadModel model_;
    NetworkBuilder net_{model_};
};

TEST_F(ExampleProject, HasEveryComponentKindOnOneRainGauge) {
    // Minimum counts per type code; RUB and EST need at least two shapes each.
    const std::map<std::string, std::size_t> atLeast = {
        {"KEM", 1}, {"KES", 1}, {"KER", 1}, {"RUB", 2}, {"RU", 1}, {"RKB", 1},
        {"CON", 1}, {"KLG", 1}, {"EST", 2}, {"AEO", 1}, {"REG", 1}};
    for (const auto& [code, count] : atLeast)
        EXPECT_GE(ShapesOf(code).size(), count) << code;
    // Exactly one gauge, so front() has a shape to return.
    ASSERT_EQ(ShapesOf("REG").size(), 1u);
    const TCadShape* gauge = ShapesOf("REG").front();

    std::size_t catchments = 0;
    // Every KEM, KES, KER and AEO shape must take its rain from that gauge through its KUE link;
    // AEO shapes are not counted as catchments.
    for (const char* code : {"KEM", "KES", "KER", "AEO"})
        for (const TCadShape* c : ShapesOf(code)) {
            SCOPED_TRACE(c->Name);
            EXPECT_EQ(c->KUE(), gauge);
            if (std::string_view(code) != "AEO")
                ++catchments;
        }
    EXPECT_GE(catchments, 6u);
    EXPECT_LE(catchments, 12u);
    // Every natural area must drain into a discharge point.
    for (const TCadShape* n : ShapesOf("AEO"))
        EXPECT_EQ(n->Parent()->KindCode(), "EST") << n->Name;
}

TEST_F(ExampleProject, PassesThePreRunChecksWithoutErrorsOrMissingLinks) {
    MessageRecorder output;
    TSimulation run(net_.Root(), output);
    const auto outcome =
        run.Run(ComposeDateTime(2019, 6, 1), 0.0, ComposeDateTime(2019, 6, 3), 0.0);
    EXPECT_EQ(outcome, TSimulation::Outcome::Finished);

    // The discharge point that follows the root; if several do, the last one in shape order is
    // kept.
    std::string lastOutfall;
    for (const TCadShape* p : ShapesOf("EST"))
        if (p->Parent() == net_.Root())
            lastOutfall = p->Name;
    int undefinedFollowers = 0;
    for (const MessageRow& row : output.rows) {
        SCOPED_TRACE(row.kind + " " + row.subject + " " + row.text);
        // Both spellings of the error kind are refused.
        EXPECT_NE(row.kind, "Fehler!");
        EXPECT_NE(row.kind, "Fehler");
        // Two days are less than a year; every other warning would point at a missing link.
        if (row.kind == "Warnung!") {
            EXPECT_EQ(row.subject, "Simulationsdauer < 1 Jahr");
        }
        // The message for a missing follower must come from that last discharge point and from no
        // other shape.
        if (row.text == "Nachfolger undefiniert") {
            ++undefinedFollowers;
            EXPECT_EQ(row.subject, lastOutfall);
        }
    }
    // Only the last discharge point hands its water on to the settlement area itself.
    EXPECT_EQ(undefinedFollowers, 1);
}

// Only visible shapes that have an element are compared.
TEST_F(ExampleProject, ComponentsDoNotOverlapInTheDrawing) {
    std::vector<const TCadShape*> shapes;
    for (const auto& s : model_.Shapes())
        if (s->Visible && s->Element())
            shapes.push_back(s.get());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            const TWorldBounds a = shapes[i]->GetBounds();
            const TWorldBounds b = shapes[j]->GetBounds();
            // Two boxes are apart only when one ends strictly before the other begins on some
            // axis; a.MaxX = 100 with b.MinX = 100 counts as touching and fails.
            const bool apart =
                a.MaxX < b.MinX || b.MaxX < a.MinX || a.MaxY < b.MinY || b.MaxY < a.MinY;
            EXPECT_TRUE(apart) << shapes[i]->Name << " / " << shapes[j]->Name;
        }
}

} // namespace
} // namespace quelmo
