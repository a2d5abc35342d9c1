// The results grid and the navigator over a million files, as the user
// works with them: opening the Same size view, scrolling to its end, sorting
// by Size and by Path, Mark all, switching views. Each step is timed up to
// and including a synchronous repaint of both grids, with the offscreen
// platform, so what a user waits for is what is measured. The "gridKB"
// counter is the memory the grids and their models take beyond the store.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <memory>

#include "bench/VDX_bench_Store.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "engine/VDX_unit_Views.h"
#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Settings.h"
#include "ui/VDX_unit_ResultsArea.h"
#include "ui/VDX_unit_UniformTableView.h"

namespace {

using namespace vdx;

// Resident memory of the process in KB.
long ResidentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

// The store, the settings and the two grids in a window of a usual size,
// made once for every benchmark.
struct TBench {
    TScanData store;
    TSettings settings;
    QWidget window;
    QTableView* grid = nullptr;
    QTableView* navigator = nullptr;
    std::unique_ptr<TResultsArea> area;
    long gridKb = 0;

    TBench() {
        // Sizes below 60,000 bytes: nearly every file is in Same size.
        bench::FillAndGroup(store, 1'000'000, 60'000);
        InitGlobals(settings, u"DejaVu Sans", 9);
        window.resize(1200, 700);
        grid = new TUniformTableView(&window);
        navigator = new TUniformTableView(&window);
        grid->setGeometry(0, 0, 900, 700);
        navigator->setGeometry(900, 0, 300, 700);
        window.show();
        QApplication::processEvents();
        const long before = ResidentKb();
        area = std::make_unique<TResultsArea>(store, settings, grid, navigator);
        area->Rebuild(1);
        Paint();
        gridKb = ResidentKb() - before;
    }
    // Both grids paint now, as they would on the next frame.
    void Paint() {
        grid->viewport()->repaint();
        navigator->viewport()->repaint();
        grid->horizontalHeader()->viewport()->repaint();
        QApplication::processEvents();
    }
};

TBench& Bench() {
    static TBench* bench = new TBench;
    return *bench;
}

void Counters(benchmark::State& state, TBench& b) {
    state.counters["rows"] = static_cast<double>(b.area->GridModel()->rowCount());
    state.counters["gridKB"] = static_cast<double>(b.gridKb);
}

// Opening Same size from Same name, its order as the user left it.
void BM_OpenSameSize(benchmark::State& state) {
    TBench& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        b.area->Rebuild(0);
        b.Paint();
        state.ResumeTiming();
        b.area->Rebuild(1);
        b.Paint();
    }
    Counters(state, b);
}
BENCHMARK(BM_OpenSameSize)->Unit(benchmark::kMillisecond);

// The same when the view must be sorted first (the first opening after a
// search, or after the sort column changed).
void BM_OpenSameSizeUnsorted(benchmark::State& state) {
    TBench& b = Bench();
    TColumnList& layout = b.settings.Columns(TColumnLayout::Results);
    for (auto _ : state) {
        state.PauseTiming();
        b.area->Rebuild(0);
        layout.ascending = !layout.ascending;
        b.Paint();
        state.ResumeTiming();
        b.area->Rebuild(1);
        b.Paint();
    }
    layout.ascending = true;
    Counters(state, b);
}
BENCHMARK(BM_OpenSameSizeUnsorted)->Unit(benchmark::kMillisecond);

void BM_ScrollToEnd(benchmark::State& state) {
    TBench& b = Bench();
    b.area->Rebuild(1);
    for (auto _ : state) {
        state.PauseTiming();
        b.grid->scrollToTop();
        b.Paint();
        state.ResumeTiming();
        b.grid->scrollToBottom();
        b.Paint();
    }
    Counters(state, b);
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond);

// A header click on Size or Path: the first click sorts ascending, the next
// reverses, as the user's clicks do.
void BM_SortByColumn(benchmark::State& state) {
    TBench& b = Bench();
    b.area->Rebuild(1);
    const int column = static_cast<int>(state.range(0));
    b.area->SelectRow(500'000);
    for (auto _ : state) {
        b.area->SortGridByHeader(column);
        b.Paint();
    }
    Counters(state, b);
}
BENCHMARK(BM_SortByColumn)
    ->Arg(kGridColSize)
    ->Arg(kGridColPath)
    ->Arg(kGridColName)
    ->Unit(benchmark::kMillisecond);

void BM_MarkAll(benchmark::State& state) {
    TBench& b = Bench();
    b.area->Rebuild(1);
    for (auto _ : state) {
        b.area->MarkAll();
        b.Paint();
    }
    Counters(state, b);
}
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond);

// From one view to the next, through all six.
void BM_SwitchViews(benchmark::State& state) {
    TBench& b = Bench();
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % kViewCount;
        b.area->Rebuild(tab);
        b.Paint();
    }
    Counters(state, b);
}
BENCHMARK(BM_SwitchViews)->Unit(benchmark::kMillisecond);

} // namespace
