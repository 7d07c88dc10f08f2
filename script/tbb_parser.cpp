/*
 * Turns the source lines of a management script into prepared lines for the interpreter. Normalise
 * joins the lines into one text without comments and with single blanks, remembering each byte's
 * source line and column. A recursive descent from Statement checks the syntax and emits jump,
 * conditional-jump, evaluation and assignment lines that carry infix expressions. Finish then
 * resolves GOTO labels and Translate rewrites each expression into postfix codes, evaluating some
 * calls at once through the owner. All methods share the position, nesting count, failure flag and
 * the output vectors that Prepare sets, so Prepare must run first; the first error ends checking.
 */
#include "script/tbb_parser.h"

#include "core/date_format.h"
#include "core/number_format.h"
#include "script/interpreter.h"
#include "script/script_messages.h"
#include "script/script_operators.h"
#include "script/script_variables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quelmo {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameStart(char c) {
    return IsLetter(c) || c == '_';
}
// The dot counts as a name character, so a dotted name such as a.b is read as one run; Factor
// refuses a dotted name directly before "(".
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.';
}
// Every byte up to and including the space counts, so TAB, carriage return and other control bytes
// act as blanks; bytes of UTF-8 characters lie above it.
bool IsControlOrBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
// `word` must be given in upper case, as only the text side is folded. Only a prefix is checked:
// "ANDY" starts with "AND", which is why callers compare lengths as well.
bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (UpperChar(text[i]) != word[i])
            return false;
    return true;
}
bool IsOperatorChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '<' || c == '=' ||
           c == '>';
}

// Where a quoted text that opens at `open` ends (the index of its closing quote); a doubled quote
// inside belongs to the text. npos when it is not closed.
std::size_t QuoteEnd(std::string_view text, std::size_t open) {
    // The scan begins after the opening quote. In 'it''s' the pair of quotes at indices 3 and 4 is
    // skipped and 6 is returned.
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i;
    }
    return std::string_view::npos;
}

// Where a bracketed name that opens at `open` ends (its matching "]"); nested brackets and quoted
// texts are respected. npos when it is not closed.
std::size_t BracketEnd(std::string_view text, std::size_t open) {
    // Depth starts at zero because the scan includes the opening "[" itself; "[a[b]c]" returns 6.
    // A quote inside is skipped whole, so a "]" in it does not close, and an unclosed quote leaves
    // the bracket unclosed.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const std::size_t end = QuoteEnd(text, i);
            if (end == std::string_view::npos)
                return end;
            i = end;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string Quoted(std::string_view text) {
    // Each quote inside is doubled, so QuoteEnd reads the result back as one text: it's becomes
    // 'it''s'.
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    q += '\'';
    return q;
}

std::string TrimBlanks(std::string_view t) {
    std::size_t a = 0, b = t.size();
    while (a < b && IsControlOrBlank(t[a]))
        ++a;
    while (b > a && IsControlOrBlank(t[b - 1]))
        --b;
    return std::string(t.substr(a, b - a));
}

// Splits the arguments of a call whose "(" is at `open`: a "," at the call's own parenthesis
// level outside quoted texts and brackets ends an argument; at most three are taken, the third
// running to the closing parenthesis. `close` is the index of that parenthesis (the text's end
// when it is missing).
std::array<std::string, 3> SplitArguments(std::string_view text, std::size_t open,
                                          std::size_t& close) {
    // Missing arguments stay empty. The scan starts at the "(" itself to lift depth to 1; commas
    // in nested parentheses, quotes or brackets do not split. F(a, (b,c), d, e) gives "a", "(b,c)"
    // and "d, e".
    std::array<std::string, 3> args;
    int depth = 0;
    int taken = 0;
    std::size_t start = open + 1;
    close = text.size();
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const std::size_t end = QuoteEnd(text, i);
            // An unclosed quote or bracket runs to the end, which ends the loop.
            i = end == std::string_view::npos ? text.size() - 1 : end;
        } else if (c == '[') {
            const std::size_t end = BracketEnd(text, i);
            i = end == std::string_view::npos ? text.size() - 1 : end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                close = i;
                break;
            }
        } else if (c == ',' && depth == 1 && taken < 2) {
            args[std::size_t(taken++)] = TrimBlanks(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last argument is whatever follows the last split comma, up to the closing parenthesis or
    // the end.
    args[std::size_t(taken)] = TrimBlanks(text.substr(start, std::min(close, text.size()) - start));
    return args;
}

std::string TargetBytes(int target) {
    // Low byte first: 258 gives the bytes 2 and 1. Only the low 16 bits of the target are kept.
    std::string t(2, '\0');
    t[0] = char(target & 0xFF);
    t[1] = char((target >> 8) & 0xFF);
    return t;
}

// The part of a text from code point `from` (1-based) with at most `count` code points.
std::string CopyCodePoints(std::string_view text, int64_t from, int64_t count) {
    // A start below 1 counts as 1; a start beyond the last code point leaves begin at the end and
    // gives an empty text.
    if (from < 1)
        from = 1;
    if (count <= 0)
        return {};
    std::size_t begin = text.size();
    int64_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so each code point is counted at
        // its lead byte. For "äbc" from 2 with count 5 the start is byte 2 and the result "bc".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        ++index;
        if (index == from) {
            begin = i;
            break;
        }
    }
    std::size_t end = begin;
    int64_t taken = 0;
    while (end < text.size()) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            // The stop is checked only at a lead byte, so the last character taken keeps all its
            // continuation bytes.
            if (taken == count)
                break;
            ++taken;
        }
        ++end;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace

