#include "drivers/instruments/MM_Multimeter.h"

#include "drivers/instruments/MM_MeterText.h"
#include "engine/Language.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

// ---- TMultimeter

TMultimeter::TMultimeter(bool germanNames) : germanNames_(germanNames) {}

TMultimeter::~TMultimeter() = default;

void TMultimeter::SetKanalAnz(Integer n)
{
    kanalAnz_ = std::max<Integer>(n, 0);
    values_ = std::make_unique<THandOffCell<double>[]>(static_cast<std::size_t>(kanalAnz_));
    LongNames.clear();
    ShortNames.clear();
    const Integer language = germanNames_ ? 0 : LanguageChoice();
    static constexpr const char* Long[] = {"Kanal ", "Channel ", "Canal "};
    static constexpr const char* Short[] = {"K", "CH", "CH"};
    for (Integer k = 1; k <= kanalAnz_; ++k) {
        LongNames.push_back(Long[language] + std::to_string(k));
        ShortNames.push_back(Short[language] + std::to_string(k));
    }
    ClearValues();
}

Extended TMultimeter::GetValue(Integer n) const
{
    if (n < 1 || n > kanalAnz_)
        return 0.0L;
    return values_[static_cast<std::size_t>(n - 1)].Get();
}

void TMultimeter::SetValue(Integer n, Extended value)
{
    const auto stored = static_cast<double>(value);
    if (n >= 1 && n <= kanalAnz_ && std::isfinite(stored))
        values_[static_cast<std::size_t>(n - 1)].Put(stored);
}

void TMultimeter::ClearValues()
{
    for (Integer k = 0; k < kanalAnz_; ++k)
        values_[static_cast<std::size_t>(k)].Put(0.0);
}

AnsiString TMultimeter::DisplayText() const
{
    return displayText_.Get();
}

bool IsMeterText(std::string_view text)
{
    return text.find('\0') == std::string_view::npos;
}

void TMultimeter::FramesRead(bool whole, bool refused)
{
    if (whole)
        framesRefused_.Put(false);
    else if (refused)
        framesRefused_.Put(true);
}

void TMultimeter::SetDisplayText(const TDeviceBytes& shown)
{
    if (!IsMeterText(shown.View()))
        return;
    displayText_.Put(shown.Text());
    overload_.Put(shown.View().find("O.L") != std::string_view::npos);
}

Extended TMultimeter::UnitFactor(std::string_view unit)
{
    if (unit.empty() || unit == "psi")
        return 1.0L;
    switch (static_cast<unsigned char>(unit[0])) {
    case 'p':
        return 1E-12L;
    case 'n':
        return 1E-9L;
    case 'u':
    case 0xB5:   // "µ"
        return 1E-6L;
    case 'm':
        return 1E-3L;
    case 'k':
    case 'K':
        return 1E3L;
    case 'M':
        return 1E6L;
    case 'G':
        return 1E9L;
    default:
        return 1.0L;
    }
}

AnsiString TMultimeter::TrimSpaces(std::string_view text)
{
    const std::string_view shortText = text.substr(0, 255);
    const auto first = shortText.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = shortText.find_last_not_of(' ');
    return AnsiString(shortText.substr(first, last - first + 1));
}

AnsiString TMultimeter::ExtractNumber(std::string_view text)
{
    static constexpr const char* Set = "+-.0123456789E";
    const auto first = text.find_first_of(Set);
    if (first == std::string_view::npos)
        return {};
    const auto end = text.find_first_not_of(Set, first);
    return AnsiString(text.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first));
}

Extended TMultimeter::NumberValue(std::string_view text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return 0.0L;
    // The part read, in the form from_chars takes: no "+", "." only between digits.
    std::string number;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            number += text[i];
            digits = true;
        } else if (text[i] == '.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0L;
    if (number.back() == '.')
        number.pop_back();
    if (number == "-" || number.empty())
        number += '0';
    if (number[number.front() == '-' ? 1 : 0] == '.')
        number.insert(number.front() == '-' ? 1 : 0, "0");
    // The exponent counts only with a digit in it.
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        const std::size_t firstDigit = j;
        while (j < text.size() && isDigit(text[j]))
            exponent += text[j++];
        if (j > firstDigit)
            number += exponent;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || !std::isfinite(value))
        return 0.0L;
    return value;
}

void SetOverrangeChannels(TMultimeter& meter, Integer n)
{
    meter.SetKanalAnz(n);
    if (n < 1)
        return;
    meter.LongNames.back() = "Overrange";
    meter.ShortNames.back() = "OL";
}

// ---- TMeterDecoder

void TMeterDecoder::SetChannels(TMultimeter& meter) const
{
    meter.SetKanalAnz(1);
}

void TMeterDecoder::Decode(TDeviceBytes&, TMultimeter& meter)
{
    meter.SetValue(1, 0.0L);
}

// ---- TSerialMultimeter

