/*
 * Defines the script's operators and functions and evaluates them on ScriptValues. One table,
 * indexed by ScriptOp, gives each operator its written name, its one-byte code in postfix text,
 * its rank in translation and its operand count; OperatorOf, OperatorByName and OperatorByCode
 * look entries up by op, by name and by code. ApplyBinary and ApplyUnary change the first operand
 * in place and return false when an operand cannot be converted, a result is not finite or the
 * operator does not apply there. Texts, numbers and dates are converted through the format
 * settings.
 */
#include "script/script_operators.h"

#include "core/date_format.h"
#include "script/script_variables.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace quelmo {

namespace {

// Operators without a one-character sign get code 0x80 plus their place in the table, so their
// codes never collide with the ASCII signs + - * / ^ < = >.
constexpr char Code(int index) {
    return char(0x80 + index);
}

// Ranks of the translation.
constexpr int kFunction = 0;
constexpr int kProduct = 1;
constexpr int kSum = 2;
constexpr int kComparison = 3;

// AND, OR, MOD and NOT share the rank of * and /; unary minus and plus take the rank of sums.
// Entries with an empty name (Negate, Plus, Indexed) cannot be written by name and exist only as
// codes.
constexpr std::array<ScriptOperator, std::size_t(ScriptOp::Count)> kOperators = {{
    {ScriptOp::Add, "+", '+', kSum, 2, false},
    {ScriptOp::Subtract, "-", '-', kSum, 2, false},
    {ScriptOp::Multiply, "*", '*', kProduct, 2, false},
    {ScriptOp::Divide, "/", '/', kProduct, 2, false},
    {ScriptOp::Power, "^", '^', kProduct, 2, false},
    {ScriptOp::Less, "<", '<', kComparison, 2, false},
    {ScriptOp::Equal, "=", '=', kComparison, 2, false},
    {ScriptOp::Greater, ">", '>', kComparison, 2, false},
    {ScriptOp::GreaterEqual, ">=", Code(8), kComparison, 2, false},
    {ScriptOp::LessEqual, "<=", Code(9), kComparison, 2, false},
    {ScriptOp::NotEqual, "<>", Code(10), kComparison, 2, false},
    {ScriptOp::And, "AND", Code(11), kProduct, 2, false},
    {ScriptOp::Or, "OR", Code(12), kProduct, 2, false},
    {ScriptOp::Mod, "MOD", Code(13), kProduct, 2, false},
    {ScriptOp::Min, "MIN", Code(14), kFunction, 2, true},
    {ScriptOp::Max, "MAX", Code(15), kFunction, 2, true},
    {ScriptOp::Not, "NOT", Code(16), kProduct, 1, true},
    {ScriptOp::Negate, "", Code(17), kSum, 1, true},
    {ScriptOp::Plus, "", Code(18), kSum, 1, true},
    {ScriptOp::Int, "INT", Code(19), kFunction, 1, true},
    {ScriptOp::Frac, "FRAC", Code(20), kFunction, 1, true},
    {ScriptOp::Round, "ROUND", Code(21), kFunction, 1, true},
    {ScriptOp::Abs, "ABS", Code(22), kFunction, 1, true},
    {ScriptOp::Sign, "SIGN", Code(23), kFunction, 1, true},
    {ScriptOp::Sqrt, "SQRT", Code(24), kFunction, 1, true},
    {ScriptOp::Ln, "LN", Code(25), kFunction, 1, true},
    {ScriptOp::Log, "LOG", Code(26), kFunction, 1, true},
    {ScriptOp::Exp, "EXP", Code(27), kFunction, 1, true},
    {ScriptOp::Fak, "FAK", Code(28), kFunction, 1, true},
    {ScriptOp::Grad, "GRAD", Code(29), kFunction, 1, true},
    {ScriptOp::Sin, "SIN", Code(30), kFunction, 1, true},
    {ScriptOp::Cos, "COS", Code(31), kFunction, 1, true},
    {ScriptOp::Tan, "TAN", Code(32), kFunction, 1, true},
    {ScriptOp::Cot, "COT", Code(33), kFunction, 1, true},
    {ScriptOp::ArcSin, "ASIN", Code(34), kFunction, 1, true},
    {ScriptOp::ArcCos, "ACOS", Code(35), kFunction, 1, true},
    {ScriptOp::ArcTan, "ATAN", Code(36), kFunction, 1, true},
    {ScriptOp::ArcCot, "ACOT", Code(37), kFunction, 1, true},
    {ScriptOp::SinH, "SINH", Code(38), kFunction, 1, true},
    {ScriptOp::CosH, "COSH", Code(39), kFunction, 1, true},
    {ScriptOp::TanH, "TANH", Code(40), kFunction, 1, true},
    {ScriptOp::CotH, "COTH", Code(41), kFunction, 1, true},
    {ScriptOp::Str, "STR", Code(42), kFunction, 1, true},
    {ScriptOp::Length, "LENGTH", Code(43), kFunction, 1, true},
    {ScriptOp::UpperCase, "UPPERCASE", Code(44), kFunction, 1, true},
    {ScriptOp::LowerCase, "LOWERCASE", Code(45), kFunction, 1, true},
    {ScriptOp::LTrim, "LTRIM", Code(46), kFunction, 1, true},
    {ScriptOp::RTrim, "RTRIM", Code(47), kFunction, 1, true},
    {ScriptOp::Trim, "TRIM", Code(48), kFunction, 1, true},
    {ScriptOp::StrToDate, "STRTODATE", Code(49), kFunction, 1, true},
    {ScriptOp::StrToTime, "STRTOTIME", Code(50), kFunction, 1, true},
    {ScriptOp::StrToDateTime, "STRTODATETIME", Code(51), kFunction, 1, true},
    {ScriptOp::DayOfWeek, "DAYOFWEEK", Code(52), kFunction, 1, true},
    {ScriptOp::DayOfMonth, "DAYOFMONTH", Code(53), kFunction, 1, true},
    {ScriptOp::DayOfYear, "DAYOFYEAR", Code(54), kFunction, 1, true},
    {ScriptOp::HourOf, "HOUROF", Code(55), kFunction, 1, true},
    {ScriptOp::MinuteOf, "MINUTEOF", Code(56), kFunction, 1, true},
    {ScriptOp::MonthOf, "MONTHOF", Code(57), kFunction, 1, true},
    {ScriptOp::YearOf, "YEAROF", Code(58), kFunction, 1, true},
    {ScriptOp::Show, "SHOW", Code(59), kFunction, 1, true},
    {ScriptOp::ElementQD, "QD", Code(60), kFunction, 1, true},
    {ScriptOp::Zufluss, "ZUFLUSS", Code(61), kFunction, 1, true},
    {ScriptOp::Abfluss, "ABFLUSS", Code(62), kFunction, 1, true},
    {ScriptOp::Inhalt, "INHALT", Code(63), kFunction, 1, true},
    {ScriptOp::Volumen, "VOLUMEN", Code(64), kFunction, 1, true},
    {ScriptOp::Drossel, "DROSSEL", Code(65), kFunction, 1, true},
    {ScriptOp::Indexed, "", Code(66), kFunction, 2, true},
    {ScriptOp::SetArray, "SETARRAY", Code(67), kFunction, 3, true},
}};

// OperatorOf indexes the table by the enum value, so each entry must sit at the place of its op;
// the static_assert stops the build when one is moved.
constexpr bool TableInOrder() {
    for (std::size_t i = 0; i < kOperators.size(); ++i)
        if (std::size_t(kOperators[i].op) != i)
            return false;
    return true;
}
static_assert(TableInOrder());

// A NaN or infinite result fails and leaves v untouched, so SQRT of -1, LN of 0 or COT of 0 fail
// instead of passing NaN or infinity on.
bool Finite(ScriptValue& v, ScriptKind kind, double x) {
    if (!std::isfinite(x))
        return false;
    v.SetNumber(kind, x);
    return true;
}

bool BothNumbers(const ScriptValue& a, const ScriptValue& b, const FormatSettings& s, double& x,
                 double& y) {
    return ScriptNumber(a, s, x) && ScriptNumber(b, s, y);
}

// An empty value counts as integer, so adding an empty value to Integer 2 keeps the kind Integer.
bool IsInteger(const ScriptValue& v) {
    return v.kind == ScriptKind::Integer || v.kind == ScriptKind::Empty;
}

// Negative, 0 or positive: two texts as texts, everything else as numbers.
bool Compare(const ScriptValue& a, const ScriptValue& b, const FormatSettings& s, int& order) {
    if (a.IsText() && b.IsText()) {
        const int c = a.text.compare(b.text);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return true;
    }
    double x, y;
    if (!BothNumbers(a, b, s, x, y))
        return false;
    order = x < y ? -1 : (x > y ? 1 : 0);
    return true;
}

bool Sum(ScriptValue& a, const ScriptValue& b, const FormatSettings& s, bool subtract) {
    // Only + of two texts joins them; any other mix, and - of two texts, goes through numbers.
    if (!subtract && a.IsText() && b.IsText()) {
        a.text += b.text;
        return true;
    }
    double x, y;
    if (!BothNumbers(a, b, s, x, y))
        return false;
    const bool dateA = a.kind == ScriptKind::DateTime;
    const bool dateB = b.kind == ScriptKind::DateTime;
    // A date minus a date is a Float span, a date plus or minus a number stays a DateTime, two
    // integers give an Integer, and anything else gives a Float.
    ScriptKind kind = ScriptKind::Float;
    if (dateA || dateB)
        kind = subtract && dateA && dateB ? ScriptKind::Float : ScriptKind::DateTime;
    else if (IsInteger(a) && IsInteger(b))
        kind = ScriptKind::Integer;
    return Finite(a, kind, subtract ? x - y : x + y);
}

bool Product(ScriptValue& a, const ScriptValue& b, const FormatSettings& s) {
    double x, y;
    if (!BothNumbers(a, b, s, x, y))
        return false;
    const ScriptKind kind = IsInteger(a) && IsInteger(b) ? ScriptKind::Integer : ScriptKind::Float;
    return Finite(a, kind, x * y);
}

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so "Süd", four bytes, has length
// 3.
std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Strips every byte up to and including space, so tabs, line breaks and other control characters
// go too; bytes from 0x80 up stay.
std::string_view TrimmedView(std::string_view t, bool left, bool right) {
    std::size_t a = 0, b = t.size();
    if (left)
        while (a < b && static_cast<unsigned char>(t[a]) <= ' ')
            ++a;
    if (right)
        while (b > a && static_cast<unsigned char>(t[b - 1]) <= ' ')
            --b;
    return t.substr(a, b - a);
}

// Replaces the value by its text after `change`.
template <class F> bool WithText(ScriptValue& v, const FormatSettings& s, F&& change) {
    // Always succeeds, and the value becomes a Text even when it was a number.
    std::string t = ScriptText(v, s);
    change(t);
    v = ScriptValue::Text(std::move(t));
    return true;
}

bool DatePart(ScriptOp op, ScriptValue& v, const FormatSettings& s) {
    DateTime t;
    // Both bounds are exclusive, and a date that decodes to an invalid day fails as well, so parts
    // come only from dates inside the supported span.
    if (!ScriptDateTime(v, s, t) || !(t > kFirstDateTime && t < kLastDateTime))
        return false;
    const DateTimeParts p = DecodeDateTime(t);
    if (!IsValidDate(p.year, p.month, p.day))
        return false;
    // day is the serial number of the date alone; DayOfYear for 1 February is that day minus the
    // one of 1 January, 31, plus 1, giving 32.
    const int64_t day = EncodeDate(p.year, p.month, p.day);
    double part = 0.0;
    switch (op) {
    case ScriptOp::DayOfWeek: {
        // Day 0 (30 Dec 1899) was a Saturday; Monday is 1.
        const int64_t d = ((day + 5) % 7 + 7) % 7;
        // The double modulo keeps days before day 0 in 0..6: day 0 gives 5, so 6 for Saturday; day
        // 2 gives 0, so 1 for Monday; day -1 gives 4, so 5.
        part = double(d + 1);
        break;
    }
    case ScriptOp::DayOfMonth:
        part = p.day;
        break;
    case ScriptOp::DayOfYear:
        part = double(day - EncodeDate(p.year, 1, 1) + 1);
        break;
    case ScriptOp::HourOf:
        part = p.hour;
        break;
    case ScriptOp::MinuteOf:
        part = p.minute;
        break;
    case ScriptOp::MonthOf:
        part = p.month;
        break;
    // DatePart is called only for the seven date-part ops, so this case is YearOf.
    default:
        part = p.year;
        break;
    }
    v.SetNumber(ScriptKind::Integer, part);
    return true;
}

template <class Parse> bool ReadDate(ScriptValue& v, const FormatSettings& s, Parse&& parse) {
    // The value is taken as text and parsed with the format settings; a parse failure fails the
    // operation and leaves v as it was.
    const auto t = parse(ScriptText(v, s), s);
    if (!t)
        return false;
    v.SetNumber(ScriptKind::DateTime, *t);
    return true;
}

} // namespace