// The owner supplies the format settings, evaluates constant parts during translation and answers
// element functions.
TbbParser::TbbParser(TbbInterpreter& owner) : owner_(owner) {}

// ---------------------------------------------------------------------------------------------
// Normalisation

void TbbParser::Normalise(const std::vector<std::string>& source) {
    // Each byte keeps its source line and column; characters the normaliser inserts carry the
    // default place.
    struct Char {
        char c;
        SourcePlace place;
    };
    text_.clear();
    places_.clear();
    // A "{" comment may run over several lines; inComment_ carries that from one line to the next.
    inComment_ = false;
    int lineNumber = 0;
    for (const std::string& line : source) {
        ++lineNumber;
        std::vector<Char> chars;
        chars.reserve(line.size() + 2);
        // A blank at both ends keeps the last word of one line apart from the first of the next,
        // as the lines are joined without separators.
        chars.push_back({' ', {}});
        int column = 0;
        for (char c : line) {
            // Columns count code points: continuation bytes share the column of their lead byte.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++column;
            chars.push_back({c, {lineNumber, column}});
        }
        chars.push_back({' ', {}});

        // This check knows no quotes or braces, so a "//" anywhere cuts the rest of the line, the
        // closing blank included.
        for (std::size_t i = 0; i + 1 < chars.size(); ++i)
            if (chars[i].c == '/' && chars[i + 1].c == '/') {
                chars.resize(i);
                break;
            }

        std::vector<Char> kept;
        kept.reserve(chars.size());
        std::size_t i = 0;
        // A comment open from an earlier line swallows this line up to its first "}"; when there
        // is none the whole line is dropped and the flag stays set.
        if (inComment_) {
            while (i < chars.size() && chars[i].c != '}')
                ++i;
            if (i < chars.size()) {
                inComment_ = false;
                ++i;
            }
        }
        for (; i < chars.size(); ++i) {
            if (chars[i].c != '{') {
                kept.push_back(chars[i]);
                continue;
            }
            // Braces do not nest: the first "}" closes the comment, and everything from "{"
            // through it is dropped.
            std::size_t close = i + 1;
            while (close < chars.size() && chars[close].c != '}')
                ++close;
            // An unclosed "{" drops the rest of this line and continues the comment on the next.
            if (close == chars.size()) {
                inComment_ = true;
                break;
            }
            i = close;
        }

        // Control characters (TAB, and a carriage return left from a file's line end) count as
        // blanks; runs of blanks become one.
        std::vector<Char> spaced;
        spaced.reserve(kept.size());
        for (Char ch : kept) {
            if (IsControlOrBlank(ch.c)) {
                if (!spaced.empty() && spaced.back().c == ' ')
                    continue;
                // A blank made from a control character loses its source place.
                ch = {' ', {}};
            }
            spaced.push_back(ch);
        }

        // REPEAT and UNTIL get block words, wherever their letters stand.
        auto inserted = [](std::vector<Char>& out, std::string_view words) {
            for (char c : words)
                out.push_back({c, {}});
        };
        std::vector<Char> blocked;
        blocked.reserve(spaced.size() + 16);
        // Compares the upper-cased bytes from `at` with an upper-case word, regardless of what
        // stands around them.
        auto lettersAt = [&](std::size_t at, std::string_view word) {
            if (at + word.size() > spaced.size())
                return false;
            for (std::size_t k = 0; k < word.size(); ++k)
                if (UpperChar(spaced[at + k].c) != word[k])
                    return false;
            return true;
        };
        for (std::size_t k = 0; k < spaced.size();) {
            if (lettersAt(k, "REPEAT")) {
                // REPEAT and the one character after it are copied before " begin " is added; with
                // " end " before UNTIL, the loop's statements form one block that Repeat parses
                // through a single Statement.
                const std::size_t through = std::min(k + 7, spaced.size());
                for (; k < through; ++k)
                    blocked.push_back(spaced[k]);
                inserted(blocked, " begin ");
                continue;
            }
            if (lettersAt(k, "UNTIL"))
                inserted(blocked, " end ");
            blocked.push_back(spaced[k]);
            ++k;
        }

        // places_ stays parallel to text_, one place for each byte.
        for (const Char& ch : blocked) {
            text_ += ch.c;
            places_.push_back(ch.place);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Checking and compiling

void TbbParser::Fail(std::size_t point, std::string_view message) {
    // Only the first error is reported; failed_ then makes the other methods return without
    // parsing further.
    if (failed_)
        return;
    failed_ = true;
    SourcePlace place{1, 0};
    for (std::size_t q = std::min(point, text_.size()); q > 0; --q)
        if (text_[q - 1] != ' ' && places_[q - 1].line >= 0) {
            place = places_[q - 1];
            break;
        }
    errors_->push_back("Fehler in Zeile " + std::to_string(place.line) + " Spalte " +
                       std::to_string(place.column) + ": " + std::string(message));
}

bool TbbParser::Enter() {
    // Statement and Expression recurse through Enter; the limit bounds that recursion and reports
    // excess nesting as an unexpected token at the next non-blank.
    constexpr int kMaxNesting = 500;
    if (++nesting_ <= kMaxNesting)
        return true;
    SkipBlanks();
    Fail(pos_, script_text::kUnexpected);
    return false;
}

void TbbParser::SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ')
        ++pos_;
}

// Reads up to the next blank, not only letters, so "END;" comes back as "END;", which is why
// callers test with starts_with. pos_ stays at the word's start; the caller moves it over what it
// uses.
std::string TbbParser::Word(std::size_t& start) {
    SkipBlanks();
    start = pos_;
    std::size_t end = pos_;
    while (end < text_.size() && !IsControlOrBlank(text_[end]))
        ++end;
    std::string word = text_.substr(start, end - start);
    for (char& c : word)
        c = UpperChar(c);
    return word;
}

// Like Word but stops at the first byte that is no name character and keeps the case; pos_ stays
// at the run's start.
std::string_view TbbParser::NameRunAt(std::size_t& start) {
    SkipBlanks();
    start = pos_;
    std::size_t end = pos_;
    while (end < text_.size() && IsNameChar(text_[end]))
        ++end;
    return std::string_view(text_).substr(start, end - start);
}

// A word operator must be the whole name run: in "a OR b" OR is consumed, a run that merely begins
// with a listed word, such as ORDER, is an error, and a run that begins with none returns false
// without error.
bool TbbParser::WordOperator(std::initializer_list<std::string_view> words) {
    std::size_t start;
    const std::string_view run = NameRunAt(start);
    for (std::string_view w : words) {
        if (!StartsWithWord(run, w))
            continue;
        if (run.size() == w.size()) {
            pos_ = start + w.size();
            return true;
        }
        // "a andy" is no operator and no second operand.
        Fail(start, script_text::kUnexpected);
        return false;
    }
    return false;
}

std::string TbbParser::Trimmed(std::size_t from, std::size_t to) const {
    return TrimBlanks(std::string_view(text_).substr(from, to - from));
}

// Returns the new line's index so a jump in it can be patched later with SetTarget.
int TbbParser::Emit(std::string line) {
    lines_->push_back(std::move(line));
    return int(lines_->size()) - 1;
}

void TbbParser::SetTarget(int line, int target) {
    // Bytes 1 and 2 of a jump line hold its target, reserved by TargetBytes(0) when the line was
    // emitted; the line must have been made that way.
    std::string& l = (*lines_)[std::size_t(line)];
    const std::string bytes = TargetBytes(target);
    l[1] = bytes[0];
    l[2] = bytes[1];
}

void TbbParser::Statement() {
    // The guard undoes Enter's count on every return, also when Enter fails.
    struct Leave {
        int& nesting;
        ~Leave() { --nesting; }
    } leave{nesting_};
    if (!Enter() || failed_)
        return;
    std::size_t start;
    const std::string word = Word(start);
    // A word beginning with END, or the text's end, leaves an empty statement, so "BEGIN END" and
    // a ";" before END are accepted.
    if (pos_ >= text_.size() || word.starts_with("END"))
        return; // an empty statement
    // Digits followed directly by ":" make a label, as in "10: x := 1"; with a blank before the
    // colon they do not.
    if (IsDigit(text_[pos_])) {
        std::size_t k = pos_;
        while (k < text_.size() && IsDigit(text_[k]))
            ++k;
        if (k < text_.size() && text_[k] == ':') {
            Label();
            return;
        }
    }
    if (word == "BEGIN")
        Block();
    else if (word == "IF")
        If();
    else if (word == "WHILE")
        While();
    else if (word == "REPEAT")
        Repeat();
    else if (word == "GOTO")
        Goto();
    else if (IsNameStart(text_[pos_]) || text_[pos_] == '[')
        AssignmentOrCall();
    else
        ExpressionStatement();
}

void TbbParser::Block() {
    // Word left pos_ at BEGIN; its five letters are skipped.
    pos_ += 5;
    while (!failed_) {
        Statement();
        if (failed_)
            return;
        std::size_t start;
        const std::string word = Word(start);
        // Word may return ";" glued to what follows; only the semicolon itself is consumed.
        if (word.starts_with(";")) {
            pos_ = start + 1;
            continue;
        }
        if (word.starts_with("END")) {
            // Only the three letters are consumed, so in "END;" the semicolon is left for the
            // enclosing block.
            pos_ = start + 3;
            return;
        }
        // Fail sets failed_, so the loop ends.
        Fail(start, script_text::kSemicolonOrEnd);
    }
}

void TbbParser::If() {
    pos_ += 2;
    SkipBlanks();
    const std::size_t from = pos_;
    Expression();
    if (failed_)
        return;
    const int jump = Emit(std::string(1, prepared_line::kConditionalJump) + TargetBytes(0) +
                          Trimmed(from, pos_));
    std::size_t start;
    if (Word(start) != "THEN") {
        Fail(start, script_text::kThen);
        return;
    }
    pos_ = start + 4;
    Statement();
    if (failed_)
        return;
    // Word only peeks; without ELSE the position returns to just after the THEN branch.
    const std::size_t afterThen = pos_;
    if (Word(start) == "ELSE") {
        pos_ = start + 4;
        const int skip = Emit(std::string(1, prepared_line::kJump) + TargetBytes(0));
        // The ELSE branch begins after the unconditional jump that leaves the THEN branch.
        SetTarget(jump, skip + 1);
        Statement();
        if (failed_)
            return;
        SetTarget(skip, int(lines_->size()));
        return;
    }
    pos_ = afterThen;
    SetTarget(jump, int(lines_->size()));
}

void TbbParser::While() {
    pos_ += 5;
    SkipBlanks();
    const std::size_t from = pos_;
    const int jump = int(lines_->size());
    Expression();
    if (failed_)
        return;
    Emit(std::string(1, prepared_line::kConditionalJump) + TargetBytes(0) + Trimmed(from, pos_));
    std::size_t start;
    if (Word(start) != "DO") {
        Fail(start, script_text::kDo);
        return;
    }
    pos_ = start + 2;
    Statement();
    if (failed_)
        return;
    Emit(std::string(1, prepared_line::kJump) + TargetBytes(jump));
    SetTarget(jump, int(lines_->size()));
}

void TbbParser::Repeat() {
    // The statement after REPEAT is the begin ... end block that Normalise put around the loop
    // body.
    pos_ += 6;
    const int body = int(lines_->size());
    Statement();
    if (failed_)
        return;
    SkipBlanks();
    // A ";" before UNTIL is allowed and skipped.
    if (pos_ < text_.size() && text_[pos_] == ';')
        ++pos_;
    std::size_t start;
    if (Word(start) != "UNTIL") {
        Fail(start, script_text::kUntil);
        return;
    }
    pos_ = start + 5;
    SkipBlanks();
    const std::size_t from = pos_;
    Expression();
    if (failed_)
        return;
    // The condition's jump targets the body's first line, so nothing needs patching.
    Emit(std::string(1, prepared_line::kConditionalJump) + TargetBytes(body) + Trimmed(from, pos_));
}

void TbbParser::Goto() {
    pos_ += 4;
    SkipBlanks();
    // A GOTO label is digits only.
    const std::size_t from = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_]))
        ++pos_;
    if (pos_ == from) {
        Fail(from, script_text::kGotoLabelMissing);
        return;
    }
    const std::string digits = text_.substr(from, pos_ - from);
    // The digits stand in as target until Finish rewrites the line; the colon is added so the text
    // matches the form Label stores, and pos_ places an error for an undefined label.
    const int line = Emit(std::string(1, prepared_line::kJump) + digits);
    gotos_.push_back({line, digits + ":", pos_});
}