void SetMeterLine(TCate& comm, const TMeterLine& line)
{
    const auto* baud = std::find(std::begin(BaudRateTable), std::end(BaudRateTable), line.Baud);
    comm.SetBaudRate(baud != std::end(BaudRateTable) ? static_cast<TBaudRate>(baud - std::begin(BaudRateTable)) : 6);
    comm.SetDatabits(static_cast<TDataBits>(std::clamp<int>(line.DataBits, 4, 8) - 4));
    comm.SetParity(line.Parity);
    comm.SetStopbits(line.StopBits);
    comm.SetPort(NoPort);
}

namespace {

// A line that fails reads and sends nothing: the watchdog reports the
// silence, as for a meter that is unplugged.
template <class F>
void OnLine(F&& f)
{
    try {
        f();
    } catch (const ECommError&) {
    }
}

// The meter of a code without a protocol asks with "D" and reads channel 1 as 0.
constexpr Byte AskD[] = {'D'};
constexpr TMeterLineRow PlainRow = {.Request = AskD};

// The window reads at most this much at its opening and at its end.
constexpr std::size_t WindowRead = 99;

} // namespace

TSerialMultimeter::TSerialMultimeter() : TSerialMultimeter(PlainRow, std::make_unique<TMeterDecoder>()) {}

TSerialMultimeter::TSerialMultimeter(const TMeterLineRow& row, std::unique_ptr<TMeterDecoder> decoder)
    : WatchdogTimer(row.WatchdogMs > 0 ? row.WatchdogMs : 2000, [this] { WatchdogTick(); }),
      row_(&row), decoder_(std::move(decoder))
{
    TCate& comm = Comm();
    if (row.Framing != TSerialFraming::Polled)
        comm.OnRxChar = [this](TCustomComm&, Integer) { RxChar(); };
    comm.SetReadBufferSize(row.BufferSize);
    comm.SetWriteBufferSize(row.BufferSize);
    comm.SetMultimeter(true);
    comm.SetBisteGDM(row.RtsOn);
    OnLine([&] { SetMeterLine(comm, row.Line); });
    WatchdogTimer.SetEnabled(row.WatchdogMs > 0);
    SetKanalAnz(1);
    SetHasData(false);
    FrameWindowTimer.SetInterval(row.WindowMs);
    FrameWindowTimer.SetResolution(10);
    FrameWindowTimer.OnTimer = [this](TMMTimer&) { FrameTimer(); };
    RequestDelayTimer.SetInterval(std::max<Cardinal>(row.RequestDelayMs, 1));
    RequestDelayTimer.SetResolution(10);
    RequestDelayTimer.OnTimer = [this](TMMTimer&) { SendDelayedRequest(); };
    decoder_->SetChannels(*this);
}

TSerialMultimeter::~TSerialMultimeter()
{
    StopTimers();
    Comm().OnRxChar = nullptr;
}

void TSerialMultimeter::StopTimers()
{
    WatchdogTimer.SetEnabled(false);
    FrameWindowTimer.SetEnabled(false);
    windowOpen_.store(false, std::memory_order_release);
    std::lock_guard guard(delayLock_);
    RequestDelayTimer.SetEnabled(false);
    armed_ = false;
}

void TSerialMultimeter::SetPort(Integer n)
{
    // The window's end must not read a port that is changing.
    FrameWindowTimer.SetEnabled(false);
    windowOpen_.store(false, std::memory_order_release);
    OnLine([&] { Comm().SetPort(n); });
    PortNumber = static_cast<Byte>(n);
    // A frame begun before the port changed is no frame with the bytes after
    // it: joined, they would show a reading the meter never sent.
    FrameText.Clear();
    FrameSeen = false;
    MissCount = 0;
    quietTicks_ = 0;
    decoder_->Reset();
    ClearFramesRefused();
    for (Byte k = 0; k < row_->RequestsOnOpen; ++k)
        OnLine([&] { Request(); });
    Asked();
}

void TSerialMultimeter::Asked()
{
    // Only SetPort and the watchdog ask first, both on the main thread: a
    // window's end asks only once the port was opened.
    if (row_->AskedWatchdogMs != 0 && !row_->Request.empty())
        SetWatchdogInterval(row_->AskedWatchdogMs);
}

void TSerialMultimeter::Decode()
{
    if (!row_->Frames) {
        decoder_->Decode(FrameText, *this);
        return;
    }
    ReadFrames(FrameText, *row_->Frames, *this, [this](TDeviceBytes& frame) {
        SetHasData(true);
        FrameDecoded();
        decoder_->Decode(frame, *this);
        ++framesTaken_;
    });
}

void TSerialMultimeter::Request()
{
    if (row_->LinePower && Line.IsOpen()) {
        Line.SetDTR(true);
        Line.SetRTS(false);
    }
    if (row_->Request.empty())
        return;
    if (row_->RequestDelayMs == 0) {
        SendRequest();
        return;
    }
    std::lock_guard guard(delayLock_);
    // The restart joins the previous pause's thread; its first tick is the
    // whole pause from now.
    RequestDelayTimer.SetEnabled(true);
    armed_ = true;
}

void TSerialMultimeter::SendRequest()
{
    Line.Write(TDeviceBytes(row_->Request.data(), row_->Request.size()));
}

