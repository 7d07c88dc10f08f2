#pragma once

#include "script/script_value.h"

#include <cmath>
#include <string_view>

namespace quelmo {

// The operators and built-in functions of script expressions. Their order is the order of their
// code characters in postfix texts.
enum class ScriptOp : uint8_t {
    // two operands
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Less,
    Equal,
    Greater,
    GreaterEqual,
    LessEqual,
    NotEqual,
    And,
    Or,
    Mod,
    Min,
    Max,
    // one operand
    Not,
    Negate,
    Plus,
    Int,
    Frac,
    Round,
    Abs,
    Sign,
    Sqrt,
    Ln,
    Log,
    Exp,
    Fak,
    Grad,
    Sin,
    Cos,
    Tan,
    Cot,
    ArcSin,
    ArcCos,
    ArcTan,
    ArcCot,
    SinH,
    CosH,
    TanH,
    CotH,
    Str,
    Length,
    UpperCase,
    LowerCase,
    LTrim,
    RTrim,
    Trim,
    StrToDate,
    StrToTime,
    StrToDateTime,
    DayOfWeek,
    DayOfMonth,
    DayOfYear,
    HourOf,
    MinuteOf,
    MonthOf,
    YearOf,
    Show,
    // element functions: one operand, the element's name
    ElementQD,
    Zufluss,
    Abfluss,
    Inhalt,
    Volumen,
    Drossel,
    // an indexed variable: the name and the index
    Indexed,
    // SETARRAY(name, index, value): three operands
    SetArray,
    Count
};

// How an operator is written and placed in the translation to postfix.
struct ScriptOperator {
    ScriptOp op;
    std::string_view name; // the word or symbol of the source; empty for internal operators
    char code;             // its character in postfix texts
    int rank;              // translation rank: lower binds tighter
    int operands;
    bool prefix; // written before its operand: unary signs, NOT and the functions
};

const ScriptOperator& OperatorOf(ScriptOp op);
// The built-in function or word operator of that name (any case), or nullptr.
const ScriptOperator* OperatorByName(std::string_view name);
// The operator of a postfix code character, or nullptr.
const ScriptOperator* OperatorByCode(char code);

bool IsElementFunction(ScriptOp op);

// Applies a two-operand operator to left and right and leaves the result in left. False when an
// operand cannot be converted or the result is no finite number.
bool ApplyBinary(ScriptOp op, ScriptValue& left, const ScriptValue& right,
                 const FormatSettings& settings);
// The two-operand operators that need no conversion, on two plain numbers (integer or floating):
// what ApplyBinary gives for them, without its reading of texts. False when an operand is of
// another kind, the operator is another or the result no finite number; ApplyBinary then
// decides.
inline bool ApplyToNumbers(ScriptOp op, ScriptValue& left, const ScriptValue& right) {
    const bool integers = left.kind == ScriptKind::Integer && right.kind == ScriptKind::Integer;
    if (!integers && ((left.kind != ScriptKind::Integer && left.kind != ScriptKind::Float) ||
                      (right.kind != ScriptKind::Integer && right.kind != ScriptKind::Float)))
        return false;
    const double x = left.number;
    const double y = right.number;
    ScriptKind kind = integers ? ScriptKind::Integer : ScriptKind::Float;
    double r;
    switch (op) {
    case ScriptOp::Add:
    case ScriptOp::Or:
        r = x + y;
        break;
    case ScriptOp::Subtract:
        r = x - y;
        break;
    case ScriptOp::Multiply:
    case ScriptOp::And:
        r = x * y;
        break;
    case ScriptOp::Divide:
        if (y == 0.0) {
            left.SetNumber(ScriptKind::Integer, 0.0);
            return true;
        }
        r = x / y;
        kind = ScriptKind::Float;
        break;
    case ScriptOp::Less:
    case ScriptOp::Equal:
    case ScriptOp::Greater:
    case ScriptOp::GreaterEqual:
    case ScriptOp::LessEqual:
    case ScriptOp::NotEqual: {
        const bool truth = op == ScriptOp::Less           ? x < y
                           : op == ScriptOp::Equal        ? x == y
                           : op == ScriptOp::Greater      ? x > y
                           : op == ScriptOp::GreaterEqual ? x >= y
                           : op == ScriptOp::LessEqual    ? x <= y
                                                          : x != y;
        left.SetNumber(ScriptKind::Integer, truth ? 1.0 : 0.0);
        return true;
    }
    default:
        return false;
    }
    if (!std::isfinite(r))
        return false;
    left.SetNumber(kind, r);
    return true;
}

// Applies a one-operand operator or function (not SHOW nor the element functions) in place.
bool ApplyUnary(ScriptOp op, ScriptValue& value, const FormatSettings& settings);
// Whether a value equals 0 as a condition does; false in `ok` when it cannot be read as a number.
bool EqualsZero(const ScriptValue& value, const FormatSettings& settings, bool& ok);

} // namespace quelmo
