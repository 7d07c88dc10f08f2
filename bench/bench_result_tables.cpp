// Result tables after long runs: rows and heap bytes per table, and the result set on disk.
//
// The scalable networks of bench_simulation run over the 30 years 1991-2020 of the Görlitz series
// into the result tables, once without and once with an animation element (an overflow tank,
// whose steps fill "CDSAnimation"). Every case runs in a child process of its own. Per table it
// reports the rows and the heap the rows hold, measured as what emptying the table returns to
// the allocator plus the table's row index; per case the run's wall seconds, the peak resident
// memory, and the size and writing time of the saved result set.

#include "bench/goerlitz_rain.h"
#include "bench/scalable_network.h"
#include "core/simulation.h"
#include "core/uKlassen.h"
#include "results/result_set_files.h"
#include "results/result_tables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quelmo;

constexpr int kFirstYear = 1991;
constexpr int kYears = 30;

// Static, so the first call fixes the name; the parent makes that call, and forked children
// inherit its directory.
const std::filesystem::path& WorkDirectory() {
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                             ("quelmo_bench_tables_" + std::to_string(::getpid()));
    return dir;
}

double HeapInUse() {
    // Bytes that glibc's malloc currently has handed out; the difference between two readings is
    // what happened in between.
    return double(::mallinfo2().uordblks);
}

// Returns the VmHWM line, the process's peak resident set in KiB, or -1 when no such line is
// found.
double PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6));
    return -1.0;
}

struct TableFigure {
    // A fixed array rather than a string keeps the figure plain bytes for the pipe; it is
    // zero-filled, so a name cut at 31 characters is still terminated.
    char name[32] = {};
    long long rows = 0;
    double bytes = 0.0;
};

// Plain data, so that a child process can hand it over through a pipe.
struct CaseFigures {
    int elements = 0;
    bool animation = false;
    double runSeconds = 0.0;
    double peakKiB = 0.0;
    double setBytes = 0.0; // the saved result set on disk
    double saveSeconds = 0.0;
    // Indexed as tables.Tables() returns them, so slot i of every case names the same table.
    std::array<TableFigure, TDataModule2::kTableCount> tables{};
};

std::vector<CaseFigures>& Results() {
    static std::vector<CaseFigures> results;
    return results;
}

TElement* FirstOverflowTank(const TCadModel& model) {
    for (const auto& shape : model.Shapes())
        if (TElement* e = shape->Element(); e && e->Kind() == ElementKind::OverflowTank)
            return e;
    return nullptr;
}

bool RunCase(int districts, bool animate, CaseFigures& r) {
    TCadModel model;
    NetworkBuilder net{model};
    bench::BuildScalableNetwork(net, districts, bench::GoerlitzRainFile(WorkDirectory()));
    TDataModule2 tables;
    TSimulation sim(net.Root(), tables);
    auto start = std::chrono::steady_clock::now();
    // Runs from 1 January 1991 to 1 January 2021, the kYears years; only this call is timed, not
    // the build or the save.
    const TSimulation::Outcome outcome =
        sim.Run(ComposeDateTime(kFirstYear, 1, 1), 0.0, ComposeDateTime(kFirstYear + kYears, 1, 1),
                0.0, animate ? FirstOverflowTank(model) : nullptr);
    r.runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.elements = int(sim.Elements.size() + sim.Gauges.size());
    r.animation = animate;
    r.peakKiB = PeakResidentKiB();

    // Named after the child's pid and removed again at once, so only the file sizes survive in the
    // figures.
    const std::filesystem::path setDir = WorkDirectory() / ("set_" + std::to_string(::getpid()));
    std::filesystem::create_directories(setDir);
    std::string message;
    start = std::chrono::steady_clock::now();
    const bool saved = SaveResultSet(tables, setDir / "Lauf.SIM", message);
    r.saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& entry : std::filesystem::directory_iterator(setDir))
        r.setBytes += double(entry.file_size());
    std::filesystem::remove_all(setDir);

    const auto all = tables.Tables();
    for (std::size_t i = 0; i < all.size(); ++i) {
        TDataTable& t = *all[i];
        TableFigure& f = r.tables[i];
        std::strncpy(f.name, t.Name().c_str(), sizeof f.name - 1);
        f.rows = t.RecordCount();
        const double before = HeapInUse();
        // Emptying frees the rows, so the heap difference around it is what they held; it must
        // follow the save, which still needs the rows.
        t.EmptyDataSet();
        f.bytes = before - HeapInUse();
    }
    // The figures are filled even on failure; the caller decides from this result whether to use
    // them.
    return outcome == TSimulation::Outcome::Finished && saved;
}

