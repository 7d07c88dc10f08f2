// Golden cases of the script language: one file per case in tests/data/script/. A case gives a
// script (or an expression) and what preparing and running it must give. Sections:
//   [script]      source lines                [expression]  one infix expression
//   [prepared]    prepared lines, readable    [postfix]     its postfix, readable
//   [errors]      the error lines exactly     [value]       "Kind text" or "failed"
//   [setup]       "qd|volume|storage|inflow|step|runs = number" for the tank the script runs on
//   [outcome]     done | failed | endless | preparation failed
//   [variables]   "NAME = text" for every local and global variable after the runs
//   [qd]          the tank's throttle flow after the runs, l/s
// Lines starting with "#" are comments. Floating values compare to 1e-12 relative.

#include "core/number_format.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace quelmo {
namespace {

using testing::ReadableLine;
using testing::ReadablePostfix;
using testing::ScriptedTank;

// Sections are stored under their names without brackets, such as "script". Has is true even for a
// header that has no lines after it.
struct GoldenCase {
    std::string name;
    std::map<std::string, std::vector<std::string>> sections;

    bool Has(const std::string& s) const { return sections.count(s) > 0; }
    const std::vector<std::string>& Lines(const std::string& s) const { return sections.at(s); }
    // A missing or empty section yields an empty string, so checks such as == "failed" are simply
    // false.
    std::string First(const std::string& s) const {
        return Has(s) && !Lines(s).empty() ? Lines(s).front() : std::string();
    }
};

// gtest calls this to print a parameter, so a failure shows the case name instead of the struct's
// bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// Only a line that equals a header exactly starts a section; a header with trailing blanks is read
// as content.
const std::set<std::string> kSections = {"[script]",    "[expression]", "[prepared]", "[postfix]",
                                         "[errors]",    "[value]",      "[setup]",    "[outcome]",
                                         "[variables]", "[qd]"};

std::vector<GoldenCase> LoadCases() {
    std::vector<GoldenCase> cases;
    const std::filesystem::path dir = std::filesystem::path(QUELMO_TEST_DATA_DIR) / "script";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt")
            continue;
        GoldenCase c;
        c.name = entry.path().stem().string();
        std::ifstream in(entry.path());
        std::string line, section;
        while (std::getline(in, line)) {
            // The carriage return is stripped so that files with CRLF line endings compare equal
            // to LF ones.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.starts_with("#"))
                continue;
            if (kSections.count(line)) {
                section = line.substr(1, line.size() - 2);
                // The empty entry is created here so that Has reports the section even when no
                // lines follow.
                c.sections[section];
                continue;
            }
            // Lines before the first header belong to no section and are dropped.
            if (!section.empty())
                c.sections[section].push_back(line);
        }
        // Only trailing blank lines are trimmed; blank lines inside a section are kept.
        for (auto& [key, lines] : c.sections)
            while (!lines.empty() && lines.back().empty())
                lines.pop_back();
        cases.push_back(std::move(c));
    }
    // The case order is fixed by sorting, because directory_iterator's order is unspecified.
    std::sort(cases.begin(), cases.end(),
              [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return cases;
}

// gtest parameter names may hold only letters, digits and underscores, so a file named "if-else 2"
// becomes "if_else_2".
std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

std::string KindName(ScriptKind k) {
    switch (k) {
    case ScriptKind::Empty:
        return "Empty";
    case ScriptKind::Integer:
        return "Integer";
    case ScriptKind::Float:
        return "Float";
    case ScriptKind::Text:
        return "Text";
    case ScriptKind::DateTime:
        return "DateTime";
    }
    // Reached only for a value outside the enumerators, which makes the kind check fail.
    return "?";
}

// "Kind text"; numbers compare with a tolerance, everything else exactly.
void ExpectValue(const std::string& expected, const ScriptValue& actual) {
    const std::string text = ScriptText(actual, GermanFormat());
    // "Integer 3" splits into the kind "Integer" and the text "3". Without a blank the rest is
    // empty.
    const std::size_t blank = expected.find(' ');
    const std::string kind = expected.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : expected.substr(blank + 1);
    EXPECT_EQ(kind, KindName(actual.kind)) << "value " << text;
    const auto want = ParseFloat(rest);
    // The tolerance is relative to the expected number, but never below 1e-12 absolute for values
    // under 1. Texts and numbers that do not parse compare exactly.
    if ((actual.kind == ScriptKind::Float || actual.kind == ScriptKind::Integer) && want) {
        EXPECT_NEAR(actual.number, *want, 1e-12 * std::max(1.0, std::fabs(*want)))
            << "value " << text;
    } else {
        EXPECT_EQ(rest, text);
    }
}

void ApplySetup(const GoldenCase& c, ScriptedTank& net, int& runs) {
    if (!c.Has("setup"))
        return;
    for (const std::string& line : c.Lines("setup")) {
        const std::size_t eq = line.find('=');
        // A fatal assertion here returns only from ApplySetup, and the test then continues with a
        // partial setup.
        ASSERT_NE(eq, std::string::npos) << line;
        std::string key = line.substr(0, eq);
        // Blanks are removed from the key so that "qd = 5" and "qd=5" read the same.
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        const double value = std::stod(line.substr(eq + 1));
        // "qd" sets both QD and QDRun. "volume" is truncated to an int, and "step" is passed
        // divided by 60.
        if (key == "qd")
            net.Tank().QD = net.Tank().QDRun = value;
        else if (key == "volume")
            net.Tank().V = int(value);
        else if (key == "storage")
            net.Tank().Storage.Current.Q = value;
        else if (key == "inflow")
            net.Tank().State.Current.Q = value;
        else if (key == "step")
            net.run.SetStep(value / 60.0);
        else if (key == "runs")
            runs = int(value);
        else
            FAIL() << "unknown setup key " << key;
    }
}

class GoldenScript : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenScript, PreparesAndRunsAsRecorded) {
    const GoldenCase& c = GetParam();
    ScriptedTank net;
    int runs = 1;
    ApplySetup(c, net, runs);

