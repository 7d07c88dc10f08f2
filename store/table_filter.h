#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/field_def.h"
#include "store/table_records.h"
#include "store/table_value.h"

namespace quelmo {

// A parsed filter expression of the forms the program builds, and only those:
//   Field op 'value'                      op one of = <> < <= > >=
//   (Field op 'value' or Field op 'value' ...)
// joined by "and". Values are always quoted ('' inside stands for one quote) and are read as
// the field's type: numbers with a decimal point or comma, booleans TRUE/FALSE, dates as
// "dd.mm.yyyy[ hh:nn[:ss]]". A null field matches no comparison.
class TableFilter {
public:
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    struct Comparison {
        int field = -1;
        Op op = Op::Equal;
        TableValue value; // in the field's stored form
    };

    // An empty (or blank) text gives a filter that matches every record. On error returns
    // nothing and sets error to a German message naming the expression and the fault.
    static std::optional<TableFilter> Parse(std::string_view text, const TableSchema& schema,
                                            std::string& error);

    bool Matches(const RecordList& rows, RowId row) const;
    bool MatchesAll() const { return terms_.empty(); }

private:
    std::vector<std::vector<Comparison>> terms_; // all terms hold; within a term any comparison
};

} // namespace quelmo