void TbbParser::Label() {
    const std::size_t from = pos_;
    // Statement has checked that digits and a ":" follow, so this stops at the colon. The stored
    // text keeps the colon, as "10:".
    while (text_[pos_] != ':')
        ++pos_;
    ++pos_;
    // The label names the next line emitted, the first of the labelled statement.
    labels_->push_back({text_.substr(from, pos_ - from), int(lines_->size())});
    Statement();
}

void TbbParser::AssignmentOrCall() {
    const std::size_t from = pos_;
    bool indexed = false;
    std::size_t indexFrom = 0, indexTo = 0;
    // A bracketed name is taken whole and takes no index.
    if (text_[pos_] == '[') {
        if (!BracketedName())
            return;
    } else {
        while (pos_ < text_.size() && IsNameChar(text_[pos_]))
            ++pos_;
        // A name directly followed by "(" is a call and is parsed from the name as an expression
        // statement.
        if (pos_ < text_.size() && text_[pos_] == '(') {
            pos_ = from;
            ExpressionStatement();
            return;
        }
        if (pos_ < text_.size() && text_[pos_] == '[') {
            ++pos_;
            SkipBlanks();
            indexFrom = pos_;
            Expression();
            if (failed_)
                return;
            indexTo = pos_;
            indexed = true;
            SkipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != ']') {
                Fail(pos_, script_text::kClosingBracket);
                return;
            }
            ++pos_;
        }
    }
    const std::size_t nameTo = pos_;
    std::size_t start;
    const std::string word = Word(start);
    if (word.starts_with(":=")) {
        pos_ = start + 2;
        SkipBlanks();
        const std::size_t exprFrom = pos_;
        Expression();
        if (failed_)
            return;
        const std::string value = Trimmed(exprFrom, pos_);
        if (indexed) {
            // A plain name holds no "[", so the first one after it opens the index: "a[i+1] := 5"
            // becomes the evaluation SETARRAY(a, i+1, 5).
            const std::size_t nameEnd = text_.find('[', from);
            Emit(std::string(1, prepared_line::kEvaluate) + "SETARRAY(" + Trimmed(from, nameEnd) +
                 ", " + Trimmed(indexFrom, indexTo) + ", " + value + ")");
        } else {
            // A plain assignment is the target, one blank and the value's text; Finish splits it
            // at that blank.
            Emit(Trimmed(from, nameTo) + " " + value);
        }
        return;
    }
    // Only a lone ";" or the text's end makes a name a call without arguments: "x;" is emitted as
    // the evaluation x(0).
    if (word == ";" || pos_ >= text_.size()) {
        // Returns to the name's end so Block sees the semicolon.
        pos_ = nameTo;
        Emit(std::string(1, prepared_line::kEvaluate) + Trimmed(from, nameTo) + "(0)");
        return;
    }
    Fail(start, script_text::kSemicolonOrAssign);
}

