// The data recorder at its fastest: nanoseconds per recorded line of a
// recorder with eight fixed-point channels, time and date, whose |Add input
// falls in every step (one line per step, as with a 1 ms clock); each line
// goes to the file in its step. The file lies in a temporary program folder.
//
// Its switch to UTF-8 after a long recording (10, 100 and 400 MB of
// Windows-1252 lines): the step of the first line with a letter beyond the
// code page as a multiple of a plain line's step ("x step"), the run's end
// right after that step ("stop ms"; it does not wait for the switch), the
// time until the rewritten file has taken the name and the process's memory
// growth at its peak.
//
// The line reader's opening of a file too large to hold (300 MB of lines of
// numbers and UTF-8 letters, in the build's temporary folder): one pass
// through the whole file that notes where lines start and tells whether it
// is UTF-8, in milliseconds per opening.
//
// A stranger's user library read before the question whether to load it:
// a file of about 20 MB whose dynamic table of a million entries has no end,
// under 65,000 dynamic sections. The time until it is refused (the window
// waits for it; well under half a second).
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/LineFile.h"
#include "platform/LibraryFiles.h"
#include "support/ElfShapes.h"
#include "platform/AnsiText.h"
#include "platform/FreedMemory.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

void BM_RecorderLine(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(folder.path().toStdString() + "/");
    RegisterRows(MesswertrekorderRows());
    std::unique_ptr<TBTMesswertRecorder> recorder(
        dynamic_cast<TBTMesswertRecorder*>(CreateComponent("TBTMesswertRecorder")));
    constexpr Integer Channels = 8;
    recorder->Channels = Channels;
    recorder->SetInputCount(Channels + 2);
    recorder->RecordDate = true;
    std::array<TBauteilPin, Channels + 2> pins;
    for (Integer i = 0; i < Channels + 2; ++i) {
        pins[std::size_t(i)].SetValue(i < Channels ? 1.25L * i : 5.0L);
        recorder->Inputs[std::size_t(i)].Source = &pins[std::size_t(i)];
    }
    TBauteilPin& add = pins[Channels];
    recorder->ResetForStart();
    for (auto _ : state) {
        add.SetValue(5.0L);
        recorder->Calculate();
        add.SetValue(0.0L);
        recorder->Calculate();
    }
    recorder->SimulationStopped();
    state.SetItemsProcessed(state.iterations());
    SetProgramFolder("");
}
BENCHMARK(BM_RecorderLine);

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// A recorder writing each line's text alone (no time, no format) into
// Data/<prefix>.TXT of the program folder, its |Add pulsed for each line
// while /RST is high.
struct TLineRecorder {
    explicit TLineRecorder(const char* prefix)
        : Recorder(dynamic_cast<TBTMesswertRecorder*>(CreateComponent("TBTMesswertRecorder")))
    {
        Recorder->FilePrefix = prefix;
        Recorder->RecordTime = false;
        Recorder->Formats[0].Options = {TFormatOption::Unformatted};
        Pins[0].Name = "$T";
        Pins[2].SetValue(5.0L);
        for (std::size_t i = 0; i < Pins.size(); ++i)
            Recorder->Inputs[i].Source = &Pins[i];
    }
    void Add(const AnsiString& text)
    {
        Pins[0].SetText(text);
        Pins[1].SetValue(5.0L);
        Recorder->Calculate();
        Pins[1].SetValue(0.0L);
        Recorder->Calculate();
    }
    std::array<TBauteilPin, 3> Pins;
    std::unique_ptr<TBTMesswertRecorder> Recorder;
};

void BM_RecorderSwitchToUtf8(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto megabytes = state.range(0);
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(folder.path().toStdString() + "/");
    RegisterRows(MesswertrekorderRows());
    TLineRecorder lines("Rec");
    auto& recorder = lines.Recorder;
    const auto line = [&](const AnsiString& text) { lines.Add(text); };
    const QByteArray latin = "Gr\xFC\xDF" "e \x80 1234,56;" + QByteArray(40, 'x') + "\r\n";
    const QByteArray block = latin.repeated(16384);
    const AnsiString letters = QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 230"));
    double letterStep = 0, plainStep = 0, stopTime = 0, switchTime = 0, grown = 0;
    const QDir data(folder.path() + QStringLiteral("/Data"));
    for (auto _ : state) {
        state.PauseTiming();
        recorder->ResetForStart();
        {
            QFile file(QString::fromStdString(recorder->FileName));
            file.open(QIODevice::Append);
            for (qint64 written = 0; written < megabytes << 20; written += block.size())
                file.write(block);
        }
        constexpr int Plain = 1000;
        auto start = Clock::now();
        for (int i = 0; i < Plain; ++i)
            line("1234,56;plain");
        plainStep = std::chrono::duration<double>(Clock::now() - start).count() / Plain;
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKb("VmRSS:");
        state.ResumeTiming();
        start = Clock::now();
        line(letters);
        letterStep = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        const auto stop = Clock::now();
        recorder->SimulationStopped();
        stopTime = std::chrono::duration<double, std::milli>(Clock::now() - stop).count();
        // The file beside goes once it has taken the name.
        while (!data.entryList({QStringLiteral("*.~*")}, QDir::Files | QDir::Hidden).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        switchTime = std::chrono::duration<double>(Clock::now() - start).count();
        grown = double(StatusKb("VmHWM:") - base) / 1024;
        state.ResumeTiming();
    }
    state.counters["x step"] = letterStep / plainStep;
    state.counters["stop ms"] = stopTime;
    state.counters["switch s"] = switchTime;
    state.counters["peak MB"] = grown;
    SetProgramFolder("");
}
BENCHMARK(BM_RecorderSwitchToUtf8)->Arg(10)->Arg(100)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);

