// The result views and marks on a grouped store of a million files: re-sorting
// a view's rows by a grid column, re-sorting the navigator by a column, and
// marking all rows, one row at a time and group by group. All of them run on
// the user-interface thread, so they have to stay well below a second.
//
// The store: see bench/VDX_bench_Store.h.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "bench/VDX_bench_Store.h"
#include "engine/VDX_unit_Grouping.h"
#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_ScanData.h"
#include "engine/VDX_unit_Views.h"

namespace {

using namespace vdx;

TScanData& SharedStore() {
    static TScanData* store = [] {
        auto* s = new TScanData;
        bench::FillAndGroup(*s, 1'000'000);
        return s;
    }();
    return *store;
}

// Arguments: view slot, row key.
void BM_SortRows(benchmark::State& state) {
    TScanData& store = SharedStore();
    const TViewKind view = ViewOfSlot(static_cast<int>(state.range(0)));
    const int key = static_cast<int>(state.range(1));
    bool ascending = false;
    for (auto _ : state) {
        SortRows(store, view, key, ascending);
        ascending = !ascending;
    }
    state.counters["rows"] = RowCount(store, view);
}
BENCHMARK(BM_SortRows)
    ->Args({0, kRowKeyName})
    ->Args({0, kRowKeySize})
    ->Args({1, kRowKeyName})
    ->Args({1, kRowKeyPath})
    ->Args({1, kRowKeyMark})
    ->Unit(benchmark::kMillisecond);

// Arguments: view slot, navigator code.
void BM_SortNavigator(benchmark::State& state) {
    TScanData& store = SharedStore();
    const TViewKind view = ViewOfSlot(static_cast<int>(state.range(0)));
    const int code = static_cast<int>(state.range(1));
    bool ascending = false;
    for (auto _ : state) {
        SortNavigator(store, view, code, ascending);
        ascending = !ascending;
    }
    state.counters["groups"] = NavigatorCount(store, view);
}
BENCHMARK(BM_SortNavigator)
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 3})
    ->Args({0, 4})
    ->Unit(benchmark::kMillisecond);

void BM_MarkAll(benchmark::State& state) {
    TScanData& store = SharedStore();
    bool on = true;
    for (auto _ : state) {
        MarkAll(store, kViewSameSize, on);
        on = !on;
    }
    state.counters["rows"] = store.Counters(kViewSameSize).m_fileRows;
}
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond);

void BM_ToggleEveryGroup(benchmark::State& state) {
    TScanData& store = SharedStore();
    for (auto _ : state) {
        const std::uint32_t n = NavigatorCount(store, kViewSameName);
        for (std::uint32_t p = 0; p < n; ++p)
            ToggleGroupMarks(store, kViewSameName, TNavPos{p});
    }
    state.counters["groups"] = NavigatorCount(store, kViewSameName);
}
BENCHMARK(BM_ToggleEveryGroup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
