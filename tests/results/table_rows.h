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
    RowView(const TDataTable& table, const TableRecord& record) : t_(&table), r_(&record) {}

    TableValue Value(std::string_view field) const {
        const int i = t_->FieldIndex(field);
        EXPECT_GE(i, 0) << t_->Name() << " has no column " << field;
        return i < 0 ? TableValue() : r_->values[std::size_t(i)];
    }
    bool IsNull(std::string_view field) const { return Value(field).IsNull(); }
    double Number(std::string_view field) const {
        const TableValue& v = Value(field);
        return v.IsInteger() ? double(v.Integer()) : v.IsFloat() ? v.Float() : 0.0;
    }
    std::string Text(std::string_view field) const {
        const TableValue& v = Value(field);
        return v.IsString() ? std::string(v.String()) : std::string();
    }

private:
    const TDataTable* t_;
    const TableRecord* r_;
};

inline std::vector<RowView> AllRows(TDataTable& table) {
    std::vector<RowView> rows;
    if (const RecordList* list = table.Records())
        for (const auto& r : list->rows)
            rows.emplace_back(table, *r);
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
        static const TableRecord empty;
        static TDataTable none("none");
        return RowView(none, empty);
    }
    return rows.front();
}

} // namespace quelmo::testing
