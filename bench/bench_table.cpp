// The panel table at 100, 3,000 and 30,000 rows: appending a row through the
// table component (at 30,000 the oldest row goes for each new one) and
// painting the table. Both must cost the same at every size: a row is
// appended in constant time and painting draws only the rows in view.
#include "panel/elements/BT_Tabelle.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/elements/StringGrid.h"
#include "support/TestBoard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>

namespace {

// A three-channel table of the given rows, its component fed by a source.
struct TFilledTable {
    explicit TFilledTable(Integer rows)
    {
        component = dynamic_cast<TTabelleBT*>(t.Place("TBTTabelle", 1000, 100));
        component->SetInputCount(5);
        table.SetKanal(3);
        table.resize(400, 300);
        component->SetPanelElement(&table);
        source = t.Place<TBTTestSource>(100, 100);
        source->SetOutputCount(3);
        for (Integer i = 0; i < 3; ++i)
            t.Connect(source, i, component, i);
        source->Values = {1.25, -3.5, 1e6};
        source->Calculate();
        component->ResetForStart();
        while (table.Grid->RowCount() < rows)
            component->AddRow();
    }
    ~TFilledTable() { component->SetPanelElement(nullptr); }

    TTestBoard t;
    TTabelle table;
    TTabelleBT* component = nullptr;
    TBTTestSource* source = nullptr;
};

void BM_TableAddRow(benchmark::State& state)
{
    TFilledTable filled(static_cast<Integer>(state.range(0)));
    for (auto _ : state) {
        filled.component->AddRow();
        // Keep the size: a full table drops a row itself.
        if (filled.table.Grid->RowCount() > state.range(0))
            filled.table.Grid->DeleteRow(1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TablePaint(benchmark::State& state)
{
    TFilledTable filled(static_cast<Integer>(state.range(0)));
    QImage image;
    for (auto _ : state) {
        filled.table.PaintToBitmap(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["painted_rows"] = filled.table.Grid->PaintedRows();
}

} // namespace

BENCHMARK(BM_TableAddRow)->ArgName("rows")->Arg(100)->Arg(3000)->Arg(TTabelleBT::MaxRows);
BENCHMARK(BM_TablePaint)->ArgName("rows")->Arg(100)->Arg(3000)->Arg(TTabelleBT::MaxRows);

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterElementClasses();
    RegisterRows(TabelleRows());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
