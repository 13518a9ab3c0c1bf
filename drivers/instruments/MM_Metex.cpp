#include "drivers/instruments/MM_Metex.h"


namespace {

constexpr std::size_t RecordLength = 14;

// The line, the channels and the frame window of a type code.
struct TMetexRow {
    Byte TypeCode;
    Cardinal Baud;
    Integer Channels;
    bool Overrange;
    Cardinal FrameWindowMs;
};
constexpr TMetexRow Rows[] = {
    {0, 1200, 2, true, 200}, {1, 9600, 5, true, 200},  {4, 2400, 2, true, 200},
    {5, 600, 2, true, 400},  {11, 600, 2, true, 400}, {7, 4800, 1, false, 200},
};

const TMetexRow* RowOf(Byte typeCode)
{
    for (const TMetexRow& row : Rows)
        if (row.TypeCode == typeCode)
            return &row;
    return nullptr;
}

struct TRecord {
    AnsiString Mode, Number, Unit;
};

// Record i of the frame, its fields without their blanks.
TRecord RecordOf(const AnsiString& frame, std::size_t i)
{
    const AnsiString record = frame.substr(i * RecordLength, RecordLength);
    return {TMultimeter::TrimSpaces(record.substr(0, 2)), TMultimeter::TrimSpaces(record.substr(2, 7)),
            TMultimeter::TrimSpaces(record.substr(9, 4))};
}

// The display of a temperature gets its degree sign before the "C"; a
// "DB" unit reads "dB".
AnsiString MetexDisplay(AnsiString display)
{
    if (display.find("TM") != AnsiString::npos || display.find("TE") != AnsiString::npos) {
        const auto c = display.find('C');
        if (c != AnsiString::npos && c >= 1)
            display[c - 1] = '\xB0';
    }
    for (auto db = display.find("DB"); db != AnsiString::npos; db = display.find("DB"))
        display[db] = 'd';
    return display;
}

} // namespace

// ---- TMetex

TMetex::TMetex(Byte typeCode)
{
    const TMetexRow* row = RowOf(typeCode);
    if (!row)
        return;
    SetLine(row->Baud, TDataBits::_7, TParity::None, TStopBits::_2);
    SetKanalAnz(row->Channels);
    if (row->Overrange) {
        LongNames.back() = "Overrange";
        ShortNames.back() = "OL";
    }
    FrameWindowTimer.SetInterval(row->FrameWindowMs);
}

void TMetex::SetPort(Integer n)
{
    TSerialMultimeter::SetPort(n);
    try {
        Request();
    } catch (const ECommError&) {
    }
}

void TMetex::Decode()
{
    const Integer n = KanalAnz();
    if (n < 2 || FrameText.size() != static_cast<std::size_t>(n - 1) * RecordLength)
        return;
    const AnsiString display = MetexDisplay(FrameText.substr(0, RecordLength));
    SetDisplayText(display);
    const bool overrange = display.find("OL") != AnsiString::npos || display.find("O.L") != AnsiString::npos;
    SetValue(n, overrange ? 5.0L : 0.0L);
    if (overrange)
        return;
    // A record without a unit takes the factor of the record before it.
    Extended factor = 1.0L;
    for (Integer i = 0; i < n - 1; ++i) {
        const TRecord record = RecordOf(FrameText, static_cast<std::size_t>(i));
        if (!record.Unit.empty())
            factor = UnitFactor(record.Unit);
        SetValue(i + 1, factor * NumberValue(record.Number));
    }
}

// ---- TME32

TME32::TME32(Byte typeCode) : TMetex(typeCode)
{
    RequestDelayTimer.SetInterval(400);
    RequestDelayTimer.SetResolution(10);
    RequestDelayTimer.OnTimer = [this](TMMTimer&) { SendDelayedRequest(); };
}

TME32::~TME32()
{
    std::lock_guard guard(delayLock_);
    RequestDelayTimer.SetEnabled(false);
}

void TME32::Request()
{
    std::lock_guard guard(delayLock_);
    // The restart joins the previous pause's thread; its first tick is the
    // whole pause from now.
    RequestDelayTimer.SetEnabled(true);
    armed_.store(true);
}

void TME32::SendDelayedRequest()
{
    if (!armed_.exchange(false))
        return;
    const Byte request = 'D';
    try {
        Comm.Write(&request, 1);
    } catch (const ECommError&) {
    }
    // The pause is over: the timer stops until the next request. A request
    // restarting it right now holds the lock and waits for this handler, so
    // the handler only tries.
    std::unique_lock lock(delayLock_, std::try_to_lock);
    if (lock.owns_lock() && !armed_.load())
        RequestDelayTimer.StopTimer();
}

// ---- TVC6x0

TVC6x0::TVC6x0(Byte typeCode) : TMetex(typeCode) {}

void TVC6x0::Decode()
{
    const Integer n = KanalAnz();
    if (FrameText.size() != static_cast<std::size_t>(n) * RecordLength)
        return;
    AnsiString display = FrameText.substr(0, RecordLength);
    Extended factor = 1.0L;
    for (Integer i = 0; i < n; ++i) {
        TRecord record = RecordOf(FrameText, static_cast<std::size_t>(i));
        // The meter shows kilohertz but sends "Hz" outside its frequency-generator mode.
        if (record.Unit == "Hz" && record.Mode != "FG") {
            record.Unit = "kHz";
            const auto hz = display.find("Hz");
            if (hz != AnsiString::npos && hz >= 1)
                display[hz - 1] = 'k';
        }
        if (!record.Unit.empty())
            factor = UnitFactor(record.Unit);
        SetValue(i + 1, factor * NumberValue(record.Number));
    }
    SetDisplayText(display);
}