    if (c.Has("expression")) {
        const auto postfix = net.interpreter.Translate(c.First("expression"));
        // The expression path ends before any script handling, so [script] and the run sections
        // are ignored for such a case.
        const bool fails = c.First("value") == "failed";
        if (c.Has("postfix")) {
            ASSERT_TRUE(postfix.has_value());
            EXPECT_EQ(ReadablePostfix(*postfix), c.First("postfix"));
        }
        if (c.Has("value")) {
            ScriptValue value;
            // The result is false if translation or evaluation fails, and a case expecting
            // "failed" accepts either failure.
            const bool ok = postfix && net.interpreter.Evaluate(*postfix, value);
            EXPECT_EQ(ok, !fails);
            if (ok && !fails)
                ExpectValue(c.First("value"), value);
        }
        return;
    }

    ASSERT_TRUE(c.Has("script")) << "a case needs [script] or [expression]";
    std::vector<std::string> errors;
    const auto preparation =
        net.interpreter.PrepareScript(c.Lines("script"), net.Tank().PreparedScript, errors);
    // A case without an [outcome] section must run to Done.
    const std::string outcome = c.Has("outcome") ? c.First("outcome") : "done";
    // A failed preparation ends the case without checking errors or prepared lines.
    if (outcome == "preparation failed") {
        EXPECT_EQ(preparation, TbbInterpreter::Preparation::Failed);
        return;
    }
    EXPECT_EQ(errors, c.Has("errors") ? c.Lines("errors") : std::vector<std::string>{});
    if (c.Has("prepared")) {
        std::vector<std::string> readable;
        for (const std::string& line : net.Tank().PreparedScript)
            readable.push_back(ReadableLine(line));
        EXPECT_EQ(readable, c.Lines("prepared"));
    }
    // A case that states nothing about running is not run at all.
    if (!c.Has("variables") && !c.Has("qd") && !c.Has("outcome"))
        return;

    TbbInterpreter::Outcome result = TbbInterpreter::Outcome::Done;
    // The runs stop at the first result other than Done, so an expected "failed" or "endless"
    // outcome comes from that run.
    for (int r = 0; r < runs && result == TbbInterpreter::Outcome::Done; ++r)
        result = net.RunOn(net.Tank());
    const std::map<std::string, TbbInterpreter::Outcome> outcomes = {
        {"done", TbbInterpreter::Outcome::Done},
        {"failed", TbbInterpreter::Outcome::Failed},
        {"endless", TbbInterpreter::Outcome::Endless}};
    ASSERT_TRUE(outcomes.count(outcome)) << outcome;
    EXPECT_EQ(result, outcomes.at(outcome));

    if (c.Has("variables")) {
        std::vector<std::string> actual;
        // Locals come first, then the net's variables, each in list order. Names are upper-cased
        // on both sides, so their case in the file does not matter.
        for (TbbVariables* list : {&net.interpreter.Locals, &net.Net().Variables})
            for (int i = 0; i < list->Count(); ++i)
                actual.push_back(UpperName(list->NameAt(i)) + " = " +
                                 ScriptText(list->ValueAt(i), GermanFormat()));
        std::vector<std::string> expected;
        for (const std::string& line : c.Lines("variables")) {
            // substr(eq) keeps " = text" as it is, so only the name part is normalised.
            const std::size_t eq = line.find(" = ");
            expected.push_back(UpperName(line.substr(0, eq)) + line.substr(eq));
        }
        EXPECT_EQ(actual, expected);
    }
    if (c.Has("qd")) {
        // The throttle flow uses a fixed 1e-9 tolerance, not the relative one used for values.
        EXPECT_NEAR(net.Tank().QDRun, std::stod(c.First("qd")), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenScript, ::testing::ValuesIn(LoadCases()), CaseName);

} // namespace
} // namespace quelmo
