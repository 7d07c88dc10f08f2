/*
 * Runs compiled TBB scripts for the elements of a drawing. Bind sets the run context, the drawing
 * root and the element order. PrepareScript turns source lines into prepared lines through the
 * parser. ScriptFor compiles them into cached CompiledLines shared by line text; Run steps through
 * them as a small jump machine, and Execute evaluates each postfix expression on a value stack. An
 * epoch counter, raised whenever names may need looking up anew, invalidates the variable and
 * element lookups cached inside the compiled lines.
 */
#include "script/interpreter.h"

#include "core/catchment.h"
#include "core/reciprocal.h"
#include "core/settlement_area.h"
#include "core/structure.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace quelmo {

namespace {

// More compiled lines than any drawing's scripts need; beyond it the cache starts afresh.
constexpr std::size_t kMaxCachedLines = 4096;

// Local wall-clock time with milliseconds; the seconds are capped at 59 so that a leap second
// still composes a valid time.
DateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return ComposeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, std::min(local.tm_sec, 59), ms);
}

// Only elements of a structure kind are cast; any other element, and null, give null, so callers
// skip non-structures.
const TBauwerk* AsStructure(const TElement* e) {
    return e && IsStructureKind(e->Kind()) ? static_cast<const TBauwerk*>(e) : nullptr;
}
TBauwerk* AsStructure(TElement* e) {
    return e && IsStructureKind(e->Kind()) ? static_cast<TBauwerk*>(e) : nullptr;
}

} // namespace

TbbInterpreter::TbbInterpreter(const FormatSettings& settings)
    : settings_(settings), parser_(*this), run_(&idle_) {
    // Outside a run there is no step: flows per second read 0.
    idle_.StepSeconds = 0;
    idle_.StepMinutes = 0.0;
    idle_.StepHours = 0.0;
    idle_.StepVolume = 0.0;
}

TbbInterpreter::~TbbInterpreter() = default;

void TbbInterpreter::Bind(const RunContext* run, TCadShape* root,
                          const std::vector<TElement*>& order) {
    // A null run falls back to the idle context, so run_ is never null.
    run_ = run ? run : &idle_;
    root_ = root;
    order_ = order;
    orderIndex_.clear();
    // StepsAfterRunElement compares these positions. A pointer listed twice keeps its first
    // position, because emplace does not overwrite.
    for (std::size_t i = 0; i < order.size(); ++i)
        orderIndex_.emplace(order[i], int(i));
    // Clearing the failure lets RunScript run scripts again after a failed step.
    failure_ = {};
    ++epoch_;
    globals_ = &GlobalVariables();
}

TbbVariables& TbbInterpreter::GlobalVariables() {
    // The globals come from the bound root's settlement area, else from the run element's
    // settlement area, else from the interpreter's own list.
    TElement* rootElement = root_ ? root_->Element() : nullptr;
    if (rootElement && rootElement->Kind() == ElementKind::SettlementArea)
        return static_cast<TNET*>(rootElement)->Variables;
    if (RunElement)
        if (TNET* net = SettlementAreaOf(*RunElement))
            return net->Variables;
    return ownGlobals_;
}

TbbInterpreter::Preparation TbbInterpreter::PrepareScript(const std::vector<std::string>& source,
                                                          std::vector<std::string>& prepared,
                                                          std::vector<std::string>& errors) {
    Locals.Clear();
    Labels.clear();
    ++epoch_;
    // Drops the cache entry keyed by this vector's address, because its lines are about to be
    // replaced.
    scripts_.erase(&prepared);
    const bool evaluated = parser_.Prepare(source, prepared, errors, Labels);
    // Failed means the parser could not evaluate the source; Invalid means it produced errors.
    if (!evaluated)
        return Preparation::Failed;
    return errors.empty() ? Preparation::Prepared : Preparation::Invalid;
}