void TbbParser::ExpressionStatement() {
    const std::size_t from = pos_;
    Expression();
    if (failed_)
        return;
    // The expression's own source text is emitted; the check above only finds where it ends.
    Emit(std::string(1, prepared_line::kEvaluate) + Trimmed(from, pos_));
}

void TbbParser::Expression() {
    struct Leave {
        int& nesting;
        ~Leave() { --nesting; }
    } leave{nesting_};
    if (!Enter())
        return;
    SimpleExpression();
    if (failed_)
        return;
    SkipBlanks();
    if (pos_ >= text_.size())
        return;
    const std::string_view rest = std::string_view(text_).substr(pos_);
    // Two-character operators are tested first, so "<=" is not read as "<" then "="; at most one
    // comparison is consumed.
    if (rest.starts_with(">=") || rest.starts_with("<=") || rest.starts_with("<>"))
        pos_ += 2;
    else if (rest[0] == '<' || rest[0] == '=' || rest[0] == '>')
        pos_ += 1;
    else
        return;
    SimpleExpression();
}

void TbbParser::SimpleExpression() {
    // Only syntax is checked here; which operator binds tighter is left to the ranks in Translate.
    Term();
    while (!failed_) {
        SkipBlanks();
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
            ++pos_;
        else if (!WordOperator({"OR"}))
            return;
        Term();
    }
}