void TSerialMultimeter::SendDelayedRequest()
{
    if (!armed_.exchange(false))
        return;
    OnLine([&] { SendRequest(); });
    // The pause is over: the timer stops until the next request. A request
    // restarting it right now holds the lock and waits for this handler, so
    // the handler only tries.
    std::unique_lock lock(delayLock_, std::try_to_lock);
    if (lock.owns_lock() && !armed_)
        RequestDelayTimer.StopTimer();
}

void TSerialMultimeter::PurgeLine()
{
    OnLine([&] { Line.Purge(); });
}

void TSerialMultimeter::SetWatchdogInterval(Cardinal ms)
{
    if (WatchdogTimer.Interval() != ms)
        WatchdogTimer.SetInterval(ms);
}

void TSerialMultimeter::WatchdogTick()
{
    const bool polled = row_->Framing == TSerialFraming::Polled;
    if (polled) {
        if (Comm().Port() == NoPort)
            return;
        const TDeviceBytes bytes = ReadWaiting(row_->Mask, row_->ReadLimit);
        if (!bytes.Empty()) {
            FrameText += bytes;
            Decode();
        }
    }
    // Without a byte for the row's silent limit, the meter is gone (a cable
    // pulled): a frame it had begun is no frame with what comes once it is
    // back. The window's end is the only other writer, and none is open.
    std::size_t arrived = 0;
    OnLine([&] { arrived = Line.Arrived(); });
    quietTicks_ = arrived != arrivedAtTick_ ? 0 : std::min(quietTicks_ + 1, row_->SilentLimit);
    arrivedAtTick_ = arrived;
    if (quietTicks_ == row_->SilentLimit && !WindowOpen())
        FrameText.Clear();
    if (FrameSeen.exchange(false)) {
        MissCount = 0;
        return;
    }
    if (!polled) {
        OnLine([&] { Request(); });
        Asked();
        SetHasData(false);
    }
    if (MissCount < row_->SilentLimit)
        ++MissCount;
    if (MissCount != row_->SilentLimit)
        return;
    if (polled)
        SetHasData(false);
    if (row_->SilenceClears)
        ClearValues();
}

TDeviceBytes TSerialMultimeter::ReadWaiting(Byte mask, std::size_t limit)
{
    TDeviceBytes bytes;
    OnLine([&] { bytes = Line.Read(limit); });
    if (mask == 0xFF)
        return bytes;
    TDeviceBytes masked;
    masked.Reserve(bytes.Size());
    for (const Byte b : bytes)
        masked.Append(static_cast<Byte>(b & mask));
    return masked;
}

void TSerialMultimeter::RxChar()
{
    switch (row_->Framing) {
    case TSerialFraming::Polled:
        return;
    case TSerialFraming::Receive: {
        const unsigned taken = framesTaken_;
        FrameText += ReadWaiting(row_->Mask, row_->ReadLimit);
        Decode();
        // A meter that is asked answers one frame per request.
        if (framesTaken_ != taken)
            OnLine([&] { Request(); });
        return;
    }
    case TSerialFraming::Whole:
        SetHasData(true);
        if (!WindowOpen()) {
            FrameText.Clear();
            OpenFrameWindow();
        }
        return;
    case TSerialFraming::Window:
        break;
    }
    SetHasData(true);
    if (WindowOpen())
        return;
    // The first chunk of a burst ends at a zero byte, as the meters' text
    // frames do; the window's end takes the rest whole.
    TDeviceBytes chunk = ReadWaiting(0xFF, WindowRead);
    chunk = chunk.Part(0, chunk.View().find('\0'));
    if (row_->KeepFrameText)
        FrameText += chunk;
    else
        FrameText = std::move(chunk);
    OpenFrameWindow();
}

void TSerialMultimeter::OpenFrameWindow()
{
    // The previous window's thread has ended its work: restarting joins it.
    FrameWindowTimer.SetEnabled(true);
    windowOpen_.store(true, std::memory_order_release);
}

void TSerialMultimeter::FrameTimer()
{
    if (!windowOpen_.load(std::memory_order_acquire))
        return;
    // Whatever happens here, the window closes: the next bytes open another.
    struct TCloser {
        TSerialMultimeter& Meter;
        ~TCloser()
        {
            // Stopped from its own thread, the timer is joined by the next window.
            Meter.FrameWindowTimer.StopTimer();
            Meter.windowOpen_.store(false, std::memory_order_release);
        }
    };
    {
        TCloser closer{*this};
        FrameText += ReadWaiting(0xFF, WindowRead);
        FrameSeen.store(true);
        Decode();
    }
    // Bytes that came after the last read had their receive event while the
    // window was open, which passed them over: handed to the main thread
    // again, they open the next window instead of waiting for another burst.
    if (Line.Available() > 0)
        Comm().PostRxChar();
    OnLine([&] { Request(); });
}

void TMeterDeleter::operator()(TMultimeter* meter) const
{
    if (!meter)
        return;
    meter->StopTimers();
    delete meter;
}
