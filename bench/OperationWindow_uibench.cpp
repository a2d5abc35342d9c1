// The Delete window over an operation list of about a million files, as the
// user meets it: opening it (the list built from the marks, sorted by the
// layout's column, the columns fitted and the first screen painted), sorting
// by a header click, and checking by a pattern. Each runs on the
// user-interface thread and should stay under 200 ms.
//
// The store: bench::FillAndGroup's with 1,050,000 files and sizes up to
// 200,000 bytes, so that nearly every file has a same-size partner; every
// file of the Same size view is marked. Runs under Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <memory>

#include "bench/VDX_bench_Store.h"
#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_SearchRun.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Settings.h"
#include "ui/VDX_form_Delete.h"
#include "ui/VDX_unit_OperationModel.h"

namespace {

using namespace vdx;

constexpr TViewKind kView = kViewSameSize;

struct TShared {
    TSearchRun run;
    TOperationRun ops{run};
    TSettings settings;
};

TShared& Shared() {
    static TShared* shared = [] {
        auto* s = new TShared;
        bench::FillAndGroup(s->run.Store(), 1'050'000, 200'000);
        MarkAll(s->run.Store(), kView, true);
        return s;
    }();
    return *shared;
}

// The window shown at a usual size with its first screen painted.
void ShowAndPaint(QWidget& window) {
    window.resize(1100, 750);
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
}

// The Delete window over a list built afresh, shown and painted as it
// opens; null (the benchmark skipped) when the list cannot be built.
std::unique_ptr<Tform_Delete> OpenWindow(benchmark::State& state, TShared& s) {
    if (s.ops.BuildList(kView) != 0) {
        state.SkipWithError("the list could not be built");
        return nullptr;
    }
    auto window = std::make_unique<Tform_Delete>(nullptr, s.settings, s.ops);
    ShowAndPaint(*window);
    return window;
}

void BM_OpenDeleteWindow(benchmark::State& state) {
    TShared& s = Shared();
    for (auto _ : state) {
        std::unique_ptr<Tform_Delete> window = OpenWindow(state, s);
        if (!window)
            return;
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = s.ops.List().Count();
}
BENCHMARK(BM_OpenDeleteWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the column identifier clicked; each click on the sort column
// reverses the direction, so every iteration really sorts.
void BM_SortByHeaderClick(benchmark::State& state) {
    TShared& s = Shared();
    const std::unique_ptr<Tform_Delete> window = OpenWindow(state, s);
    if (!window)
        return;
    TOperationGrid* grid = window->Grid();
    const int section = grid->Model()->ColumnOf(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        grid->HeaderClicked(section);
        grid->viewport()->repaint();
    }
    state.counters["rows"] = s.ops.List().Count();
}
BENCHMARK(BM_SortByHeaderClick)
    ->Arg(kColName)
    ->Arg(kColPath)
    ->Arg(kColSize)
    ->Arg(kColDate)
    ->Arg(kColMark)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Argument: 1 checks by path, 0 by name. Two patterns in turn, so every
// iteration changes the checks of many rows.
void BM_CheckByPattern(benchmark::State& state) {
    TShared& s = Shared();
    const std::unique_ptr<Tform_Delete> window = OpenWindow(state, s);
    if (!window)
        return;
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("cmbPattern"));
    auto* button = window->findChild<QPushButton*>(
        state.range(0) != 0 ? QStringLiteral("btnCheckPath") : QStringLiteral("btnCheckName"));
    const QString patterns[2] = {
        state.range(0) != 0 ? QStringLiteral("invoice1") : QStringLiteral("photo1"),
        state.range(0) != 0 ? QStringLiteral("draft") : QStringLiteral(".jpg")};
    int turn = 0;
    for (auto _ : state) {
        combo->setEditText(patterns[turn]);
        turn = 1 - turn;
        button->click();
        window->Grid()->viewport()->repaint();
    }
    state.counters["checked"] = s.ops.List().CheckedCount();
    state.counters["rows"] = s.ops.List().Count();
}
BENCHMARK(BM_CheckByPattern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