void TbbParser::Term() {
    Factor();
    while (!failed_) {
        SkipBlanks();
        if (pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/' || text_[pos_] == '^'))
            ++pos_;
        else if (!WordOperator({"AND", "MOD"}))
            return;
        Factor();
    }
}

bool TbbParser::QuotedText() {
    // An unclosed quote is reported at its opening quote.
    const std::size_t end = QuoteEnd(text_, pos_);
    if (end == std::string::npos) {
        Fail(pos_, script_text::kUnexpected);
        return false;
    }
    pos_ = end + 1;
    return true;
}

bool TbbParser::BracketedName() {
    const std::size_t end = BracketEnd(text_, pos_);
    if (end == std::string::npos) {
        // An unclosed bracket is reported at the text's end.
        Fail(text_.size(), script_text::kClosingBracket);
        return false;
    }
    pos_ = end + 1;
    return true;
}

void TbbParser::Factor() {
    if (failed_)
        return;
    SkipBlanks();
    if (pos_ >= text_.size()) {
        Fail(pos_, script_text::kUnexpected);
        return;
    }
    const char c = text_[pos_];
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (c == '(') {
        ++pos_;
        Expression();
        if (failed_)
            return;
        SkipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != ')') {
            Fail(pos_, script_text::kClosingParenthesis);
            return;
        }
        ++pos_;
        return;
    }
    if (c == '[') {
        BracketedName();
        return;
    }
    if (c == '+' || c == '-') {
        // A sign is followed by a whole expression, not one factor; for checking only where it
        // ends matters.
        ++pos_;
        Expression();
        return;
    }
    // Digits with at most one point and no exponent; ".5" and "5." are both numbers.
    if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '.')
            ++pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        return;
    }
    if (c == '\'') {
        QuotedText();
        return;
    }
    if (c == '%') {
        // A percent sign counts only with D, T or Z, in either case, directly before a quoted
        // text, as %D'...'.
        const char marker = UpperChar(next);
        if ((marker == 'D' || marker == 'T' || marker == 'Z') && pos_ + 2 < text_.size() &&
            text_[pos_ + 2] == '\'') {
            pos_ += 2;
            QuotedText();
            return;
        }
        Fail(pos_, script_text::kUnexpected);
        return;
    }
    if (!IsNameStart(c)) {
        Fail(pos_, script_text::kUnexpected);
        return;
    }
    const std::size_t from = pos_;
    std::size_t end = pos_;
    while (end < text_.size() && IsNameChar(text_[end]))
        ++end;
    const std::string_view name = std::string_view(text_).substr(from, end - from);
    // NOT in any case, and only as a whole name, takes an expression as its operand.
    if (name.size() == 3 && StartsWithWord(name, "NOT")) {
        pos_ = end;
        Expression();
        return;
    }
    if (end < text_.size() && text_[end] == '(') {
        // A dotted name cannot be called.
        if (name.find('.') != std::string_view::npos) {
            Fail(end, script_text::kUnexpected);
            return;
        }
        pos_ = end + 1;
        // At least one argument is required: F() fails because no factor starts with ")".
        Expression();
        while (!failed_) {
            SkipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                Expression();
            } else if (pos_ < text_.size() && text_[pos_] == ')') {
                ++pos_;
                return;
            } else {
                // Fail sets failed_, which ends the loop.
                Fail(pos_, script_text::kCommaOrParenthesis);
            }
        }
        return;
    }
    pos_ = end;
    // A name may take one index in brackets.
    if (pos_ < text_.size() && text_[pos_] == '[') {
        ++pos_;
        Expression();
        if (failed_)
            return;
        SkipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != ']') {
            Fail(pos_, script_text::kClosingBracket);
            return;
        }
        ++pos_;
    }
}

