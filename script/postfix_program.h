#pragma once

#include "core/locale_format.h"
#include "script/script_operators.h"
#include "script/script_value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TElement;
class TbbVariable;
class TbbVariables;

// What a name read in an expression stands for.
enum class ScriptName : uint8_t {
    Local,
    Global, // a name beginning with "_": kept by the settlement area
    Time,   // ZEIT
    StepMinutes,
    Now,
    Pi,
    G2,
    Self,
    BalanceStart,
    BalanceEnd,
};

// The meaning of a name as the variable reader sees it (upper case).
ScriptName ClassifyName(std::string_view upperName);

// A script variable that compiled code reads or assigns. It remembers the variable it found; the
// interpreter checks that the list was not cleared and the binding not renewed since.
struct VariableRef {
    std::string name;
    bool global = false;
    TbbVariable* variable = nullptr;
    const TbbVariables* list = nullptr;
    uint64_t generation = 0;
    uint64_t epoch = 0; // 0: not looked up yet
};

// An element named by a constant text in an element function, looked up once per binding.
struct ElementRef {
    std::string name;
    TElement* element = nullptr;
    uint64_t epoch = 0; // 0: not looked up yet
};

// A postfix text compiled once into operations, so that running it reads no text. Postfix has no
// branches: the depth of the value stack at every operation is known before it runs, and so is
// whether it overflows or lacks an operand.
class PostfixProgram {
public:
    static constexpr int kStackSize = 8;

    enum class Step : uint8_t {
        Number,       // push `number` as a floating number
        Constant,     // push constants[index]
        Variable,     // push the value of variables[index]
        Special,      // push the value of `name`
        Operator,     // apply `op` to the values on top
        ElementSelf,  // push the element function `op` of the element that runs the script
        ElementNamed, // push the element function `op` of elements[index]
    };
    struct Operation {
        Step step = Step::Number;
        ScriptOp op = ScriptOp::Add;
        ScriptName name = ScriptName::Local;
        uint8_t operands = 0; // of an operator
        uint32_t index = 0;
        double number = 0.0;
    };

    // Never fails: a program that cannot run (an operand that cannot be read, too many values,
    // a missing operand) is marked so and fails each time it runs.
    static PostfixProgram Compile(std::string_view postfix, const FormatSettings& settings);

    std::vector<Operation> operations;
    std::vector<ScriptValue> constants;
    std::vector<VariableRef> variables;
    std::vector<ElementRef> elements;
    bool failsAlways = false;
    bool empty = true; // leaves no value: the result is the empty value

    // The text when the program is a single quoted text, else nullptr.
    const std::string* SingleText() const;
};

} // namespace quelmo