TbbInterpreter::CompiledScript&
TbbInterpreter::ScriptFor(const std::vector<std::string>& prepared) {
    // The line cache is flushed as a whole once it holds more than kMaxCachedLines texts; the
    // scripts go with it, because their compiled pointers point into it.
    if (lines_.size() > kMaxCachedLines) {
        scripts_.clear();
        lines_.clear();
    }
    // Scripts are keyed by the address of their prepared vector, so each element's PreparedScript
    // has its own entry.
    auto [it, created] = scripts_.try_emplace(&prepared);
    CompiledScript& script = it->second;
    // The lines are compared with those compiled once per binding; in between, in the steps of a
    // run, nothing but the interpreter changes them.
    if (!created && script.checked == epoch_)
        return script;
    script.checked = epoch_;
    // Only changed text is recompiled; equal line texts in different scripts share one
    // CompiledLine, including its cached lookups.
    if (created || script.lines != prepared) {
        script.lines = prepared;
        script.compiled.clear();
        for (const std::string& line : prepared) {
            auto& compiled = lines_[line];
            if (!compiled)
                compiled = std::make_unique<CompiledLine>(CompiledLine::Compile(line, settings_));
            script.compiled.push_back(compiled.get());
        }
    }
    return script;
}

void TbbInterpreter::SetRunElement(TElement& element) {
    if (RunElement != &element) {
        RunElement = &element;
        // -2 marks the run element's position in the order as not yet looked up.
        runIndex_ = -2;
        if (!root_) {
            // Without a bound drawing the global variables follow the element's drawing.
            ++epoch_;
            globals_ = &GlobalVariables();
        }
    }
}

TbbInterpreter::Outcome TbbInterpreter::DoScript(TElement& element,
                                                 const std::vector<std::string>& prepared) {
    // Outside the steps the drawing may have changed since the last run: look names up anew.
    ++epoch_;
    SetRunElement(element);
    // With a bound root, SetRunElement leaves the globals alone, so they are taken again here.
    globals_ = &GlobalVariables();
    return Run(ScriptFor(prepared), element);
}

void TbbInterpreter::RunScript(TElement& element) {
    // After the first failure, further scripts are skipped until Bind clears failure_, which keeps
    // the first failing element and its outcome.
    if (failure_.element)
        return;
    const Outcome outcome = Run(ScriptFor(element.PreparedScript), element);
    if (outcome != Outcome::Done)
        failure_ = {&element, outcome};
}

