// The system components' readers of outside bytes: a sample file played by
// the sampler, a text file loaded by the line reader, a file read byte by
// byte, and the components' records. Input: one selector byte, one parameter
// byte, then the file's or the record's bytes. A playback without loop ends
// within one step per sample and one more; the lines are never more than the
// line ends plus one; the byte reader shows exactly the file's bytes, then
// the end; a record is read whole or refused with the stream error, and
// what was read writes and reads back to the same record.
#include "FuzzCheck.h"
#include "FuzzComponentRecord.h"
#include "FuzzSupport.h"

#include "components/system/BT_Files.h"
#include "components/system/BT_FrontplatteAktivieren.h"
#include "components/system/BT_Hotkey.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

QTemporaryDir* Folder = nullptr;
TBauteilPin Low, High;

template <class T>
std::unique_ptr<T> Make(const char* name)
{
    return std::unique_ptr<T>(dynamic_cast<T*>(CreateComponent(name)));
}

void WriteData(std::string_view bytes, const char* name)
{
    QFile file(Folder->filePath(QStringLiteral("Data/") + QLatin1String(name)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), qint64(bytes.size()));
}

void PlaySamples(std::uint8_t parameter, std::string_view bytes)
{
    WriteData(bytes, "in.smp");
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    auto sampler = Make<TBTSampler>("TBTSampler");
    const Integer n = parameter % TBTSampler::MaxChannels + 1;
    sampler->SetChannels(n);
    sampler->SamplePeriod = 1;
    sampler->Loop = false;
    sampler->CopyToFile = true;
    sampler->SampleFileName = "in.smp";
    sampler->ResetForStart();
    sampler->Inputs[0].Source = &High;
    sampler->Inputs[1].Source = &Low;
    const std::size_t steps = bytes.size() / (4 * std::size_t(n)) + 2;
    for (std::size_t i = 0; i < steps; ++i) {
        clock.AdvanceMs(1);
        sampler->Calculate();
    }
    FUZZ_CHECK(!sampler->Active);
    sampler->SimulationStopped();
}

void LoadLines(std::uint8_t parameter, std::string_view bytes)
{
    WriteData(bytes, "Lines.txt");
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    lines->ResetForStart();
    const auto ends = std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
    FUZZ_CHECK(lines->Lines.size() <= std::size_t(ends) + 1);
    TBauteilPin index;
    lines->Inputs[0].Source = &index;
    for (Integer i = -1; i <= Integer(lines->Lines.size()); ++i) {
        index.SetValue(i + (parameter & 1 ? 0.5L : 0.0L));
        lines->Calculate();
        const Int64 k = lines->LastIndex;
        const bool inside = k >= 0 && k < Int64(lines->Lines.size());
        FUZZ_CHECK((lines->Outputs[0].Value >= 2.5L) == inside);
        FUZZ_CHECK(!inside || lines->Outputs[1].GetText() == lines->Lines[std::size_t(k)]);
    }
}

void ReadBytes(std::string_view bytes)
{
    WriteData(bytes, "Bytes.txt");
    auto reader = Make<TBTFileRead>("TBTFileRead");
    reader->ResetForStart();
    TBauteilPin clock;
    reader->Inputs[0].Source = &clock;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        clock.SetValue(5.0L);
        reader->Calculate();
        clock.SetValue(0.0L);
        reader->Calculate();
        Integer shown = 0;
        for (Integer b = 0; b < 8; ++b)
            shown |= (reader->Outputs[TBTFileRead::BitOutput(b)].Value >= 2.5L) << b;
        const bool more = i < bytes.size();
        FUZZ_CHECK((reader->Outputs[0].Value >= 2.5L) == more);
        FUZZ_CHECK(shown == (more ? Integer(static_cast<Byte>(bytes[i])) : 0));
    }
}

void ReadRecord(std::uint8_t parameter, std::string_view bytes)
{
    static const char* const Classes[] = {"TBTFPActivate", "TBTHotkey_Empfangen", "TBTHotkey_Senden",
                                          "TBTMesswertRecorder", "TBTSampler", "TBTFileRead",
                                          "TBTFileReadLine", "TBTFileWrite"};
    const char* name = Classes[parameter % std::size(Classes)];
    const Byte version = parameter & 0x80 ? 39 : 46;
    CheckComponentRecord(name, version, bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Folder = new QTemporaryDir();
    QDir(Folder->path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(Folder->path().toStdString() + "/");
    for (const auto rows : {&FrontplatteAktivierenRows, &HotkeyRows, &MesswertrekorderRows, &SamplerRows, &FileRows})
        RegisterRows(rows());
    High.SetValue(5.0L);
    Low.SetValue(0.0L);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t selector = input.Byte();
    const std::uint8_t parameter = input.Byte();
    const std::string_view rest = input.Rest();
    switch (selector % 4) {
    case 0: PlaySamples(parameter, rest); break;
    case 1: LoadLines(parameter, rest); break;
    case 2: ReadBytes(rest.substr(0, 4096)); break;
    default: ReadRecord(parameter, rest); break;
    }
    return 0;
}
