// Long-term simulation benchmark: scalable networks over 1, 10 and 30 years of measured rain.
//
// Rain: the Görlitz five-minute series 1991-2020 (DWD station 01684) converted once per process
// into an M-layout rain file. A period of up to 29 years ends with 2019 (1 year: 2019; 10 years:
// 2010-2019, which has no gaps); 30 years are 1991-2020 as measured, whose winter gaps of 1991 and
// 1992 are simply dry. Years are not repeated or rewritten, so wet and dry steps occur as they
// fell. The one-year cases are for quick comparisons of two builds.
//
// A further case runs the 103-element network with a ten-line management script on each of its
// 20 overflow and clarifier tanks; the summary gives what the script adds per scripted structure
// and step against the plain case of the same size and period.
//
// Every run is made in a child process of its own. Per case it reports the run's wall seconds,
// element-steps per second (stepping components, gauge and settlement area included, times the
// run's steps, over the wall seconds), simulated element-years and catchment-years per second
// (which do not flatter a network that steps every 2.5 minutes rather than every 5), the steps,
// the peak resident memory of the run's process, how much the heap grew from the start of the
// time loop to the end of the run, and how much of that the result rows (events and the
// catchments' per-event records) account for. The summary after the table shows medians and
// whether memory stayed flat in the period.

#include "bench/scalable_network.h"
#include "core/rain_series_converter.h"
#include "core/run_output.h"
#include "core/simulation.h"
#include "core/uKlassen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace quelmo;

// Heap that a run may keep beyond its result rows whatever its period: allocator overhead and the
// buffers of the rain file's lines.
constexpr double kFlatMarginKiB = 64.0;

// Runs write nothing: the benchmark measures the engine, not the result tables.
class NoOutput : public RunOutput {
public:
    void Message(MessageKind, std::string_view, std::string_view) override {}
    void Report(std::string_view, std::string_view, std::string_view) override {}
    void Gauge(std::string_view, std::string_view, std::string_view, std::string_view) override {}
    void Event(int, DateTime, DateTime, std::string_view, bool) override {}
    void Animation(DateTime, double, double, double, double, double, double) override {}
};

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or -1.
double StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = key;
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stod(line.substr(prefix.size()));
    return -1.0;
}

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Heap bytes in use, KiB.
double HeapInUseKiB() {
    return double(::mallinfo2().uordblks) / 1024.0;
}

// Takes the heap in use once, when the time loop reports its first day.
class LoopStartProbe : public RunObserver {
public:
    double heapKiB = -1.0;
    void Progress(DateTime, long long, int) override {
        if (heapKiB < 0.0)
            heapKiB = HeapInUseKiB();
    }
};

const std::filesystem::path& WorkDirectory() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quelmo_bench_" + std::to_string(::getpid()));
    return dir;
}

const std::string& RainFile() {
    static const std::string path = [] {
        std::filesystem::create_directories(WorkDirectory());
        RainConversionInput in;
        in.nonzeroCsvPath =
            QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_nonzero.csv";
        in.missingCsvPath =
            QUELMO_SHARED_DATA_DIR "/rain/dwd_01684_goerlitz_5min_1991-2020_missing.csv";
        in.outputPath = (WorkDirectory() / "goerlitz.REG").string();
        in.stationName = "Goerlitz";
        RainConversionReport report;
        std::string error;
        if (!ConvertDwdRainSeries(in, report, error))
            throw std::runtime_error(error);
        return in.outputPath;
    }();
    return path;
}

struct CaseResult {
    int elements = 0;
    int catchments = 0;
    int years = 0;
    int scripted = 0; // structures running the tank script
    double seconds = 0.0;
    double cpuSeconds = 0.0; // processor time of the run, less disturbed on a shared machine
    double elementStepsPerSecond = 0.0;
    double elementYearsPerSecond = 0.0;
    double catchmentYearsPerSecond = 0.0;
    long long steps = 0;
    double peakKiB = 0.0;
    double growthKiB = 0.0; // heap growth from the loop's start to the run's end
    double rowsKiB = 0.0;   // bytes held by result rows at the end
};