// The switch of a long recording (100 and 400 MB) flooded with lines, and
// the recorder deleted right after a stop. Counters: "lines" added during
// the switch (the step adds plain lines as fast as it can until the
// rewritten file has taken the name), "peak MB" the process's growth at
// its peak meanwhile, "kept MB" what it keeps once the switch has ended and
// freed memory is given back, "delete ms" the deletion of a recorder right
// after the stop that followed its first letter line (it does not wait for
// that switch), and "load" beside.
void BM_RecorderFloodedSwitch(benchmark::State& state)
{
    const auto megabytes = state.range(0);
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(folder.path().toStdString() + "/");
    RegisterRows(MesswertrekorderRows());
    const QDir data(folder.path() + QStringLiteral("/Data"));
    const QByteArray block = ("Gr\xFC\xDF" "e \x80 1234,56;" + QByteArray(40, 'x') + "\r\n").repeated(16384);
    const AnsiString letters = QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 230"));
    double lines = 0, peak = 0, kept = 0, deleteMs = 0;
    for (auto _ : state) {
        for (const bool flood : {true, false}) {
            TLineRecorder added(flood ? "Flood" : "Gone");
            auto& recorder = added.Recorder;
            const auto line = [&](const AnsiString& text) { added.Add(text); };
            recorder->ResetForStart();
            {
                QFile file(QString::fromStdString(recorder->FileName));
                file.open(QIODevice::Append);
                for (qint64 written = 0; written < megabytes << 20; written += block.size())
                    file.write(block);
            }
            GiveBackFreedMemory();
            std::ofstream("/proc/self/clear_refs") << "5";
            const long base = StatusKb("VmRSS:");
            line(letters);
            if (flood) {
                for (long n = 0;; ++n) {
                    if (n % 4096 == 0 &&
                        data.entryList({QStringLiteral("*.~*")}, QDir::Files | QDir::Hidden).isEmpty())
                        break;
                    line("1234,56;plain " + std::to_string(n));
                    lines = double(n + 1);
                }
                peak = double(StatusKb("VmHWM:") - base) / 1024;
                recorder->SimulationStopped();
                recorder.reset();
                TLineAppender::WaitForSwitches();
                GiveBackFreedMemory();
                kept = double(StatusKb("VmRSS:") - base) / 1024;
            } else {
                recorder->SimulationStopped();
                const auto start = std::chrono::steady_clock::now();
                recorder.reset();
                deleteMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                TLineAppender::WaitForSwitches();
            }
        }
    }
    state.counters["lines"] = lines;
    state.counters["peak MB"] = peak;
    state.counters["kept MB"] = kept;
    state.counters["delete ms"] = deleteMs;
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        state.counters["load"] = load;
    SetProgramFolder("");
}
BENCHMARK(BM_RecorderFloodedSwitch)->Arg(100)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LargeLineFileOpened(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("Lines.txt"));
    {
        std::ofstream file(name.toStdString(), std::ios::binary);
        std::string block;
        for (int i = 0; i < 10000; ++i)
            block += std::to_string(i) + ";12,5;M\u011B\u0159en\u00ED teploty;" + std::to_string(i * 7) + "\r\n";
        for (std::size_t written = 0; written < (std::size_t(300) << 20); written += block.size())
            file << block;
    }
    for (auto _ : state) {
        TLineFile lines;
        if (!lines.Open(name) || lines.Encoding() != TTextEncoding::Utf8)
            state.SkipWithError("the file was not read as UTF-8");
        benchmark::DoNotOptimize(lines.Count());
    }
}
BENCHMARK(BM_LargeLineFileOpened)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

void BM_EndlessLibraryRefused(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString library = folder.filePath(QStringLiteral("libRegler.so"));
    QFile file(library);
    file.open(QIODevice::WriteOnly);
    file.write(EndlessDynamicTable(1000000, 65000));
    file.close();
    const std::string path = QFile::encodeName(library).toStdString();
    for (auto _ : state) {
        const TLibraryFiles files = ReadLibraryFiles(path);
        if (files.Refused.empty())
            state.SkipWithError("not refused");
        benchmark::DoNotOptimize(files);
    }
    qputenv("XDG_RUNTIME_DIR", kept);
}
BENCHMARK(BM_EndlessLibraryRefused)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
