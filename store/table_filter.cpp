/*
 * Parses a filter text into "and"-joined terms, each holding one or more "or"-joined comparisons,
 * and tests records against the result. Parser is a recursive-descent parser with one token of
 * lookahead: Advance scans the next token into token_, and ParseTerm and ParseComparison consume
 * tokens and then call Advance again. Fail stores a message and returns false, which each caller
 * passes straight up. TableFilter::Parse runs the parser and turns a failure or a thrown exception
 * into the error text. Matches needs, for every term, one comparison whose stored-value order
 * satisfies its operator through Holds.
 */
#include "store/table_filter.h"

#include <cmath>

namespace quelmo {

namespace {

enum class TokenKind { Word, Quoted, Operator, Open, Close, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsSpecial(char c) {
    return IsBlank(c) || c == '(' || c == ')' || c == '\'' || c == '<' || c == '>' || c == '=';
}

// Only ASCII capitals are lowered, and the keyword is expected in lower case, so "AND" and "And"
// both match "and".
bool IsKeyword(const Token& token, std::string_view keyword) {
    if (token.kind != TokenKind::Word || token.text.size() != keyword.size())
        return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char c = token.text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != keyword[i])
            return false;
    }
    return true;
}

class Parser {
public:
    Parser(std::string_view text, const TableSchema& schema) : text_(text), schema_(schema) {}

    // The first Advance primes the lookahead, and blank text ends with no terms. "A = '1' and (B <
    // '2' or C > '3')" gives the terms [A=1] and [B<2, C>3]. After each term only the end or "and"
    // may follow, so an "or" outside parentheses fails.
    bool Run(std::vector<std::vector<TableFilter::Comparison>>& terms) {
        if (!Advance())
            return false;
        if (token_.kind == TokenKind::End)
            return true;
        while (true) {
            std::vector<TableFilter::Comparison> term;
            if (!ParseTerm(term))
                return false;
            terms.push_back(std::move(term));
            if (token_.kind == TokenKind::End)
                return true;
            if (!IsKeyword(token_, "and"))
                return Fail("\"and\" erwartet statt \"" + token_.text + "\"");
            if (!Advance())
                return false;
        }
    }

    const std::string& Error() const { return error_; }

private:
    bool ParseTerm(std::vector<TableFilter::Comparison>& term) {
        // Without a parenthesis the term is a single comparison. A second "(" right after the
        // first fails in ParseComparison, which wants a field name.
        if (token_.kind != TokenKind::Open) {
            term.emplace_back();
            return ParseComparison(term.back());
        }
        if (!Advance())
            return false;
        while (true) {
            term.emplace_back();
            if (!ParseComparison(term.back()))
                return false;
            if (token_.kind == TokenKind::Close)
                return Advance();
            if (!IsKeyword(token_, "or"))
                return Fail("\"or\" oder \")\" erwartet");
            if (!Advance())
                return false;
        }
    }

    bool ParseComparison(TableFilter::Comparison& cmp) {
        if (token_.kind != TokenKind::Word)
            return Fail("Feldname erwartet");
        const std::string name = token_.text;
        // A negative index means the schema has no field of that name.
        cmp.field = schema_.IndexOf(name);
        if (cmp.field < 0)
            return Fail("Feld '" + name + "' nicht gefunden");
        if (!Advance())
            return false;
        if (token_.kind != TokenKind::Operator)
            return Fail("Vergleichsoperator nach '" + name + "' erwartet");
        const std::string& op = token_.text;
        using Op = TableFilter::Op;
        // Advance only forms =, <, <=, <>, > and >=, so the last branch is reached only by ">=".
        // "=>" becomes two operator tokens and then fails for want of a quoted value.
        cmp.op = op == "="    ? Op::Equal
                 : op == "<>" ? Op::NotEqual
                 : op == "<"  ? Op::Less
                 : op == "<=" ? Op::LessEqual
                 : op == ">"  ? Op::Greater
                              : Op::GreaterEqual;
        if (!Advance())
            return false;
        if (token_.kind != TokenKind::Quoted)
            return Fail("Wert in Hochkommas nach '" + name + " " + op + "' erwartet");
        if (!ConvertValue(schema_.Field(cmp.field), token_.text, cmp.value))
            return false;
        return Advance();
    }

