/*
 * Times a TDataTable with the columns of the structure event loads table at 100,000 rows:
 * whole-record appends against field-by-field appends, a cursor scan of one column, switching a
 * filter on and off, and formatting and parsing the XML data packet. The two append benchmarks
 * build a fresh table in every iteration, so construction and schema are timed along with the
 * appends. The read, filter and packet benchmarks fill one table before their loop, so only the
 * loop body is timed.
 */
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/date_time.h"
#include "store/data_table.h"
#include "store/xml_data_packet.h"

namespace {

using namespace quelmo;

constexpr int kRows = 100000;

// The shape of the structure event loads table: keys, times and four groups of six loads.
void DefineEventLoads(TDataTable& table) {
    // Seven key and time columns followed by 24 loads, 31 in all, in the order RowValues gives its
    // values.
    TableSchema& s = table.Schema();
    s.AddInteger("Nr");
    s.AddString("Name", 32);
    s.AddString("Typ", 3);
    s.AddString("Jahr", 4);
    s.AddDateTime("Start");
    s.AddDateTime("Ende");
    s.AddFloat("Dauer");
    for (const char* group : {"", "_KUE", "_BUE", "_ges"})
        for (const char* load : {"Q", "BSB", "NH4", "AFS", "CSB", "T"})
            s.AddFloat(std::string(load) + group);
    table.CreateDataSet();
}

std::vector<TableValue> RowValues(int i) {
    // Row 7 starts 0.07 after the start of 2003 and ends 0.2 later; its loads are 3.5 + k for k =
    // 0..23, so Q_BUE, the thirteenth load, holds 15.5.
    const DateTime start = ComposeDateTime(2003, 1, 1) + i * 0.01;
    std::vector<TableValue> values = {
        i, "Regenüberlaufbecken " + std::to_string(i % 50), "RUB", "2003", start, start + 0.2, 4.8};
    for (int k = 0; k < 24; ++k)
        values.emplace_back(i * 0.5 + k);
    return values;
}

void FillTable(TDataTable& table) {
    // Every row is the same copy of row 7, so scans and filters see identical values in all rows.
    const std::vector<TableValue> row = RowValues(7);
    for (int i = 0; i < kRows; ++i)
        table.AppendRecord(row);
}

void BM_AppendRecord(benchmark::State& state) {
    const std::vector<TableValue> row = RowValues(7);
    for (auto _ : state) {
        TDataTable table("CDSEreignisseBauwerke");
        DefineEventLoads(table);
        for (int i = 0; i < kRows; ++i)
            table.AppendRecord(row);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMillisecond);

void BM_AppendFieldByField(benchmark::State& state) {
    const std::vector<TableValue> row = RowValues(7);
    for (auto _ : state) {
        TDataTable table("CDSEreignisseBauwerke");
        DefineEventLoads(table);
        for (int i = 0; i < kRows; ++i) {
            table.Append();
            for (int f = 0; f < int(row.size()); ++f)
                table.SetValue(f, row[size_t(f)]);
            table.Post();
        }
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendFieldByField)->Unit(benchmark::kMillisecond);

void BM_ReadAllRows(benchmark::State& state) {
    TDataTable table("CDSEreignisseBauwerke");
    DefineEventLoads(table);
    FillTable(table);
    // Looked up once, so the loop times only cursor moves and value reads; the sum comes to
    // 100,000 × 15.5.
    const int q = table.FieldIndex("Q_BUE");
    for (auto _ : state) {
        double sum = 0.0;
        for (table.First(); !table.Eof(); table.Next())
            sum += table.Value(q).Float();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadAllRows)->Unit(benchmark::kMillisecond);

void BM_FilteredView(benchmark::State& state) {
    TDataTable table("CDSEreignisseBauwerke");
    DefineEventLoads(table);
    FillTable(table);
    for (auto _ : state) {
        table.SetFilter("Typ = 'RUB' and Jahr = '2003' and Q_BUE > '100'");
        table.SetFiltered(true);
        benchmark::DoNotOptimize(table.RecordCount());
        // Switched off again so that each iteration applies the filter to the unfiltered table.
        table.SetFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilteredView)->Unit(benchmark::kMillisecond);

void BM_WritePacket(benchmark::State& state) {
    TDataTable table("CDSEreignisseBauwerke");
    DefineEventLoads(table);
    FillTable(table);
    std::string error;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto packet = FormatDataPacket(table, error);
        // The last packet's size feeds SetBytesProcessed; every iteration formats the same table.
        bytes = packet->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WritePacket)->Unit(benchmark::kMillisecond);

void BM_ReadPacket(benchmark::State& state) {
    TDataTable table("CDSEreignisseBauwerke");
    DefineEventLoads(table);
    FillTable(table);
    std::string error;
    // Formatted once before the loop, so only parsing is timed.
    const std::string bytes = *FormatDataPacket(table, error);
    for (auto _ : state) {
        auto packet = ParseDataPacket(bytes, "bench.xml", error);
        benchmark::DoNotOptimize(packet->rows->size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadPacket)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
