/*
 * Compiles one postfix text into a PostfixProgram in one scan: each space-separated token, quoted
 * text, date literal, bracketed name or operator code becomes an operation, while the depth the
 * value stack will reach is counted. An unreadable token, a missing operand or a depth beyond
 * kStackSize only marks the program as always failing, so compiling never fails. A second pass
 * fuses a SELF or quoted-name operand with the element function right after it, so that element is
 * found once per binding, not by name in every run.
 */
#include "script/postfix_program.h"

#include "core/date_format.h"
#include "core/number_format.h"
#include "script/script_variables.h"

#include <optional>

namespace quelmo {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsOperatorChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '<' || c == '=' ||
           c == '>';
}

// A number of the source, written with "." as decimal point ("1.5", "1.", ".5").
std::optional<double> SourceNumber(std::string token, const FormatSettings& settings) {
    // Source numbers always use '.', so it is swapped for the format's separator before
    // ParseFloat; a ',' already in the token is left as it is.
    for (char& c : token)
        if (c == '.')
            c = settings.decimalSeparator;
    if (auto n = ParseFloat(token, settings))
        return n;
    // Only when the plain parse fails is a digit added next to a bare separator: with ',' as
    // separator "1." becomes "1," and then "1,0", and ".5" becomes "0,5".
    if (!token.empty() && token.back() == settings.decimalSeparator)
        token += '0';
    if (!token.empty() && token.front() == settings.decimalSeparator)
        token.insert(token.begin(), '0');
    return ParseFloat(token, settings);
}

// The text of a quoted token from its opening quote, doubled quotes made single; `end` is the
// index after the closing quote.
std::string QuotedText(std::string_view s, std::size_t open, std::size_t& end) {
    std::string text;
    std::size_t i = open + 1;
    // An unclosed quote takes the rest of s as text and sets end to s.size(); 'it''s' at open 0
    // yields it's with end 7.
    for (; i < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                text += '\'';
                ++i;
                continue;
            }
            ++i;
            break;
        }
        text += s[i];
    }
    end = i;
    return text;
}

} // namespace

// Matches are exact on the upper-case name, and every name starting with "_" is global, whatever
// follows.
ScriptName ClassifyName(std::string_view n) {
    if (n == "ZEIT")
        return ScriptName::Time;
    if (n == "DT")
        return ScriptName::StepMinutes;
    if (n == "NOW")
        return ScriptName::Now;
    if (n == "PI")
        return ScriptName::Pi;
    if (n == "G2")
        return ScriptName::G2;
    if (n == "SELF")
        return ScriptName::Self;
    if (!n.empty() && n[0] == '_')
        return ScriptName::Global;
    if (n == "BILANZSTART")
        return ScriptName::BalanceStart;
    if (n == "BILANZENDE")
        return ScriptName::BalanceEnd;
    return ScriptName::Local;
}

const std::string* PostfixProgram::SingleText() const {
    // Compile fuses a text constant followed by an element function, so only a program that is
    // just one quoted text passes this test.
    if (operations.size() != 1 || operations[0].step != Step::Constant)
        return nullptr;
    const ScriptValue& v = constants[operations[0].index];
    return v.IsText() ? &v.text : nullptr;
}