// No bounds check: op must be below ScriptOp::Count.
const ScriptOperator& OperatorOf(ScriptOp op) {
    return kOperators[std::size_t(op)];
}

const ScriptOperator* OperatorByName(std::string_view name) {
    if (name.empty())
        return nullptr;
    // Only entries whose name begins with a letter match, so signs such as ">=" and unnamed
    // entries are never found by name; names are matched with CompareNames.
    for (const ScriptOperator& o : kOperators)
        if (!o.name.empty() && CompareNames(o.name, name) == 0 &&
            (o.name[0] >= 'A' && o.name[0] <= 'Z'))
            return &o;
    return nullptr;
}

const ScriptOperator* OperatorByCode(char code) {
    // Linear scan; the first entry with the code wins, and a byte no entry uses gives nullptr.
    for (const ScriptOperator& o : kOperators)
        if (o.code == code)
            return &o;
    return nullptr;
}

bool IsElementFunction(ScriptOp op) {
    // Relies on the six element functions, from QD to DROSSEL, standing together in the enum; an
    // op inserted between them would become an element function.
    return op >= ScriptOp::ElementQD && op <= ScriptOp::Drossel;
}

bool EqualsZero(const ScriptValue& value, const FormatSettings& settings, bool& ok) {
    // Integer and Float values are tested directly; any other kind is converted, and ok is false,
    // with a false result, when it cannot be read as a number.
    if (value.kind == ScriptKind::Integer || value.kind == ScriptKind::Float) {
        ok = true;
        return value.number == 0.0;
    }
    double x;
    ok = ScriptNumber(value, settings, x);
    return ok && x == 0.0;
}

