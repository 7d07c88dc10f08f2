#pragma once

#include "core/locale_format.h"
#include "core/run_context.h"
#include "script/compiled_line.h"
#include "script/script_variables.h"
#include "script/tbb_parser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelmo {

class TCadShape;
class TElement;

// The management-script interpreter of one drawing: prepares scripts, runs prepared scripts on
// elements, and answers what the scripts read and set of the network (the run's time and step,
// the throttle flows of structures, the settlement area's global variables, the flows and
// volumes of elements by name). All scripts it runs share its local variables.
//
// Prepared lines stay plain strings; each is compiled once, on first run, and kept under its
// text, so a step runs no parser.
class TbbInterpreter : public ScriptHost {
public:
    enum class Preparation {
        Prepared,
        Invalid, // syntax errors, listed in the error list
        Failed,  // a function evaluated while preparing failed
    };
    enum class Outcome {
        Done,
        Failed,  // an evaluation failed: a conversion, a missing operand, a failing function
        Endless, // more than kLineLimit lines in one run
    };
    // The most lines one run of a script executes; a script that needs more is taken to loop
    // forever.
    static constexpr int64_t kLineLimit = 1000000;

    explicit TbbInterpreter(const FormatSettings& settings = GermanFormat());
    ~TbbInterpreter() override;
    TbbInterpreter(const TbbInterpreter&) = delete;
    TbbInterpreter& operator=(const TbbInterpreter&) = delete;

    TbbParser& Parser() { return parser_; }
    const FormatSettings& Settings() const { return settings_; }

    TbbVariables Locals;
    std::vector<ScriptLabel> Labels; // of the last preparation
    TElement* RunElement = nullptr;  // the element of the most recent run; not owned
    // Shows the text of SHOW; without it SHOW only passes its value on.
    std::function<void(const std::string&)> OnShow;

    // What scripts read from now on: the run (null outside a run: no time, a step of 0 s), the
    // root shape of the drawing whose elements they name, and the elements in processing order.
    // Forgets a failure of the last run.
    void Bind(const RunContext* run, TCadShape* root, const std::vector<TElement*>& order);

    // Clears the local variables and the labels and prepares source into prepared lines.
    Preparation PrepareScript(const std::vector<std::string>& source,
                              std::vector<std::string>& prepared, std::vector<std::string>& errors);
    // Runs prepared lines on the element.
    Outcome DoScript(TElement& element, const std::vector<std::string>& prepared);

    // Runs the element's prepared script in a step. Its lines are compared with the compiled
    // ones once after each Bind, PrepareScript or DoScript, not in every step. The first failure
    // is kept, and no script runs after it until the next Bind.
    void RunScript(TElement& element) override;
    struct Failure {
        TElement* element = nullptr;
        Outcome outcome = Outcome::Done;
    };
    const Failure& RunFailure() const { return failure_; }

    // The bindings. Names are compared without regard to case.
    ScriptValue GetVariable(std::string_view name);
    // False when the value of a throttle flow cannot be read as a number.
    bool SetVariable(std::string_view name, const ScriptValue& value);
    // The text of an element function of the element named by argument ("SELF": the running
    // element): "NULL" when no element has that name, empty for a function that is none. The
    // further arguments are not used.
    std::string ElementFunction(std::string_view function, std::string_view argument,
                                std::string_view argument2 = {}, std::string_view argument3 = {});

    std::optional<std::string> Translate(std::string_view infix) {
        return parser_.Translate(infix);
    }
    bool Evaluate(std::string_view postfix, ScriptValue& result);

    // The global ("_") variables: the settlement area's at the root of the bound drawing, or of
    // the running element's drawing.
    TbbVariables& GlobalVariables();

private:
    struct CompiledScript {
        std::vector<std::string> lines;
        std::vector<CompiledLine*> compiled;
        uint64_t checked = 0; // the epoch in which lines were last compared with the prepared
    };

    CompiledScript& ScriptFor(const std::vector<std::string>& prepared);
    void SetRunElement(TElement& element);
    Outcome Run(CompiledScript& script, TElement& element);
    // The result of the program, or nullptr when it failed; valid until the next run.
    const ScriptValue* Execute(PostfixProgram& program);
    bool Assign(CompiledLine& line, const ScriptValue& value);
    TbbVariable& Resolve(VariableRef& ref);
    bool ReadSpecial(ScriptName name, ScriptValue& out);
    TElement* FindElement(std::string_view name);
    // The element function op of e (null: no such element) as a value.
    void ElementValue(ScriptOp op, const TElement* e, ScriptValue& out);
    // Whether e steps after the running element.
    bool StepsAfterRunElement(const TElement* e);
    bool ThrottleCurveAssignment(CompiledLine* line, bool overInflow, const ScriptValue& value);

    const FormatSettings& settings_;
    TbbParser parser_;
    RunContext idle_;
    const RunContext* run_;
    TCadShape* root_ = nullptr;
    std::vector<TElement*> order_;
    std::unordered_map<const TElement*, int> orderIndex_;
    int runIndex_ = -2;       // the running element's place in the order; -2: not looked up yet
    TbbVariables ownGlobals_; // for elements outside any drawing
    TbbVariables* globals_ = &ownGlobals_;
    uint64_t epoch_ = 1; // renewed whenever what names refer to may have changed
    Failure failure_;
    std::unordered_map<std::string, std::unique_ptr<CompiledLine>> lines_;
    std::unordered_map<const std::vector<std::string>*, CompiledScript> scripts_;
    ScriptValue stack_[PostfixProgram::kStackSize];
    ScriptValue empty_;
};

} // namespace quelmo
