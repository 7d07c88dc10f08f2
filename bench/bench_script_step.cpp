// The management scripts' share of a step: one overflow tank stepped over and over, with and
// without the ten-line tank script of the scripted network, and how long a script that loops
// forever takes to reach the bound on its lines.

#include "bench/scalable_network.h"
#include "core/uKlassen.h"
#include "script/interpreter.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace quelmo;

// A tank under the settlement area, its run bound to a five-minute step.
struct SteppedTank {
    explicit SteppedTank(bool scripted) : net(model) {
        shape = net.Add("RUB", "Becken");
        TBauwerk& tank = Tank();
        tank.QD = 40.0;
        tank.V = 400;
        tank.MaxQKUE = 200.0;
        run.SetStep(5.0);
        run.Recording = true;
        run.Scripts = &interpreter;
        order = ComputeProcessingOrder(net.Root()).Elements;
        interpreter.Bind(&run, net.Root(), order);
        if (scripted) {
            tank.Script = bench::TankScript();
            tank.ScriptActive = true;
            std::vector<std::string> errors;
            prepared = interpreter.PrepareScript(tank.Script, tank.PreparedScript, errors) ==
                       TbbInterpreter::Preparation::Prepared;
        }
        tank.ResetForRun();
        net.Root()->Element()->ResetForRun();
        // Inflows of a wet spell: the tank fills, spills and empties.
        for (std::size_t i = 0; i < inflows.size(); ++i) {
            const double q = i < 24 ? 20.0 + 10.0 * double(i % 7) : 3.0;
            inflows[i].Set(q, 100.0 * q, 10.0 * q, 200.0 * q, 7.2 * q, 2.0 * q, 300.0 * q, 0.0,
                           8.0 * q);
        }
    }
    TBauwerk& Tank() { return *static_cast<TBauwerk*>(shape->Element()); }
    void Step(std::size_t i) {
        TBauwerk& tank = Tank();
        tank.State.Current = inflows[i % inflows.size()];
        tank.Step(run);
        tank.FinishStep();
        net.Root()->Element()->FinishStep();
    }

    TCadModel model;
    NetworkBuilder net;
    TCadShape* shape;
    RunContext run;
    TbbInterpreter interpreter;
    std::vector<TElement*> order;
    std::array<TFrachten, 48> inflows{};
    bool prepared = true;
};

void BM_TankStep(benchmark::State& state) {
    SteppedTank tank(state.range(0) != 0);
    if (!tank.prepared) {
        state.SkipWithError("the tank script does not prepare");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state)
        tank.Step(i++);
    benchmark::DoNotOptimize(tank.Tank().QDRun);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TankStep)->ArgName("scripted")->Arg(0)->Arg(1);

void BM_EndlessLoopBound(benchmark::State& state) {
    SteppedTank tank(false);
    std::vector<std::string> prepared, errors;
    tank.interpreter.PrepareScript({"begin while 1 do x := x + 1 end"}, prepared, errors);
    for (auto _ : state) {
        const auto outcome = tank.interpreter.DoScript(tank.Tank(), prepared);
        if (outcome != TbbInterpreter::Outcome::Endless)
            state.SkipWithError("the loop was not bounded");
    }
}
BENCHMARK(BM_EndlessLoopBound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