PostfixProgram PostfixProgram::Compile(std::string_view s, const FormatSettings& settings) {
    PostfixProgram p;
    int depth = 0;
    bool broken = false;
    // Each push raises the counted depth by one; more than kStackSize values marks the program
    // broken, as the run's value stack holds only that many.
    auto push = [&](Operation o) {
        p.operations.push_back(o);
        if (++depth > kStackSize)
            broken = true;
    };
    auto pushConstant = [&](ScriptValue v) {
        Operation o{Step::Constant};
        o.index = uint32_t(p.constants.size());
        p.constants.push_back(std::move(v));
        push(o);
    };
    auto pushName = [&](std::string_view written) {
        const std::string upper = UpperName(written);
        const ScriptName name = ClassifyName(upper);
        Operation o;
        if (name == ScriptName::Local || name == ScriptName::Global) {
            o.step = Step::Variable;
            o.index = uint32_t(p.variables.size());
            VariableRef ref;
            ref.name = upper;
            ref.global = name == ScriptName::Global;
            p.variables.push_back(std::move(ref));
        } else {
            o.step = Step::Special;
            o.name = name;
        }
        push(o);
    };

    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        // A token whose first byte is an operator sign or 0x80 or above is one single-byte
        // operator code; operators bypass push because one with n operands leaves depth - n + 1
        // and never raises it.
        if (IsOperatorChar(c) || static_cast<unsigned char>(c) >= 0x80) {
            const ScriptOperator* op = OperatorByCode(c);
            // An unknown code adds no operation, and an operator short of operands leaves the
            // depth unchanged; both break the program.
            if (!op || depth < op->operands)
                broken = true;
            else
                depth = depth - op->operands + 1;
            if (op) {
                Operation o{Step::Operator};
                o.op = op->op;
                o.operands = uint8_t(op->operands);
                p.operations.push_back(o);
            }
            ++i;
            continue;
        }
        if (c == '%' || c == '\'') {
            const char marker = c == '%' && i + 1 < s.size() ? s[i + 1] : '\0';
            const std::size_t open = c == '%' ? i + 2 : i;
            // A date literal is %D, %T or %Z in either case followed by a quote; without that
            // quote the program breaks and the scan skips to the next space, or ends when there is
            // none.
            if (open >= s.size() || s[open] != '\'') {
                broken = true;
                i = s.find(' ', i);
                continue;
            }
            std::size_t end;
            std::string text = QuotedText(s, open, end);
            i = end;
            if (c == '\'') {
                pushConstant(ScriptValue::Text(std::move(text)));
                continue;
            }
            std::optional<DateTime> t;
            if (marker == 'D' || marker == 'd')
                t = ParseDate(text, settings);
            else if (marker == 'T' || marker == 't')
                t = ParseTime(text, settings);
            else if (marker == 'Z' || marker == 'z')
                t = ParseDateTime(text, settings);
            if (!t)
                broken = true;
            // A literal that fails to parse still pushes a date of 0.0, so the depth stays right
            // for the operations after it.
            pushConstant(ScriptValue::Date(t.value_or(0.0)));
            continue;
        }
        if (c == '[') {
            // Quoted parts are skipped whole, so a ] inside them does not close the bracketed
            // name; without any closing bracket the name runs to the end of s.
            int nesting = 0;
            std::size_t k = i;
            for (; k < s.size(); ++k) {
                if (s[k] == '\'') {
                    std::size_t end;
                    QuotedText(s, k, end);
                    k = end - 1;
                } else if (s[k] == '[') {
                    ++nesting;
                } else if (s[k] == ']' && --nesting == 0) {
                    break;
                }
            }
            pushName(s.substr(i + 1, std::min(k, s.size()) - i - 1));
            i = std::min(k + 1, s.size());
            continue;
        }
        std::size_t end = s.find(' ', i);
        if (end == std::string_view::npos)
            end = s.size();
        const std::string_view token = s.substr(i, end - i);
        i = end;
        // An unreadable number breaks the program but still pushes 0.0 to keep the depth.
        if (IsDigit(c) || c == '.' || c == ',') {
            const auto number = SourceNumber(std::string(token), settings);
            if (!number)
                broken = true;
            Operation o{Step::Number};
            o.number = number.value_or(0.0);
            push(o);
            continue;
        }
        pushName(token);
    }

    // An element function of a constant name or of SELF finds its element once, not by name in
    // every run.
    std::vector<Operation> merged;
    merged.reserve(p.operations.size());
    for (std::size_t k = 0; k < p.operations.size(); ++k) {
        const Operation& o = p.operations[k];
        const bool next = k + 1 < p.operations.size() &&
                          p.operations[k + 1].step == Step::Operator &&
                          IsElementFunction(p.operations[k + 1].op);
        const bool self = o.step == Step::Special && o.name == ScriptName::Self;
        const bool constantName = o.step == Step::Constant && p.constants[o.index].IsText();
        // The fused operation replaces both the operand and the function, which together leave one
        // value, so the counted depth still holds; a constant spelled SELF in any case stays
        // ElementSelf and needs no reference.
        if (next && (self || constantName)) {
            Operation e{Step::ElementSelf};
            e.op = p.operations[k + 1].op;
            if (constantName) {
                const std::string& name = p.constants[o.index].text;
                if (CompareNames(name, "SELF") != 0) {
                    e.step = Step::ElementNamed;
                    e.index = uint32_t(p.elements.size());
                    ElementRef ref;
                    ref.name = name;
                    p.elements.push_back(std::move(ref));
                }
            }
            merged.push_back(e);
            ++k;
            continue;
        }
        merged.push_back(o);
    }
    p.operations = std::move(merged);
    p.failsAlways = broken;
    p.empty = depth == 0;
    return p;
}

} // namespace quelmo