    // The quoted text is converted to the field's stored form here, once per filter, so Matches
    // compares like with like.
    bool ConvertValue(const FieldDef& field, const std::string& text, TableValue& value) {
        switch (field.kind) {
        case FieldKind::String:
            value = text;
            return true;
        case FieldKind::Integer:
        case FieldKind::Float:
            // Integer fields are also parsed as floating-point text, so '2,5' is accepted for an
            // integer field.
            if (const auto x = ParseFloatText(text)) {
                value = *x;
                return true;
            }
            return Fail("'" + text + "' ist keine Zahl für das Feld '" + field.name + "'");
        case FieldKind::Boolean:
            value = CoerceToField(field, TableValue(text));
            if (value.IsBoolean())
                return true;
            return Fail("'" + text + "' ist kein Wahrheitswert für das Feld '" + field.name + "'");
        case FieldKind::Date:
        case FieldKind::DateTime:
            if (const auto t = ParseGermanDateTime(text)) {
                // A Date field keeps only the floored value, so any time part given in the text is
                // dropped.
                value = field.kind == FieldKind::Date ? std::floor(*t) : *t;
                return true;
            }
            return Fail("'" + text + "' ist kein Datum für das Feld '" + field.name + "'");
        case FieldKind::Memo:
        case FieldKind::Nested:
            break;
        }
        return Fail("nach dem Feld '" + field.name + "' vom Typ " +
                    std::string(FieldKindName(field.kind)) + " kann nicht gefiltert werden");
    }

    // Leading blanks are skipped, and at the end of the text the token stays End. A word runs up
    // to the next blank, parenthesis, quote or operator character, so "A='1'" splits into A, = and
    // '1' without spaces.
    bool Advance() {
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
        token_ = Token{};
        if (pos_ >= text_.size())
            return true;
        const char c = text_[pos_];
        if (c == '(' || c == ')') {
            token_.kind = c == '(' ? TokenKind::Open : TokenKind::Close;
            token_.text = std::string(1, c);
            ++pos_;
        } else if (c == '\'') {
            token_.kind = TokenKind::Quoted;
            ++pos_;
            while (true) {
                if (pos_ >= text_.size())
                    return Fail("schließendes Hochkomma fehlt");
                if (text_[pos_] == '\'') {
                    // A doubled quote inside a quoted value stands for one quote: 'it''s' gives
                    // it's.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        token_.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                token_.text += text_[pos_++];
            }
        } else if (c == '<' || c == '>' || c == '=') {
            token_.kind = TokenKind::Operator;
            token_.text = std::string(1, c);
            ++pos_;
            if (c != '=' && pos_ < text_.size() &&
                (text_[pos_] == '=' || (c == '<' && text_[pos_] == '>')))
                token_.text += text_[pos_++];
        } else {
            token_.kind = TokenKind::Word;
            while (pos_ < text_.size() && !IsSpecial(text_[pos_]))
                token_.text += text_[pos_++];
        }
        return true;
    }

    // The message quotes the whole filter text, not just the place where parsing stopped.
    bool Fail(const std::string& what) {
        error_ = "Ungültiger Filter \"" + std::string(text_) + "\": " + what + ".";
        return false;
    }

    std::string_view text_;
    const TableSchema& schema_;
    size_t pos_ = 0;
    Token token_;
    std::string error_;
};

// order is negative, zero or positive as CompareStored ranks the record's value against the
// filter's value.
bool Holds(TableFilter::Op op, int order) {
    switch (op) {
    case TableFilter::Op::Equal:
        return order == 0;
    case TableFilter::Op::NotEqual:
        return order != 0;
    case TableFilter::Op::Less:
        return order < 0;
    case TableFilter::Op::LessEqual:
        return order <= 0;
    case TableFilter::Op::Greater:
        return order > 0;
    case TableFilter::Op::GreaterEqual:
        return order >= 0;
    }
    return false;
}

} // namespace

std::optional<TableFilter> TableFilter::Parse(std::string_view text, const TableSchema& schema,
                                              std::string& error) {
    TableFilter filter;
    Parser parser(text, schema);
    // Any std::exception thrown while parsing becomes an error message in the same form as Fail's,
    // and the partly filled terms are discarded.
    try {
        if (!parser.Run(filter.terms_)) {
            error = parser.Error();
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        error = "Ungültiger Filter \"" + std::string(text) + "\": " + e.what();
        return std::nullopt;
    }
    return filter;
}

bool TableFilter::Matches(const RecordList& rows, RowId row) const {
    // With no terms the loop is skipped and every record matches. For [A=1] and [B<2 or C>3], a
    // record with A=1, B null and C=5 matches: the null B fails its comparison, but C>3 holds.
    for (const auto& term : terms_) {
        bool any = false;
        for (const Comparison& cmp : term) {
            const TableValue v = rows.Value(row, cmp.field);
            if (!v.IsNull() && Holds(cmp.op, CompareStored(v, cmp.value))) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    return true;
}

} // namespace quelmo
