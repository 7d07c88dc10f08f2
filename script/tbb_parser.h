#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TbbInterpreter;

// The first character of a prepared line tells its kind; any other first character starts an
// assignment ("target expression").
namespace prepared_line {
inline constexpr char kConditionalJump = '\x01'; // then target low, target high, condition
inline constexpr char kJump = '\x02';            // then target low, target high
inline constexpr char kEvaluate = '\x03';        // then the expression
} // namespace prepared_line

// A GOTO label of the last preparation: its text (digits and ":") and the line it marks.
struct ScriptLabel {
    std::string text;
    int line = 0;
};

// Checks management scripts and compiles them into prepared lines, and translates expressions
// into postfix texts. Owned by an interpreter, which answers the variables and element functions
// that preparation-time functions read.
class TbbParser {
public:
    explicit TbbParser(TbbInterpreter& owner);

    // Normalises and checks the source and compiles its first statement into prepared lines
    // with their expressions translated. Syntax errors go to errors ("Fehler in Zeile ..."); the
    // prepared lines are only meaningful without them. Returns false when a function evaluated
    // during preparation failed.
    bool Prepare(const std::vector<std::string>& source, std::vector<std::string>& prepared,
                 std::vector<std::string>& errors, std::vector<ScriptLabel>& labels);

    // The postfix text of an infix expression; nullopt when a function evaluated during the
    // translation failed.
    std::optional<std::string> Translate(std::string_view infix);

    // The normalised source of the last preparation, all lines joined.
    const std::string& PreparedText() const { return text_; }

private:
    struct SourcePlace {
        int line = -1; // 1-based; -1 for blanks and inserted block words, which are not counted
        int column = 0;
    };

    void Normalise(const std::vector<std::string>& source);
    void Fail(std::size_t point, std::string_view message);
    // Enters one more level of nesting; false (and an error) when that is deeper than any script
    // needs, so that a pathological text cannot exhaust the stack.
    bool Enter();

    void Statement();
    void Block();
    void If();
    void While();
    void Repeat();
    void Goto();
    void Label();
    void AssignmentOrCall();
    void ExpressionStatement();
    void Expression();
    void SimpleExpression();
    void Term();
    void Factor();
    // Reads a quoted text from its opening quote; false when it is not closed.
    bool QuotedText();
    // Reads a bracketed name from its "["; false when the brackets are not balanced.
    bool BracketedName();

    void SkipBlanks();
    // The next word (up to a blank or control character) after blanks; start is where it begins.
    std::string Word(std::size_t& start);
    // The run of name characters at pos_ after blanks.
    std::string_view NameRunAt(std::size_t& start);
    // A word operator at pos_ after blanks: true and consumed when it is one of `words` as a
    // whole word; a longer word that begins with one of them is an error.
    bool WordOperator(std::initializer_list<std::string_view> words);
    std::string Trimmed(std::size_t from, std::size_t to) const;
    int Emit(std::string line);
    void SetTarget(int line, int target);

    bool Finish(std::vector<std::string>& prepared);

    TbbInterpreter& owner_;
    std::string text_;
    std::vector<SourcePlace> places_;
    std::size_t pos_ = 0;
    int nesting_ = 0; // statements and expressions being parsed inside each other
    bool failed_ = false;
    bool inComment_ = false;
    std::vector<std::string>* lines_ = nullptr;
    std::vector<std::string>* errors_ = nullptr;
    std::vector<ScriptLabel>* labels_ = nullptr;
    struct GotoLine {
        int line;
        std::string label;
        std::size_t point; // just after the label's digits
    };
    std::vector<GotoLine> gotos_;
};

} // namespace quelmo
