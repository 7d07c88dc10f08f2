#pragma once

#include "script/postfix_program.h"
#include "script/throttle_curve.h"

#include <string_view>

namespace quelmo {

// A prepared line compiled once for running: its kind, jump target, expression and the target
// of an assignment.
struct CompiledLine {
    enum class Kind : uint8_t { ConditionalJump, Jump, Evaluate, Assign, Invalid };
    // What an assignment sets.
    enum class Target : uint8_t {
        Variable,
        ThrottleFlow,     // QD
        CurveOverStorage, // DKL, DKI
        CurveOverInflow,  // DKZ
    };

    static CompiledLine Compile(std::string_view line, const FormatSettings& settings);

    Kind kind = Kind::Invalid;
    int jumpTo = 0;
    PostfixProgram expression;
    Target target = Target::Variable;
    VariableRef variable;
    // A curve assigned as a constant text is read once here instead of at every run.
    bool constantCurve = false;
    ThrottleCurve curve;
};

} // namespace quelmo