// Runs RunCase in a forked child, so that VmHWM and the heap are the case's own, and passes its
// figures back as raw bytes through a pipe.
bool RunCaseApart(int districts, bool animate, CaseFigures& r) {
    int channel[2];
    if (::pipe(channel) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(channel[0]);
        CaseFigures own;
        const bool ok = RunCase(districts, animate, own);
        // The whole struct goes out in one write; the exit status tells the parent whether the
        // run, the save and the write all succeeded.
        const bool sent = ::write(channel[1], &own, sizeof own) == ssize_t(sizeof own);
        ::_exit(ok && sent ? 0 : 1);
    }
    ::close(channel[1]);
    // Reads until the struct is complete, since a pipe read may return fewer bytes than asked; 0
    // means the child closed its end early, and a negative value means an error.
    std::size_t received = 0;
    auto* bytes = reinterpret_cast<char*>(&r);
    while (received < sizeof r) {
        const ssize_t n = ::read(channel[0], bytes + received, sizeof r - received);
        if (n <= 0)
            break;
        received += std::size_t(n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return received == sizeof r && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double TotalBytes(const CaseFigures& r) {
    double total = 0.0;
    for (const TableFigure& t : r.tables)
        total += t.bytes;
    return total;
}

void BM_ResultTables(benchmark::State& state) {
    // Maps the element argument to districts of about ten elements: 100 gives 105/10 = 10
    // districts, 400 gives 40, and any value below 15 gives 1.
    const int districts = std::max(1, int(state.range(0) + 5) / 10);
    const bool animate = state.range(1) != 0;
    // Converts the rain once in the parent, so every child finds the static path set and the file
    // already written.
    bench::GoerlitzRainFile(WorkDirectory());
    for (auto _ : state) {
        CaseFigures r;
        if (!RunCaseApart(districts, animate, r)) {
            state.SkipWithError("the run or the save did not finish");
            break;
        }
        // With UseManualTime the reported time is the child's run seconds, which leave out the
        // fork, the build and the save.
        state.SetIterationTime(r.runSeconds);
        Results().push_back(r);
        state.counters["elements"] = r.elements;
        state.counters["tables_MiB"] = TotalBytes(r) / 1048576.0;
        state.counters["peak_MiB"] = r.peakKiB / 1024.0;
        state.counters["set_MiB"] = r.setBytes / 1048576.0;
        state.counters["save_s"] = r.saveSeconds;
    }
}
BENCHMARK(BM_ResultTables)
    ->ArgNames({"elements", "animation"})
    ->Args({100, 0})
    ->Args({400, 0})
    ->Args({100, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void PrintTables() {
    const std::vector<CaseFigures>& cases = Results();
    if (cases.empty())
        return;
    std::printf("\nRows and heap per result table after %d years (KiB; bytes per row)\n", kYears);
    std::printf("%-24s", "table");
    for (const CaseFigures& c : cases)
        std::printf(" | %4d el.%s %22s", c.elements, c.animation ? " +anim" : "      ", "");
    std::printf("\n");
    // One line per table, named after the first case; every case holds kTableCount figures in the
    // same order.
    for (std::size_t i = 0; i < cases.front().tables.size(); ++i) {
        std::printf("%-24s", cases.front().tables[i].name);
        for (const CaseFigures& c : cases) {
            const TableFigure& t = c.tables[i];
            // Bytes per row is 0 for an empty table instead of a division by zero.
            std::printf(" | %9lld rows %9.0f KiB %5.0f B", t.rows, t.bytes / 1024.0,
                        t.rows ? t.bytes / double(t.rows) : 0.0);
        }
        std::printf("\n");
    }
    std::printf("%-24s", "all tables (MiB)");
    for (const CaseFigures& c : cases)
        std::printf(" | %34.1f MiB", TotalBytes(c) / 1048576.0);
    std::printf("\n%-24s", "result set on disk (MiB)");
    for (const CaseFigures& c : cases)
        std::printf(" | %34.1f MiB", c.setBytes / 1048576.0);
    std::printf("\n%-24s", "peak resident (MiB)");
    for (const CaseFigures& c : cases)
        std::printf(" | %34.1f MiB", c.peakKiB / 1024.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTables();
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirectory(), ignored);
    return 0;
}