std::vector<CaseResult>& Results() {
    static std::vector<CaseResult> results;
    return results;
}

double ResultRowsKiB(const TSimulation& sim) {
    double bytes = double(sim.Events.capacity() * sizeof(TEreignis));
    for (const TElement* e : sim.Elements)
        if (IsCatchmentKind(e->Kind()))
            bytes += double(static_cast<const TKEZ*>(e)->EventStarts().capacity() * sizeof(double));
    return bytes / 1024.0;
}

// Builds the network and runs it once; fills everything but the case's key.
bool RunCase(int size, int years, bool scripts, CaseResult& r) {
    const int lastYear = years <= 29 ? 2019 : 2020;
    const int firstYear = lastYear - years + 1;
    const int districts = std::max(1, (size + 5) / 10);

    TCadModel model;
    NetworkBuilder net{model};
    bench::BuildScalableNetwork(net, districts, RainFile());
    r.scripted = scripts ? bench::AddTankScripts(model) : 0;
    NoOutput output;
    LoopStartProbe probe;
    TSimulation sim(net.Root(), output, &probe);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    const TSimulation::Outcome outcome =
        sim.Run(ComposeDateTime(firstYear, 1, 1), 0.0, ComposeDateTime(lastYear + 1, 1, 1), 0.0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    r.elements = int(sim.Elements.size() + sim.Gauges.size());
    r.steps = sim.Steps;
    r.catchments = int(std::count_if(sim.Elements.begin(), sim.Elements.end(),
                                     [](const TElement* e) { return IsCatchmentKind(e->Kind()); }));
    r.elementStepsPerSecond = double(r.elements) * double(sim.Steps) / r.seconds;
    r.elementYearsPerSecond = double(r.elements) * years / r.seconds;
    r.catchmentYearsPerSecond = double(r.catchments) * years / r.seconds;
    r.peakKiB = StatusKiB("VmHWM:");
    r.growthKiB = HeapInUseKiB() - probe.heapKiB;
    r.rowsKiB = ResultRowsKiB(sim);
    return outcome == TSimulation::Outcome::Finished;
}

// Runs the case in a child process, so that its peak memory is its own and not that of the
// cases before it.
bool RunCaseApart(int size, int years, bool scripts, CaseResult& r) {
    int channel[2];
    if (::pipe(channel) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(channel[0]);
        CaseResult own;
        const bool ok = RunCase(size, years, scripts, own);
        const bool sent = ::write(channel[1], &own, sizeof own) == ssize_t(sizeof own);
        ::_exit(ok && sent ? 0 : 1);
    }
    ::close(channel[1]);
    const bool received = ::read(channel[0], &r, sizeof r) == ssize_t(sizeof r);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunSimulation(benchmark::State& state, bool scripts) {
    const int size = int(state.range(0));
    const int years = int(state.range(1));
    RainFile();
    for (auto _ : state) {
        CaseResult r;
        if (!RunCaseApart(size, years, scripts, r)) {
            state.SkipWithError("the run did not finish");
            break;
        }
        r.years = years;
        state.SetIterationTime(r.seconds);
        Results().push_back(r);
        state.counters["elements"] = r.elements;
        state.counters["steps"] = double(r.steps);
        state.counters["cpu_s"] = r.cpuSeconds;
        state.counters["el_steps/s"] = r.elementStepsPerSecond;
        state.counters["el_years/s"] = r.elementYearsPerSecond;
        state.counters["ca_years/s"] = r.catchmentYearsPerSecond;
        state.counters["peak_MiB"] = r.peakKiB / 1024.0;
        state.counters["growth_KiB"] = r.growthKiB;
        state.counters["rows_KiB"] = r.rowsKiB;
        if (scripts)
            state.counters["scripted"] = r.scripted;
    }
}

void BM_Simulation(benchmark::State& state) {
    RunSimulation(state, false);
}
BENCHMARK(BM_Simulation)
    ->ArgNames({"elements", "years"})
    ->ArgsProduct({{20, 100, 400}, {1, 10, 30}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The same network with the ten-line tank script on every overflow and clarifier tank.
void BM_ScriptedTanks(benchmark::State& state) {
    RunSimulation(state, true);
}
BENCHMARK(BM_ScriptedTanks)
    ->ArgNames({"elements", "years"})
    ->Args({100, 10})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Medians over repetitions, and the memory verdict: the growth while the loop ran, less what the
// result rows hold, must stay within a margin for every period.
void PrintSummary() {
    std::map<std::tuple<int, int, int>, std::vector<CaseResult>> cases;
    for (const CaseResult& r : Results())
        cases[{r.elements, r.years, r.scripted}].push_back(r);
    if (cases.empty())
        return;
    std::printf("\n%8s %5s %8s %5s %10s %8s %14s %11s %11s %10s %9s %11s %9s %5s\n", "elements",
                "years", "scripted", "runs", "wall_s", "cpu_s", "el_steps/s", "el_years/s",
                "ca_years/s", "steps", "peak_MiB", "growth_KiB", "rows_KiB", "flat");
    bool allFlat = true;
    for (const auto& [key, runs] : cases) {
        std::vector<double> seconds, cpu, rates, elementYears, catchmentYears, growth;
        double peak = 0.0, rows = 0.0;
        for (const CaseResult& r : runs) {
            seconds.push_back(r.seconds);
            cpu.push_back(r.cpuSeconds);
            rates.push_back(r.elementStepsPerSecond);
            elementYears.push_back(r.elementYearsPerSecond);
            catchmentYears.push_back(r.catchmentYearsPerSecond);
            growth.push_back(r.growthKiB);
            peak = std::max(peak, r.peakKiB);
            rows = std::max(rows, r.rowsKiB);
        }
        const double g = Median(growth);
        const bool flat = g - rows <= kFlatMarginKiB;
        allFlat = allFlat && flat;
        const auto [elements, years, scripted] = key;
        std::printf("%8d %5d %8d %5zu %10.2f %8.2f %14.4g %11.1f %11.1f %10lld %9.1f %11.0f %9.0f "
                    "%5s\n",
                    elements, years, scripted, runs.size(), Median(seconds), Median(cpu),
                    Median(rates), Median(elementYears), Median(catchmentYears),
                    runs.front().steps, peak / 1024.0, g, rows, flat ? "yes" : "NO");
    }
    // What a tank script adds per scripted structure and step, against the plain case.
    for (const auto& [key, runs] : cases) {
        const auto [elements, years, scripted] = key;
        const auto plain = cases.find({elements, years, 0});
        if (scripted == 0 || plain == cases.end())
            continue;
        auto median = [](const std::vector<CaseResult>& rs, double CaseResult::*field) {
            std::vector<double> v;
            for (const CaseResult& r : rs)
                v.push_back(r.*field);
            return Median(v);
        };
        const double structureSteps = double(scripted) * double(runs.front().steps);
        const double wall =
            median(runs, &CaseResult::seconds) - median(plain->second, &CaseResult::seconds);
        const double cpu =
            median(runs, &CaseResult::cpuSeconds) - median(plain->second, &CaseResult::cpuSeconds);
        std::printf("tank script, %d elements, %d years, %d scripted structures: %.0f ns (wall), "
                    "%.0f ns (processor) per scripted structure-step\n",
                    elements, years, scripted, wall / structureSteps * 1e9,
                    cpu / structureSteps * 1e9);
    }
    std::printf("memory flat in the period (growth beyond the result rows <= %.0f KiB): %s\n",
                kFlatMarginKiB, allFlat ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    std::error_code ignored;
    std::filesystem::remove_all(WorkDirectory(), ignored);
    return 0;
}
