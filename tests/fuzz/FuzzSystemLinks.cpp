// The readers of outside bytes of the system components that reach the world
// outside the board: their records (sound, audio input, program starters,
// window message, user library, e-mail), captured samples through the audio
// input's buffers, and texts that become mail headers and addresses. Input:
// one selector byte, one parameter byte, then the bytes. A record is read
// whole or refused with the stream error, and what was read writes and reads
// back to the same record; the outputs of any samples stay within percent of
// full scale; a header text holds no control character and an accepted
// address none either.
#include "FuzzCheck.h"
#include "FuzzComponentRecord.h"
#include "FuzzSupport.h"

#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_SendMessage.h"
#include "components/system/BT_Sound.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SmtpMail.h"
#include "platform/Stream.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

QTemporaryDir* Folder = nullptr;

template <class T>
std::unique_ptr<T> Make(const char* name)
{
    return std::unique_ptr<T>(dynamic_cast<T*>(CreateComponent(name)));
}

class TFuzzCapture : public TWaveInBackend {
public:
    class TDevice : public TWaveInQueue {
    public:
        void Start() override {}
        void Stop() override {}
    };
    std::vector<AnsiString> DeviceNames() override { return {"Fuzz"}; }
    std::unique_ptr<TWaveInDevice> Open(Integer, const TWaveFormat&, AnsiString&) override
    {
        auto device = std::make_unique<TDevice>();
        Opened = device.get();
        return device;
    }
    TDevice* Opened = nullptr;
};

void ReadRecord(std::uint8_t parameter, std::string_view bytes)
{
    static const char* const Classes[] = {"TBTSound", "TBtSendMessage", "TBTAudioTrigger", "TBTEXE",
                                          "TBTEXEPARAM", "TBTEmailSenden", "TBTDLL"};
    const char* name = Classes[parameter % std::size(Classes)];
    const Byte version = parameter & 0x80 ? 41 : 46;
    CheckComponentRecord(name, version, bytes);
}

void CaptureSamples(std::uint8_t parameter, std::string_view bytes)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    TFuzzCapture capture;
    SetWaveInBackend(&capture);
    {
        auto audio = Make<TBTAudioTrigger>("TBTAudioTrigger");
        audio->DeviceIndex = 1;
        audio->PrepareRun();
        const std::size_t chunk = std::size_t(parameter) * 97 + 1;
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const std::string_view part = bytes.substr(at, chunk);
            if (capture.Opened)
                capture.Opened->Deliver(reinterpret_cast<const Byte*>(part.data()), part.size());
            clock.AdvanceMs(parameter % 300);
            audio->Calculate();
            for (Integer o = 0; o < 2; ++o)
                FUZZ_CHECK(std::fabs(double(audio->Outputs[o].Value)) <= 100.01);
        }
        audio->SimulationStopped();
    }
    SetWaveInBackend(nullptr);
}

void MailTexts(std::string_view bytes)
{
    const std::string text(bytes);
    // A line break only where an encoded header is folded (CR LF and a
    // blank), and no encoded word longer than 75 characters.
    const std::string header = MailHeaderText(text);
    const bool encoded = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const unsigned char c = header[i];
        if (c == '\r') {
            FUZZ_CHECK(encoded && header.compare(i, 3, "\r\n ") == 0);
            FUZZ_CHECK(i - lineStart <= 75);
            i += 2;
            lineStart = i + 1;
            continue;
        }
        FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    }
    FUZZ_CHECK(!encoded || header.size() - lineStart <= 75);
    if (IsSafeMailAddress(text))
        for (const unsigned char c : text)
            FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != '<' && c != '>');
    for (const AnsiString& address : TBTEmailSenden::SplitAddresses(text))
        FUZZ_CHECK(address.find(';') == AnsiString::npos);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Folder = new QTemporaryDir();
    QDir(Folder->path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(Folder->path().toStdString() + "/");
    for (const auto rows : {&SoundRows, &SendMessageRows, &AudioTriggerRows, &ExeRows, &DllRows, &EmailRows})
        RegisterRows(rows());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t selector = input.Byte();
    const std::uint8_t parameter = input.Byte();
    const std::string_view rest = input.Rest();
    switch (selector % 3) {
    case 0: ReadRecord(parameter, rest); break;
    case 1: CaptureSamples(parameter, rest.substr(0, 1 << 20)); break;
    default: MailTexts(rest); break;
    }
    return 0;
}
