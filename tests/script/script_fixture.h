#pragma once

#include "core/uKlassen.h"
#include "schematic/drawing.h"
#include "script/interpreter.h"
#include "script/script_operators.h"
#include "script/tbb_parser.h"

#include <memory>
#include <string>
#include <vector>

namespace quelmo::testing {

// A settlement area, an overflow tank "Becken 1" (10 l/s, 100 m³) and a combined catchment
// "Netz" draining to it, with an interpreter bound to a run of five-minute steps.
class ScriptedTank {
public:
    ScriptedTank() {
        root_ = Add("NET", "geschlossenes Siedlungsgebiet");
        tank_ = Add("RUB", "Becken 1");
        catchment_ = Add("KEM", "Netz");
        tank_->SetParent(root_);
        catchment_->SetParent(tank_);
        Tank().QD = Tank().QDRun = 10.0;
        Tank().V = 100;
        run.SetStep(5.0);
        Bind();
    }

    // Binds the interpreter to the run and the drawing again, as a run does at its start.
    void Bind() {
        order_ = ComputeProcessingOrder(root_).Elements;
        interpreter.Bind(&run, root_, order_);
    }

    TBauwerk& Tank() const { return *static_cast<TBauwerk*>(tank_->Element()); }
    TKEZ& Catchment() const { return *static_cast<TKEZ*>(catchment_->Element()); }
    TNET& Net() const { return *static_cast<TNET*>(root_->Element()); }

    // Prepares the source into the tank's prepared script; the errors of the preparation.
    std::vector<std::string> Prepare(const std::vector<std::string>& source) {
        std::vector<std::string> errors;
        interpreter.PrepareScript(source, Tank().PreparedScript, errors);
        return errors;
    }
    TbbInterpreter::Outcome RunOn(TElement& e) { return interpreter.DoScript(e, e.PreparedScript); }

    RunContext run;
    TbbInterpreter interpreter;

private:
    TCadShape* Add(const char* code, const char* name) {
        TCadShape* s = model_.Add(std::make_unique<TCadShape>(code, true));
        s->Name = name;
        s->SetElement(CreateElement(code));
        return s;
    }

    TCadModel model_;
    TCadShape* root_;
    TCadShape* tank_;
    TCadShape* catchment_;
    std::vector<TElement*> order_;
};

// A postfix text with its operands and operators separated by blanks and every coded operator
// written by name ("x 2 +", "2 3 NEG *", "'a' 1 INDEX").
inline std::string ReadablePostfix(std::string_view s) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (const ScriptOperator* op = OperatorByCode(c)) {
            std::string name(op->name);
            if (op->op == ScriptOp::Negate)
                name = "NEG";
            else if (op->op == ScriptOp::Plus)
                name = "POS";
            else if (op->op == ScriptOp::Indexed)
                name = "INDEX";
            parts.push_back(name);
            ++i;
            continue;
        }
        std::size_t end = i;
        if (c == '\'' || c == '%' || c == '[') {
            // Quoted texts and bracketed names may hold blanks.
            const char close = c == '[' ? ']' : '\'';
            end = s.find(close, c == '%' ? i + 3 : i + 1);
            while (close == '\'' && end + 1 < s.size() && s[end + 1] == '\'')
                end = s.find('\'', end + 2);
            end = end == std::string_view::npos ? s.size() : end + 1;
        } else {
            end = s.find(' ', i);
            if (end == std::string_view::npos)
                end = s.size();
        }
        parts.emplace_back(s.substr(i, end - i));
        i = end;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

// A prepared line in readable form: "JZ 3 | x 1 >", "JMP 0", "EVAL | 'a' SHOW", "x := x 1 +".
inline std::string ReadableLine(const std::string& line) {
    auto target = [&] {
        return std::to_string(int(static_cast<unsigned char>(line[1])) |
                              (int(static_cast<unsigned char>(line[2])) << 8));
    };
    if (line.empty())
        return "<leer>";
    switch (line[0]) {
    case prepared_line::kConditionalJump:
        return "JZ " + target() + " | " + ReadablePostfix(std::string_view(line).substr(3));
    case prepared_line::kJump:
        return "JMP " + target();
    case prepared_line::kEvaluate:
        return "EVAL | " + ReadablePostfix(std::string_view(line).substr(1));
    default:
        break;
    }
    const std::size_t blank = line[0] == '[' ? line.find(']') + 1 : line.find(' ');
    return line.substr(0, blank) + " := " +
           ReadablePostfix(blank < line.size() ? std::string_view(line).substr(blank + 1) : "");
}

} // namespace quelmo::testing
