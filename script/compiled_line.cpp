/*
 * Turns one prepared script line into a CompiledLine once, so that running needs no parsing of
 * text. The first character picks a conditional jump, a jump or an evaluation; any other line is
 * an assignment whose target name selects a plain variable, a global variable, the throttle flow
 * or a throttle curve. Lines that are too short or that lack a target stay Invalid.
 */
#include "script/compiled_line.h"

#include "script/script_variables.h"
#include "script/tbb_parser.h"

namespace quelmo {

namespace {

// The target is held in bytes 1 and 2, low byte first: bytes 5 and 1 give 5 + 256 = 261. Callers
// check that the line has at least three bytes.
int JumpTarget(std::string_view line) {
    return int(static_cast<unsigned char>(line[1])) |
           (int(static_cast<unsigned char>(line[2])) << 8);
}

// Where a bracketed target that opens the line ends, or npos.
std::size_t BracketedTargetEnd(std::string_view line) {
    int depth = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Quoted text is skipped whole, so brackets inside quotes are not counted; an unclosed
        // quote ends the search with npos.
        if (line[i] == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos)
                return close;
            i = close;
        } else if (line[i] == '[') {
            ++depth;
        } else if (line[i] == ']' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

CompiledLine CompiledLine::Compile(std::string_view line, const FormatSettings& settings) {
    CompiledLine c;
    if (line.empty())
        return c;
    switch (line[0]) {
    case prepared_line::kConditionalJump:
        // A jump needs its kind byte and two target bytes; shorter lines stay Invalid.
        if (line.size() < 3)
            return c;
        c.kind = Kind::ConditionalJump;
        c.jumpTo = JumpTarget(line);
        c.expression = PostfixProgram::Compile(line.substr(3), settings);
        return c;
    case prepared_line::kJump:
        if (line.size() < 3)
            return c;
        c.kind = Kind::Jump;
        c.jumpTo = JumpTarget(line);
        return c;
    case prepared_line::kEvaluate:
        c.kind = Kind::Evaluate;
        c.expression = PostfixProgram::Compile(line.substr(1), settings);
        return c;
    default:
        break;
    }

    // An assignment: the target, one blank, the expression. A bracketed target is taken whole
    // and names the variable of its content, as reading it does.
    std::size_t from = line.find_first_not_of(' ');
    if (from == std::string_view::npos)
        return c;
    std::string_view name;
    std::size_t rest;
    if (line[from] == '[') {
        const std::size_t close = BracketedTargetEnd(line.substr(from));
        if (close == std::string_view::npos)
            return c;
        // close is relative to from, so with from 0 and close 5 the name is the four characters
        // "A[1]" between the outer brackets.
        name = line.substr(from + 1, close - 1);
        rest = from + close + 1;
    } else {
        rest = line.find(' ', from);
        // Without a blank, the whole remainder is the name, and the expression compiles from empty
        // text.
        name = line.substr(from, rest == std::string_view::npos ? rest : rest - from);
    }
    c.kind = Kind::Assign;
    c.expression =
        PostfixProgram::Compile(rest < line.size() ? line.substr(rest + 1) : "", settings);
    // Names are matched in upper case, so qd and dkz are recognised as well; a plain variable
    // keeps its spelling as written.
    const std::string upper = UpperName(name);
    if (upper == "QD") {
        c.target = Target::ThrottleFlow;
    } else if (!upper.empty() && upper[0] == '_') {
        c.variable.name = upper;
        c.variable.global = true;
    } else if (upper == "DKL" || upper == "DKI" || upper == "DKZ") {
        c.target = upper == "DKZ" ? Target::CurveOverInflow : Target::CurveOverStorage;
        // Only a constant text is read as a curve here; a computed curve is read at every run.
        if (const std::string* text = c.expression.SingleText()) {
            c.constantCurve = true;
            c.curve = ThrottleCurve::Read(*text);
        }
    } else {
        c.variable.name = std::string(name);
    }
    return c;
}

} // namespace quelmo