TbbInterpreter::Outcome TbbInterpreter::Run(CompiledScript& script, TElement& element) {
    SetRunElement(element);
    const int count = int(script.compiled.size());
    int64_t executed = 0;
    int i = 0;
    while (i < count) {
        // kLineLimit counts executed lines, not distinct lines, so a script that jumps back
        // forever ends as Endless.
        if (++executed > kLineLimit)
            return Outcome::Endless;
        CompiledLine& line = *script.compiled[std::size_t(i)];
        switch (line.kind) {
        case CompiledLine::Kind::ConditionalJump: {
            const ScriptValue* value = Execute(line.expression);
            bool readable = false;
            // A failed expression leaves readable false and fails the run; a zero condition jumps
            // and a nonzero one falls through.
            const bool zero = value && EqualsZero(*value, settings_, readable);
            if (!readable)
                return Outcome::Failed;
            i = zero ? line.jumpTo : i + 1;
            break;
        }
        case CompiledLine::Kind::Jump:
            i = line.jumpTo;
            break;
        case CompiledLine::Kind::Evaluate:
            if (!Execute(line.expression))
                return Outcome::Failed;
            ++i;
            break;
        case CompiledLine::Kind::Assign: {
            const ScriptValue* value = Execute(line.expression);
            if (!value || !Assign(line, *value))
                return Outcome::Failed;
            ++i;
            break;
        }
        case CompiledLine::Kind::Invalid:
            return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

TbbVariable& TbbInterpreter::Resolve(VariableRef& ref) {
    TbbVariables& list = ref.global ? *globals_ : Locals;
    // The cached pointer is reused only while the epoch, the list (locals or the current globals)
    // and that list's generation are unchanged; otherwise Ensure looks the variable up or creates
    // it.
    if (ref.epoch != epoch_ || ref.list != &list || ref.generation != list.Generation()) {
        ref.variable = &list.Ensure(ref.name);
        ref.list = &list;
        ref.generation = list.Generation();
        ref.epoch = epoch_;
    }
    return *ref.variable;
}

bool TbbInterpreter::ReadSpecial(ScriptName name, ScriptValue& out) {
    switch (name) {
    case ScriptName::Time:
        out.SetNumber(ScriptKind::DateTime, run_->Time);
        return true;
    case ScriptName::StepMinutes:
        out.SetNumber(ScriptKind::Float, run_->StepMinutes);
        return true;
    case ScriptName::Now:
        out.SetNumber(ScriptKind::DateTime, Now());
        return true;
    case ScriptName::Pi:
        out.SetNumber(ScriptKind::Float, 3.1415926535897932385);
        return true;
    case ScriptName::G2:
        out.SetNumber(ScriptKind::Integer, 196200.0);
        return true;
    case ScriptName::Self:
        out.kind = ScriptKind::Text;
        out.text = RunElement ? RunElement->Name() : std::string();
        return true;
    case ScriptName::BalanceStart:
        out.SetNumber(ScriptKind::DateTime, run_->BalanceStart);
        return true;
    case ScriptName::BalanceEnd:
        out.SetNumber(ScriptKind::DateTime, run_->BalanceEnd);
        return true;
    // Local and Global are not special values; false leaves out unchanged.
    case ScriptName::Local:
    case ScriptName::Global:
        break;
    }
    return false;
}

const ScriptValue* TbbInterpreter::Execute(PostfixProgram& program) {
    // failsAlways is decided at compile time, and such programs fail without touching the stack.
    if (program.failsAlways)
        return nullptr;
    // stack_ is shared by every execution, so a returned pointer is valid only until the next
    // Execute.
    int sp = 0;
    for (PostfixProgram::Operation& o : program.operations) {
        switch (o.step) {
        case PostfixProgram::Step::Number:
            stack_[sp++].SetNumber(ScriptKind::Float, o.number);
            break;
        case PostfixProgram::Step::Constant:
            stack_[sp++].Assign(program.constants[o.index]);
            break;
        case PostfixProgram::Step::Variable:
            // The value is copied onto the stack, so operators work on the copy and never change
            // the variable itself.
            stack_[sp++].Assign(Resolve(program.variables[o.index]).Value);
            break;
        case PostfixProgram::Step::Special:
            ReadSpecial(o.name, stack_[sp++]);
            break;
        case PostfixProgram::Step::ElementSelf:
            ElementValue(o.op, RunElement, stack_[sp++]);
            break;
        case PostfixProgram::Step::ElementNamed: {
            ElementRef& ref = program.elements[o.index];
            // Named elements are looked up once per epoch and cached in the program; a missing
            // element caches null and reads as the text NULL.
            if (ref.epoch != epoch_) {
                ref.element = FindElement(ref.name);
                ref.epoch = epoch_;
            }
            ElementValue(o.op, ref.element, stack_[sp++]);
            break;
        }
        case PostfixProgram::Step::Operator: {
            // Two-operand operators reduce the two top entries into the lower one, first through
            // the number path, then through the general rule: for 2 3 + the stack [2, 3] becomes
            // [5] and sp drops from 2 to 1.
            if (o.operands == 2 && o.op != ScriptOp::Indexed) {
                ScriptValue& left = stack_[sp - 2];
                if (!ApplyToNumbers(o.op, left, stack_[sp - 1]) &&
                    !ApplyBinary(o.op, left, stack_[sp - 1], settings_))
                    return nullptr;
                --sp;
                break;
            }
            ScriptValue& top = stack_[sp - 1];
            // Show passes the text on and leaves the value on the stack, so it can sit inside a
            // larger expression.
            if (o.op == ScriptOp::Show) {
                if (OnShow)
                    OnShow(ScriptText(top, settings_));
            } else if (IsElementFunction(o.op)) {
                const std::string name = ScriptText(top, settings_);
                const TElement* e =
                    CompareNames(name, "SELF") == 0 ? RunElement : FindElement(name);
                ElementValue(o.op, e, top);
            } else if (o.op == ScriptOp::Indexed) {
                ScriptValue& name = stack_[sp - 2];
                // Array entries are ordinary variables named name[index]: name A with index X
                // reads the variable "A[X]".
                const ScriptValue value = GetVariable(ScriptText(name, settings_) + "[" +
                                                      ScriptText(top, settings_) + "]");
                name.Assign(value);
                --sp;
            } else if (o.op == ScriptOp::SetArray) {
                // SetArray consumes the name, the index and the value, and leaves the value where
                // the name was, so the assignment yields its value.
                const std::string name = ScriptText(stack_[sp - 3], settings_) + "[" +
                                         ScriptText(stack_[sp - 2], settings_) + "]";
                if (!SetVariable(name, top))
                    return nullptr;
                stack_[sp - 3].Assign(top);
                sp -= 2;
            } else if (!ApplyUnary(o.op, top, settings_)) {
                return nullptr;
            }
            break;
        }
        }
    }
    // An empty program gives the shared empty value rather than stack_[0], which still holds
    // whatever an earlier execution left there.
    return program.empty ? &empty_ : &stack_[0];
}

bool TbbInterpreter::Evaluate(std::string_view postfix, ScriptValue& result) {
    // The program is compiled afresh on every call and not cached, so its variable and element
    // lookups start without cached results.
    PostfixProgram program = PostfixProgram::Compile(postfix, settings_);
    const ScriptValue* value = Execute(program);
    if (!value)
        return false;
    result = *value;
    return true;
}

bool TbbInterpreter::Assign(CompiledLine& line, const ScriptValue& value) {
    switch (line.target) {
    case CompiledLine::Target::Variable:
        Resolve(line.variable).Value.Assign(value);
        return true;
    case CompiledLine::Target::ThrottleFlow:
        // For an element that is not a structure, the assignment is accepted and has no effect.
        if (auto* s = AsStructure(RunElement)) {
            double q;
            if (!ScriptNumber(value, settings_, q))
                return false;
            s->QDRun = q;
        }
        return true;
    case CompiledLine::Target::CurveOverStorage:
    case CompiledLine::Target::CurveOverInflow:
        return ThrottleCurveAssignment(&line, line.target == CompiledLine::Target::CurveOverInflow,
                                       value);
    }
    return true;
}

bool TbbInterpreter::ThrottleCurveAssignment(CompiledLine* line, bool overInflow,
                                             const ScriptValue& value) {
    auto* s = AsStructure(RunElement);
    if (!s)
        return true;
    // DKZ reads the curve over the inflow per second, the step's volume times 1000 over the step's
    // seconds; DKL and DKI read it over the current storage. Example: a volume of 6 over a
    // 60-second step gives x = 100.
    const double x = overInflow
                         ? s->State.Current.Q * 1000.0 * Reciprocal(double(run_->StepSeconds))
                         : s->Storage.Current.Q;
    double y;
    // Without a compiled line, as from SetVariable, the curve text is read on every call.
    const bool found = line && line->constantCurve
                           ? line->curve.At(x, y)
                           : ThrottleCurve::Read(ScriptText(value, settings_)).At(x, y);
    // An unreadable curve leaves the throttle as it is.
    if (found)
        s->QDRun = y;
    return true;
}

ScriptValue TbbInterpreter::GetVariable(std::string_view name) {
    const std::string upper = UpperName(name);
    const ScriptName kind = ClassifyName(upper);
    if (kind == ScriptName::Local)
        return Locals.GetValue(upper);
    if (kind == ScriptName::Global)
        return GlobalVariables().GetValue(upper);
    // Any other name reads its special value; a name with no special value leaves the default
    // value.
    ScriptValue value;
    ReadSpecial(kind, value);
    return value;
}

bool TbbInterpreter::SetVariable(std::string_view name, const ScriptValue& value) {
    const std::string upper = UpperName(name);
    // Mirrors Assign for names built at run time, such as array entries, for which no CompiledLine
    // exists.
    if (upper == "QD") {
        if (auto* s = AsStructure(RunElement)) {
            double q;
            if (!ScriptNumber(value, settings_, q))
                return false;
            s->QDRun = q;
        }
        return true;
    }
    if (!upper.empty() && upper[0] == '_') {
        GlobalVariables().SetValue(upper, value);
        return true;
    }
    if (upper == "DKL" || upper == "DKI" || upper == "DKZ")
        return ThrottleCurveAssignment(nullptr, upper == "DKZ", value);
    Locals.SetValue(name, value);
    return true;
}

TElement* TbbInterpreter::FindElement(std::string_view name) {
    // Names are found through the model of the bound root or of the run element's shape; only
    // without a model is the bound order searched by exact name.
    const TCadShape* anchor = root_ ? root_ : (RunElement ? RunElement->Shape() : nullptr);
    if (anchor && anchor->Model) {
        const TCadShape* shape = anchor->Model->Find(name);
        return shape ? shape->Element() : nullptr;
    }
    for (TElement* e : order_)
        if (e->Name() == name)
            return e;
    return nullptr;
}

bool TbbInterpreter::StepsAfterRunElement(const TElement* e) {
    // The run element itself never counts as later.
    if (e == RunElement)
        return false;
    if (runIndex_ == -2) {
        const auto it = orderIndex_.find(RunElement);
        runIndex_ = it == orderIndex_.end() ? -1 : it->second;
    }
    // A run element missing from the order (-1) makes no element count as later.
    if (runIndex_ < 0)
        return false;
    const auto it = orderIndex_.find(e);
    // Elements later in the order have not yet run in this step; elements missing from the order
    // count as not later.
    return it != orderIndex_.end() && it->second > runIndex_;
}

void TbbInterpreter::ElementValue(ScriptOp op, const TElement* e, ScriptValue& out) {
    if (!e) {
        out.kind = ScriptKind::Text;
        out.text = "NULL";
        return;
    }
    // Flows per second of the step's volumes; 0 without a step.
    const double perSecond = 1000.0 * Reciprocal(double(run_->StepSeconds));
    const TBauwerk* s = AsStructure(e);
    auto inflow = [&](bool catchmentRule) {
        if (StepsAfterRunElement(e))
            return e->State.Carry * perSecond; // still the previous step's
        // A catchment's inflow leaves out its own production: Current.Q minus
        // Production.Current.Q.
        if (catchmentRule && IsCatchmentKind(e->Kind()))
            return (e->State.Current.Q - static_cast<const TKEZ*>(e)->Production.Current.Q) *
                   perSecond;
        return e->State.Current.Q * perSecond;
    };
    switch (op) {
    case ScriptOp::Volumen:
        // Without a structure, volume, content and throttle read as the integer 0.
        out.SetNumber(ScriptKind::Integer, s ? double(s->V) : 0.0);
        return;
    case ScriptOp::Inhalt:
        out.SetNumber(s ? ScriptKind::Float : ScriptKind::Integer, s ? s->Storage.Current.Q : 0.0);
        return;
    case ScriptOp::Drossel:
        out.SetNumber(s ? ScriptKind::Float : ScriptKind::Integer, s ? s->QD : 0.0);
        return;
    case ScriptOp::ElementQD:
        out.SetNumber(s ? ScriptKind::Float : ScriptKind::Integer, s ? s->QDRun : 0.0);
        return;
    case ScriptOp::Zufluss:
        out.SetNumber(ScriptKind::Float, inflow(true));
        return;
    case ScriptOp::Abfluss:
        // A structure's outflow is its throttle's flow, a catchment's is its state's flow
        // including its production, and any other element passes its inflow on.
        if (s)
            out.SetNumber(ScriptKind::Float, s->Throttle.Current.Q * perSecond);
        else if (IsCatchmentKind(e->Kind()))
            out.SetNumber(ScriptKind::Float, StepsAfterRunElement(e)
                                                 ? e->State.Carry * perSecond
                                                 : e->State.Current.Q * perSecond);
        else
            out.SetNumber(ScriptKind::Float, inflow(false));
        return;
    default:
        // Operators that are not element functions give empty text.
        out.kind = ScriptKind::Text;
        out.text.clear();
        return;
    }
}

std::string TbbInterpreter::ElementFunction(std::string_view function, std::string_view argument,
                                            std::string_view, std::string_view) {
    // An unknown element gives NULL before the function name is checked; an unknown function, or
    // one that is not an element function, gives empty text. The last two arguments are not used.
    const TElement* e = CompareNames(argument, "SELF") == 0 ? RunElement : FindElement(argument);
    if (!e)
        return "NULL";
    const ScriptOperator* op = OperatorByName(function);
    if (!op || !IsElementFunction(op->op))
        return {};
    ScriptValue value;
    ElementValue(op->op, e, value);
    return ScriptText(value, settings_);
}

} // namespace quelmo