bool ApplyBinary(ScriptOp op, ScriptValue& a, const ScriptValue& b, const FormatSettings& s) {
    // ApplyToNumbers is tried first; when it returns true its result stands and the conversions
    // below are skipped.
    if (ApplyToNumbers(op, a, b))
        return true;
    double x, y;
    int order;
    switch (op) {
    // OR is computed as a sum and AND as a product, so two texts joined by OR are concatenated
    // like +.
    case ScriptOp::Add:
    case ScriptOp::Or:
        return Sum(a, b, s, false);
    case ScriptOp::Subtract:
        return Sum(a, b, s, true);
    case ScriptOp::Multiply:
    case ScriptOp::And:
        return Product(a, b, s);
    case ScriptOp::Divide:
        if (!BothNumbers(a, b, s, x, y))
            return false;
        // Division by zero does not fail: it gives Integer 0.
        if (y == 0.0) {
            a.SetNumber(ScriptKind::Integer, 0.0);
            return true;
        }
        return Finite(a, ScriptKind::Float, x / y);
    case ScriptOp::Power:
        // Powers whose result is NaN or infinite fail, such as (-8)^0.5.
        return BothNumbers(a, b, s, x, y) && Finite(a, ScriptKind::Float, std::pow(x, y));
    case ScriptOp::Mod: {
        // Both operands must lie within int64_t range, then are rounded to integers; a divisor
        // that rounds to 0 fails. The remainder keeps the dividend's sign, so -7 MOD 3 is -1; a
        // divisor of -1 gives 0 directly, without computing the smallest int64_t % -1, which
        // overflows.
        if (!BothNumbers(a, b, s, x, y) || std::fabs(x) > 9.0e18 || std::fabs(y) > 9.0e18)
            return false;
        const int64_t n = RoundHalfEven(x);
        const int64_t d = RoundHalfEven(y);
        if (d == 0)
            return false;
        a.SetNumber(ScriptKind::Integer, double(d == -1 ? 0 : n % d));
        return true;
    }
    case ScriptOp::Min:
    case ScriptOp::Max:
        // MIN and MAX compare like the comparisons, keep a on a tie, and return a text when both
        // operands are texts.
        if (!Compare(a, b, s, order))
            return false;
        if (op == ScriptOp::Min ? order > 0 : order < 0)
            a.Assign(b);
        return true;
    default:
        break;
    }
    // Only the six comparisons are handled from here; they give Integer 1 for true and 0 for
    // false, and any other op fails.
    if (!Compare(a, b, s, order))
        return false;
    bool truth = false;
    switch (op) {
    case ScriptOp::Less:
        truth = order < 0;
        break;
    case ScriptOp::Equal:
        truth = order == 0;
        break;
    case ScriptOp::Greater:
        truth = order > 0;
        break;
    case ScriptOp::GreaterEqual:
        truth = order >= 0;
        break;
    case ScriptOp::LessEqual:
        truth = order <= 0;
        break;
    case ScriptOp::NotEqual:
        truth = order != 0;
        break;
    default:
        return false;
    }
    a.SetNumber(ScriptKind::Integer, truth ? 1.0 : 0.0);
    return true;
}