// ---------------------------------------------------------------------------------------------
// Preparation

bool TbbParser::Prepare(const std::vector<std::string>& source, std::vector<std::string>& prepared,
                        std::vector<std::string>& errors, std::vector<ScriptLabel>& labels) {
    // The output vectors belong to the caller; the parser writes through lines_, errors_ and
    // labels_ while preparing.
    prepared.clear();
    errors.clear();
    labels.clear();
    gotos_.clear();
    lines_ = &prepared;
    errors_ = &errors;
    labels_ = &labels;
    failed_ = false;
    pos_ = 0;
    nesting_ = 0;
    Normalise(source);
    // A text of nothing but blanks is a valid script that prepares to no lines.
    if (text_.find_first_not_of(' ') == std::string::npos)
        return true;
    // Only one statement is parsed at the top level; after it the rest is only searched for a
    // stray "}".
    Statement();
    if (!failed_) {
        // A "}" outside comments and quoted texts is no part of the language, also where the
        // statement has ended.
        for (std::size_t i = pos_; i < text_.size(); ++i) {
            if (text_[i] == '\'') {
                const std::size_t end = QuoteEnd(text_, i);
                if (end == std::string::npos)
                    break;
                i = end;
            } else if (text_[i] == '}') {
                Fail(i, script_text::kUnexpected);
                break;
            }
        }
    }
    // A syntax error still returns true with its message in errors; false comes only from a failed
    // translation to postfix.
    if (failed_)
        return true;
    return Finish(prepared);
}

