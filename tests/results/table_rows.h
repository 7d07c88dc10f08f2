/*
 * Test helpers that read result-table rows by column name. AllRows wraps each record, in the
 * record list's order, in a RowView; RowsWhere keeps the views whose text columns equal given
 * values; and OnlyRow fails the test unless exactly one matches. A RowView keeps pointers to its
 * table and record list, so it is usable only while both live.
 */
#pragma once

#include "store/data_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelmo::testing {

// Read access to one stored row of a table by column name.
class RowView {
public:
    RowView(const TDataTable& table, const RecordList* rows, RowId row)
        : t_(&table), rows_(rows), row_(row) {}

    // An unknown column fails the test and, like a view without a record list, yields a null
    // value.
    TableValue Value(std::string_view field) const {
        const int i = t_->FieldIndex(field);
        EXPECT_GE(i, 0) << t_->Name() << " has no column " << field;
        return i < 0 || !rows_ ? TableValue() : rows_->Value(row_, i);
    }
    bool IsNull(std::string_view field) const { return Value(field).IsNull(); }
    // Integers are widened to double and floats returned as they are; null or any other kind gives
    // 0.0.
    double Number(std::string_view field) const {
        const TableValue& v = Value(field);
        return v.IsInteger() ? double(v.Integer()) : v.IsFloat() ? v.Float() : 0.0;
    }
    // Null and non-text values give an empty string, so a key of "" in RowsWhere also matches
    // them.
    std::string Text(std::string_view field) const {
        const TableValue& v = Value(field);
        return v.IsString() ? std::string(v.String()) : std::string();
    }

private:
    const TDataTable* t_;
    const RecordList* rows_;
    RowId row_;
};

inline std::vector<RowView> AllRows(TDataTable& table) {
    std::vector<RowView> rows;
    // A table that gives no record list yields no rows.
    if (const RecordList* list = table.Records())
        for (const RowId r : list->Order())
            rows.emplace_back(table, list, r);
    return rows;
}

// The rows whose text columns hold the given values.
inline std::vector<RowView>
RowsWhere(TDataTable& table,
          std::initializer_list<std::pair<std::string_view, std::string_view>> keys) {
    std::vector<RowView> rows;
    for (const RowView& row : AllRows(table)) {
        bool match = true;
        for (const auto& [field, value] : keys)
            match = match && row.Text(field) == value;
        if (match)
            rows.push_back(row);
    }
    return rows;
}

// The one row with the given key values; fails the test when there is not exactly one.
inline RowView OnlyRow(TDataTable& table,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> keys) {
    const std::vector<RowView> rows = RowsWhere(table, keys);
    if (rows.size() != 1) {
        ADD_FAILURE() << table.Name() << ": " << rows.size() << " rows match instead of one";
        // Static, so the returned view's table pointer stays valid after return; the null record
        // list makes every Value of this view null.
        static TDataTable none("none");
        return RowView(none, nullptr, kNoRow);
    }
    return rows.front();
}

} // namespace quelmo::testing