bool ApplyUnary(ScriptOp op, ScriptValue& v, const FormatSettings& s) {
    switch (op) {
    // Plus returns the value unchanged, of any kind.
    case ScriptOp::Plus:
    case ScriptOp::Fak:
        return true;
    case ScriptOp::Str:
        return WithText(v, s, [](std::string&) {});
    case ScriptOp::Length:
        // LENGTH counts the code points of the value's text, so a number is measured as formatted.
        v.SetNumber(ScriptKind::Integer, double(CodePoints(ScriptText(v, s))));
        return true;
    case ScriptOp::UpperCase:
        // Only ASCII letters change case; bytes of other characters are kept.
        return WithText(v, s, [](std::string& t) {
            for (char& c : t)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
        });
    case ScriptOp::LowerCase:
        return WithText(v, s, [](std::string& t) {
            for (char& c : t)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
        });
    case ScriptOp::LTrim:
    case ScriptOp::RTrim:
    case ScriptOp::Trim:
        // RTRIM trims only the right end, LTRIM only the left, TRIM both.
        return WithText(v, s, [op](std::string& t) {
            t = std::string(TrimmedView(t, op != ScriptOp::RTrim, op != ScriptOp::LTrim));
        });
    case ScriptOp::StrToDate:
        return ReadDate(
            v, s, [](std::string_view t, const FormatSettings& f) { return ParseDate(t, f); });
    case ScriptOp::StrToTime:
        return ReadDate(
            v, s, [](std::string_view t, const FormatSettings& f) { return ParseTime(t, f); });
    case ScriptOp::StrToDateTime:
        return ReadDate(
            v, s, [](std::string_view t, const FormatSettings& f) { return ParseDateTime(t, f); });
    case ScriptOp::DayOfWeek:
    case ScriptOp::DayOfMonth:
    case ScriptOp::DayOfYear:
    case ScriptOp::HourOf:
    case ScriptOp::MinuteOf:
    case ScriptOp::MonthOf:
    case ScriptOp::YearOf:
        return DatePart(op, v, s);
    default:
        break;
    }

    // The remaining functions need a number; a text that cannot be read as one fails.
    double x;
    if (!ScriptNumber(v, s, x))
        return false;
    constexpr double pi = std::numbers::pi;
    switch (op) {
    case ScriptOp::Not:
        v.SetNumber(ScriptKind::Integer, x == 0.0 ? 1.0 : 0.0);
        return true;
    case ScriptOp::Negate:
        // Negation turns a text into a Float and an empty value into an Integer, and keeps the
        // kind of any other value, such as Integer or DateTime.
        return Finite(v,
                      v.kind == ScriptKind::Text
                          ? ScriptKind::Float
                          : (v.kind == ScriptKind::Empty ? ScriptKind::Integer : v.kind),
                      -x);
    case ScriptOp::Int:
        // INT and FRAC cut toward zero: INT of -2.7 is -2 and FRAC of -2.7 is about -0.7.
        return Finite(v, ScriptKind::Float, std::trunc(x));
    case ScriptOp::Frac:
        return Finite(v, ScriptKind::Float, x - std::trunc(x));
    case ScriptOp::Round:
        // ROUND and SIGN need the value within int64_t range; SIGN rounds first, so 0.3 has sign
        // 0.
        if (std::fabs(x) > 9.0e18)
            return false;
        v.SetNumber(ScriptKind::Integer, double(RoundHalfEven(x)));
        return true;
    case ScriptOp::Abs:
        // ABS keeps Integer for an integer or empty operand and gives Float otherwise.
        return Finite(v, IsInteger(v) ? ScriptKind::Integer : ScriptKind::Float, std::fabs(x));
    case ScriptOp::Sign: {
        if (std::fabs(x) > 9.0e18)
            return false;
        const int64_t r = RoundHalfEven(x);
        v.SetNumber(ScriptKind::Integer, r > 0 ? 1.0 : (r < 0 ? -1.0 : 0.0));
        return true;
    }
    case ScriptOp::Sqrt:
        return Finite(v, ScriptKind::Float, std::sqrt(x));
    case ScriptOp::Ln:
        return Finite(v, ScriptKind::Float, std::log(x));
    case ScriptOp::Log:
        return Finite(v, ScriptKind::Float, std::log10(x));
    case ScriptOp::Exp:
        return Finite(v, ScriptKind::Float, std::exp(x));
    case ScriptOp::Grad:
        // GRAD turns degrees into radians, so GRAD of 180 is pi; the trigonometric functions take
        // radians.
        return Finite(v, ScriptKind::Float, x * pi / 180.0);
    case ScriptOp::Sin:
        return Finite(v, ScriptKind::Float, std::sin(x));
    case ScriptOp::Cos:
        return Finite(v, ScriptKind::Float, std::cos(x));
    case ScriptOp::Tan:
        return Finite(v, ScriptKind::Float, std::tan(x));
    case ScriptOp::Cot:
        return Finite(v, ScriptKind::Float, 1.0 / std::tan(x));
    case ScriptOp::ArcSin:
        // ASIN and ACOS fail outside -1..1, where the result is NaN.
        return Finite(v, ScriptKind::Float, std::asin(x));
    case ScriptOp::ArcCos:
        return Finite(v, ScriptKind::Float, std::acos(x));
    case ScriptOp::ArcTan:
        return Finite(v, ScriptKind::Float, std::atan(x));
    case ScriptOp::ArcCot:
        // ACOT is pi/2 minus ATAN, giving values between 0 and pi.
        return Finite(v, ScriptKind::Float, pi / 2.0 - std::atan(x));
    case ScriptOp::SinH:
        return Finite(v, ScriptKind::Float, std::sinh(x));
    case ScriptOp::CosH:
        return Finite(v, ScriptKind::Float, std::cosh(x));
    case ScriptOp::TanH:
        return Finite(v, ScriptKind::Float, std::tanh(x));
    case ScriptOp::CotH:
        // COTH of 0 is infinite and so fails.
        return Finite(v, ScriptKind::Float, 1.0 / std::tanh(x));
    default:
        return false;
    }
}

} // namespace quelmo