bool TbbParser::Finish(std::vector<std::string>& prepared) {
    // Every GOTO line is rewritten as a jump with two target bytes; the first label not found
    // stops with an error.
    for (const GotoLine& g : gotos_) {
        const auto label = std::find_if(labels_->begin(), labels_->end(),
                                        [&](const ScriptLabel& l) { return l.text == g.label; });
        if (label == labels_->end()) {
            Fail(g.point, script_text::kGotoLabelUndefined);
            return true;
        }
        prepared[std::size_t(g.line)] =
            std::string(1, prepared_line::kJump) + TargetBytes(label->line);
    }
    for (std::string& line : prepared) {
        if (line.empty())
            continue;
        std::optional<std::string> postfix;
        // A conditional jump keeps its kind and two target bytes; only the condition after them is
        // translated.
        if (line[0] == prepared_line::kConditionalJump) {
            if (!(postfix = Translate(std::string_view(line).substr(3))))
                return false;
            line = line.substr(0, 3) + *postfix;
        } else if (line[0] == prepared_line::kEvaluate) {
            if (!(postfix = Translate(std::string_view(line).substr(1))))
                return false;
            line = std::string(1, prepared_line::kEvaluate) + *postfix;
        } else if (line[0] != prepared_line::kJump) {
            // Any other line is an assignment: the target runs to the first blank, or through the
            // closing "]" of a bracketed name, which may hold blanks. "x 1+2" keeps "x " and gets
            // the postfix of "1+2".
            const std::size_t close = line[0] == '[' ? BracketEnd(line, 0) : std::string::npos;
            const std::size_t blank = close != std::string::npos ? close + 1 : line.find(' ');
            const std::string target = line.substr(0, blank);
            const std::string_view value =
                blank < line.size() ? std::string_view(line).substr(blank + 1) : "";
            if (!(postfix = Translate(value)))
                return false;
            line = target + " " + *postfix;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Translation to postfix

std::optional<std::string> TbbParser::Translate(std::string_view infix) {
    // Translates infix to postfix by the shunting-yard scheme: operands go to the output followed
    // by a blank, operators wait on a stack and are written as their code characters.
    const FormatSettings& settings = owner_.Settings();
    std::string work(infix);
    std::string out;
    struct Pending {
        const ScriptOperator* op; // nullptr: an opening parenthesis
    };
    std::vector<Pending> stack;
    // An opening parenthesis ranks 5, so the popping loop in place stops at it; that needs every
    // binary operator's rank below 5, as a parenthesis entry holds no operator.
    auto rank = [](const Pending& p) { return p.op ? p.op->rank : 5; };
    // True where an operand must come next, at the start and after "(" or an operator; there "+"
    // and "-" are signs.
    bool expectOperand = true;

    // Binary operators move what binds at least as tight to the output; prefix operators wait
    // for their operand, so "2 * -3" and "SQRT SQRT 16" keep every operand.
    auto place = [&](const ScriptOperator& op) {
        // Because equal ranks pop too, binary operators group from the left: "a - b - c" gives a b
        // Subtract c Subtract, and "2^3^2" means (2^3)^2.
        if (!op.prefix)
            while (!stack.empty() && op.rank >= rank(stack.back())) {
                out += stack.back().op->code;
                stack.pop_back();
            }
        stack.push_back({&op});
        expectOperand = true;
    };
    auto evaluate = [&](const std::string& text, ScriptValue& value) {
        const std::optional<std::string> postfix = Translate(text);
        // Evaluation happens now, with the values the owner holds at preparation time.
        return postfix && owner_.Evaluate(*postfix, value);
    };
    auto evaluateNumber = [&](const std::string& text, double& number) {
        ScriptValue v;
        return evaluate(text, v) && ScriptNumber(v, settings, number);
    };

    std::size_t i = 0;
    while (i < work.size()) {
        const char c = work[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        // A semicolon ends the expression.
        if (c == ';')
            break;
        if (c == '(') {
            stack.push_back({nullptr});
            expectOperand = true;
            ++i;
            continue;
        }
        if (c == ')') {
            // Writes the operators back to the matching "(" and removes it; a ")" without one
            // writes every waiting operator.
            while (!stack.empty() && stack.back().op) {
                out += stack.back().op->code;
                stack.pop_back();
            }
            if (!stack.empty())
                stack.pop_back();
            // A closed parenthesis counts as an operand, so a "-" after it is binary.
            expectOperand = false;
            ++i;
            continue;
        }
        if (IsOperatorChar(c)) {
            const char n = i + 1 < work.size() ? work[i + 1] : '\0';
            // Two-character comparisons are matched before their first character alone.
            if (c == '<' && n == '>') {
                place(OperatorOf(ScriptOp::NotEqual));
                i += 2;
            } else if (c == '>' && n == '=') {
                place(OperatorOf(ScriptOp::GreaterEqual));
                i += 2;
            } else if (c == '<' && n == '=') {
                place(OperatorOf(ScriptOp::LessEqual));
                i += 2;
            } else if ((c == '-' || c == '+') && expectOperand) {
                place(OperatorOf(c == '-' ? ScriptOp::Negate : ScriptOp::Plus));
                ++i;
            } else {
                place(*OperatorByCode(c));
                ++i;
            }
            continue;
        }

        // An operand token.
        const std::size_t start = i;
        // With %D, %T or %Z the marker stays in front of the quoted text copied next.
        if (c == '%' && i + 1 < work.size())
            i += 2;
        // A quoted text or bracketed name is copied unchanged, an unclosed one to the end.
        if (i < work.size() && (work[i] == '\'' || work[i] == '[')) {
            const std::size_t end = work[i] == '\'' ? QuoteEnd(work, i) : BracketEnd(work, i);
            i = end == std::string::npos ? work.size() : end + 1;
            out += work.substr(start, i - start);
            out += ' ';
            expectOperand = false;
            continue;
        }
        // Inside double quotes, blanks, parentheses and operator characters belong to the token.
        bool inDoubleQuotes = false;
        while (i < work.size()) {
            const char t = work[i];
            if (t == '"')
                inDoubleQuotes = !inDoubleQuotes;
            else if (!inDoubleQuotes &&
                     (t == ' ' || t == '(' || t == ')' || t == ';' || IsOperatorChar(t)))
                break;
            else if (!inDoubleQuotes && t == '[' && i > start && IsNameStart(work[start]))
                break;
            ++i;
        }
        const std::string token = work.substr(start, i - start);
        const char first = token.empty() ? '\0' : token[0];
        // A token beginning with a digit, a point or a comma is written as a number, unchecked
        // here.
        if (IsDigit(first) || first == '.' || first == ',') {
            out += token;
            out += ' ';
            expectOperand = false;
            continue;
        }
        const bool call = i < work.size() && work[i] == '(';
        if (i < work.size() && work[i] == '[') {
            // name[index]: the variable named by the name and the index's value.
            const std::size_t end = BracketEnd(work, i);
            const std::size_t close = end == std::string::npos ? work.size() : end;
            // The index is translated on its own: "a[i+1]" gives 'a', then i 1 Add, then the
            // Indexed code.
            const auto index = Translate(work.substr(i + 1, close - i - 1));
            if (!index)
                return std::nullopt;
            out += Quoted(token) + " " + *index + OperatorOf(ScriptOp::Indexed).code;
            i = std::min(close + 1, work.size());
            expectOperand = false;
            continue;
        }
        const std::string upper = UpperName(token);
        // These four are worked out now: their arguments are evaluated through the owner, the call
        // is replaced in work by its result, and scanning resumes at the replacement.
        if (call && (upper == "IF" || upper == "COPY" || upper == "FORMATFLOAT" ||
                     upper == "FORMATDATETIME")) {
            std::size_t close;
            const auto args = SplitArguments(work, i, close);
            std::string replacement;
            if (upper == "IF") {
                ScriptValue condition;
                if (!evaluate(args[0], condition))
                    return std::nullopt;
                // The condition goes through its text form, so a text that is no number fails the
                // translation.
                const auto number = ParseFloat(ScriptText(condition, settings), settings);
                if (!number)
                    return std::nullopt;
                // The condition's number is truncated: 1.5 picks the second argument, 0.9 and -2
                // the third. The chosen branch stays parenthesised source text and is translated
                // when scanning resumes.
                replacement = "(" + (std::trunc(*number) > 0.0 ? args[1] : args[2]) + ")";
            } else if (upper == "COPY") {
                ScriptValue text;
                double from, count;
                // A start or length above 1e9 in magnitude fails; COPY('abcde', 2, 3) is replaced
                // by 'bcd'.
                if (!evaluate(args[0], text) || !evaluateNumber(args[1], from) ||
                    !evaluateNumber(args[2], count) || std::fabs(from) > 1e9 ||
                    std::fabs(count) > 1e9)
                    return std::nullopt;
                replacement = Quoted(CopyCodePoints(ScriptText(text, settings), RoundHalfEven(from),
                                                    RoundHalfEven(count)));
            } else {
                ScriptValue format, value;
                if (!evaluate(args[0], format) || !evaluate(args[1], value))
                    return std::nullopt;
                // The value is read from its text form, as a number or as a date-time of the
                // locale.
                const std::string valueText = ScriptText(value, settings);
                if (upper == "FORMATFLOAT") {
                    const auto number = ParseFloat(valueText, settings);
                    if (!number)
                        return std::nullopt;
                    replacement =
                        Quoted(FormatFloat(ScriptText(format, settings), *number, settings));
                } else {
                    const auto t = ParseDateTime(valueText, settings);
                    if (!t)
                        return std::nullopt;
                    replacement =
                        Quoted(FormatDateTime(ScriptText(format, settings), *t, settings));
                }
            }
            // The span from the name through its ")" is replaced, and i returns to its start.
            work.replace(start, std::min(close + 1, work.size()) - start, replacement);
            i = start;
            continue;
        }
        // These become their arguments' postfix followed by the function's code: "MIN(a, b+1)"
        // gives a, then b 1 Add, then Min. MIN and MAX take two arguments, so a third is dropped.
        if (call && (upper == "MIN" || upper == "MAX" || upper == "SETARRAY")) {
            std::size_t close;
            const auto args = SplitArguments(work, i, close);
            std::string group;
            int translatedFrom = 0;
            if (upper == "SETARRAY") {
                const bool plainName = !args[0].empty() && IsNameStart(args[0][0]) &&
                                       std::all_of(args[0].begin(), args[0].end(), IsNameChar);
                // A plain variable name goes in as a quoted text, so SETARRAY receives the name
                // rather than its value; any other first argument is translated.
                if (plainName) {
                    group = Quoted(args[0]) + " ";
                    translatedFrom = 1;
                }
            }
            const int count = upper == "SETARRAY" ? 3 : 2;
            for (int a = translatedFrom; a < count; ++a) {
                const auto part = Translate(args[std::size_t(a)]);
                if (!part)
                    return std::nullopt;
                group += *part;
            }
            group += OperatorByName(upper)->code;
            out += group;
            i = std::min(close + 1, work.size());
            expectOperand = false;
            continue;
        }
        // Other built-in functions and word operators go through place; a function's "(" then
        // follows as an ordinary parenthesis, so "SQRT(16)" gives 16 then Sqrt.
        if (const ScriptOperator* op = OperatorByName(token)) {
            place(*op);
            continue;
        }
        if (call) {
            // A function the language does not know: the element-function binding answers it
            // now, and its answer stands in the expression as a text.
            std::size_t close;
            const auto args = SplitArguments(work, i, close);
            std::string replacement = "(";
            // The arguments go as untranslated source texts, missing ones empty.
            replacement += Quoted(owner_.ElementFunction(token, args[0], args[1], args[2]));
            replacement += ')';
            work.replace(start, std::min(close + 1, work.size()) - start, replacement);
            i = start;
            continue;
        }
        // Any other token is a variable name, copied as written.
        out += token;
        out += ' ';
        expectOperand = false;
    }
    while (!stack.empty()) {
        // Entries left by an unclosed "(" are dropped.
        if (stack.back().op)
            out += stack.back().op->code;
        stack.pop_back();
    }
    return out;
}

} // namespace quelmo
