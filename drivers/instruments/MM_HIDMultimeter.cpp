#include "drivers/instruments/MM_HIDMultimeter.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t ReportSize = HidMeterReportSize;
constexpr std::size_t ReadLimit = 900;         // bytes of reports per poll
constexpr Byte NoPayload = 0xF0;

constexpr Byte SetupVC9x0[] = {0x00, 0x18, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};   // baud field 2328
constexpr Byte SetupVC1008[] = {0x00, 0x80, 0x25, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};  // 9600
constexpr Byte RequestVC1008[] = {0x00, 0x02, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr Byte SetupUT803[] = {0x00, 0x00, 0x4B, 0x00, 0x00, 0x02};                      // 19200
constexpr Byte SetupUT803II[] = {0x00, 0x00, 0x4B, 0x00, 0x00, 0x03};
constexpr Byte SetupVC850[] = {0x00, 0x60, 0x09, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};   // 2400
constexpr Byte SetupVC870[] = {0x00, 0x80, 0x25, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};   // 9600
constexpr Byte RequestM3890D[] = {0x00, 0x41, 0x41};

// By TCable.
const TCableRow Cables[] = {
    {.Setup = SetupVC9x0, .Framing = TReportFraming::Reports, .End = {0x0D, 0x0D}, .Lead = 0x8A,
     .ClearAtEveryEnd = true, .Rule = TLengthRule::MoreThan, .Length = 10, .NoData = 20},
    {.Setup = SetupVC9x0, .Framing = TReportFraming::Reports, .End = {0xE1, 0xE8}, .FrameBytes = 14,
     .Rule = TLengthRule::MoreThan, .Length = 13, .NoData = 20},
    {.Setup = SetupVC1008, .Request = RequestVC1008, .Framing = TReportFraming::Reports, .End = {0x5A, 0x5A},
     .Rule = TLengthRule::MoreThan, .Length = 0, .NoData = 20},
    {.Setup = SetupUT803, .Framing = TReportFraming::Chunks, .Mask = 0x3F, .Rule = TLengthRule::Exactly, .Length = 9},
    {.Setup = SetupUT803II, .Framing = TReportFraming::Chunks, .Mask = 0x3F, .Rule = TLengthRule::Exactly, .Length = 9},
    {.Setup = SetupVC850, .Framing = TReportFraming::Chunks, .Rule = TLengthRule::MoreThan, .Length = 10},
    // The frame's own format gives the VC870 on USB more than 19 bytes.
    {.Setup = SetupVC870, .SetupPauseMs = 100, .Framing = TReportFraming::Marked, .Rule = TLengthRule::MoreThan,
     .Length = 19},
    {.Setup = SetupUT803, .Framing = TReportFraming::Chunks, .Mask = 0x3F, .KeepEnd = true, .Rule = TLengthRule::Exactly,
     .Length = 14, .AlternateFormat = true},
    // Two 9-byte reports a frame, the second ending in FAh.
    {.Request = RequestM3890D, .Framing = TReportFraming::Whole, .End = {0xFA, 0xFA}, .ClearAtEveryEnd = true,
     .Rule = TLengthRule::MoreThan, .Length = 17, .NoData = 0, .LineLimit = 20},
};

constexpr Byte FormatRetries = 30;

} // namespace

const TCableRow& CableRow(TCable cable)
{
    return Cables[static_cast<std::size_t>(cable)];
}

// ---- THIDMultimeter

THIDMultimeter::THIDMultimeter(const TCableRow& row, std::unique_ptr<TMeterDecoder> decoder)
    : TMultimeter(true), PollTimer(200, [this] { PollTick(); }), row_(row), decoder_(std::move(decoder))
{
    decoder_->SetChannels(*this);
    SetHasData(false);
    PollTimer.SetEnabled(true);
}

THIDMultimeter::~THIDMultimeter()
{
    StopTimers();
}

void THIDMultimeter::StopTimers()
{
    PollTimer.SetEnabled(false);
}

void THIDMultimeter::PollTick()
{
    PollRequest();
    ReadReports();
}

void THIDMultimeter::Decode()
{
    decoder_->Decode(LineText, *this);
}

bool THIDMultimeter::ReadOneReport(std::vector<Byte>& report)
{
    report.clear();
    if (!Transport || Transport->ReadReport(report_) <= 0)
        return false;
    report.assign(report_.begin(), report_.end());
    return true;
}

bool THIDMultimeter::ReadQueuedReports(std::vector<Byte>& reports, std::size_t maxBytes)
{
    reports.clear();
    std::vector<Byte> report;
    // A failing read ends the reading; what came before it is kept.
    while (reports.size() < maxBytes && ReadOneReport(report)) {
        const std::size_t room = maxBytes - reports.size();
        reports.insert(reports.end(), report.begin(), report.begin() + std::min(room, report.size()));
    }
    return !reports.empty();
}

void THIDMultimeter::SetupCable()
{
    if (row_.Setup.empty() || !Transport || !Transport->IsOpen())
        return;
    TDeviceBytes report = TDeviceBytes(row_.Setup.data(), row_.Setup.size() - (row_.AlternateFormat ? 1 : 0));
    if (row_.AlternateFormat) {
        report.Append(FormatByte);
        FormatRetry = FormatRetries;
    }
    Transport->SetFeature(report);
}

void THIDMultimeter::PollRequest()
{
    const bool sent = row_.Request.empty() ||
                      (Transport && Transport->Write(TDeviceBytes(row_.Request.data(), row_.Request.size())));
    if (row_.NoData == 0) {
        if (!sent) {
            SetHasData(false);
            ClearValues();
        }
        return;
    }
    SetHasData(NoDataCount != 0);
    if (NoDataCount != 0) {
        --NoDataCount;
        if (row_.AlternateFormat)
            FormatRetry = FormatRetries;
        return;
    }
    ClearValues();
    if (!row_.AlternateFormat)
        return;
    if (FormatRetry != 0) {
        --FormatRetry;
        return;
    }
    FormatByte = FormatByte == 2 ? 3 : 2;
    SetupCable();
}

void THIDMultimeter::ReadReports()
{
    std::vector<Byte> read;
    if (row_.Framing == TReportFraming::Whole) {
        if (ReadOneReport(read))
            ParseWhole(read);
        return;
    }
    if (!ReadQueuedReports(read, ReadLimit)) {
        EndUnfinished();
        return;
    }
    if (row_.Framing == TReportFraming::Reports)
        ParseReports(read);
    else
        ParseChunks(std::move(read));
}

std::size_t THIDMultimeter::CutBefore() const
{
    const std::size_t frame = row_.FrameBytes;
    if (frame == 0 || LineText.Size() <= frame)
        return 0;
    return LineText.Size() - frame;
}

void THIDMultimeter::FrameEnded()
{
    // No row has both a lead byte and a frame length.
    const std::size_t before = CutBefore();
    const bool cut = before != 0;
    LineText.DropFront(before);
    const bool passes = row_.Rule == TLengthRule::Exactly ? LineText.Size() == row_.Length
                                                          : LineText.Size() > row_.Length;
    const bool led = row_.Lead == 0 || (!LineText.Empty() && LineText[0] == row_.Lead);
    // The framings that gather a line across reads start the next one empty.
    const bool gathers = row_.Framing == TReportFraming::Reports || row_.Framing == TReportFraming::Whole;
    if (passes && led) {
        if (row_.Lead != 0)
            LineText.DropFront(1);
        FramesRead(true, cut);
        Decode();
        NoDataCount = row_.NoData;
        if (gathers)
            LineText.Clear();
    } else {
        FramesRead(false, true);
        if (gathers && row_.ClearAtEveryEnd)
            LineText.Clear();
    }
}

void THIDMultimeter::ParseReports(const std::vector<Byte>& read)
{
    ReportBuffer.insert(ReportBuffer.end(), read.begin(), read.end());
    std::size_t at = 0;
    // A report is taken only while more than one report's bytes wait: the
    // last one of a read waits for the next poll.
    while (ReportBuffer.size() - at > ReportSize) {
        const Byte* report = ReportBuffer.data() + at;
        at += ReportSize;
        if (report[1] == NoPayload)
            continue;
        const std::size_t count = std::min<std::size_t>(report[1] & 0x0F, ReportSize - 2);
        for (std::size_t k = 0; k < count; ++k) {
            const Byte b = report[2 + k];
            // A frame begins at its lead byte: what came before it without an
            // end is no frame.
            if (row_.Lead != 0 && b == row_.Lead && !LineText.Empty()) {
                FramesRead(false, true);
                LineText.Clear();
            }
            LineText.Append(b);
            if (b == row_.End[0] || b == row_.End[1])
                FrameEnded();
            else if (LineText.Size() > row_.LineLimit)
                LineText.Clear();
        }
    }
    ReportBuffer.erase(ReportBuffer.begin(), ReportBuffer.begin() + static_cast<std::ptrdiff_t>(at));
}

void THIDMultimeter::ParseWhole(const std::vector<Byte>& report)
{
    LineText.Append(report.data(), report.size());
    if (LineText.Size() > row_.LineLimit)
        LineText.Clear();
    if (report.size() >= ReportSize && (report[ReportSize - 1] == row_.End[0] || report[ReportSize - 1] == row_.End[1]))
        FrameEnded();
}
void THIDMultimeter::EndUnfinished()
{
    // A poll without payload is a pause in the meter's stream: what came
    // before it is not continued after it.
    Unfinished = 0;
    UnfinishedCr = false;
}

std::size_t THIDMultimeter::ShortestFrame() const
{
    const std::size_t shortest = row_.Rule == TLengthRule::Exactly ? row_.Length : row_.Length + 1;
    return row_.KeepEnd ? shortest - 2 : shortest;
}

void THIDMultimeter::ParseChunks(std::vector<Byte> read)
{
    for (Byte& b : read)
        b &= row_.Mask;
    std::string payload;
    if (row_.Framing == TReportFraming::Chunks) {
        for (std::size_t i = 0; i < read.size();) {
            const Byte b = read[i++];
            if (b == 0)
                continue;
            const std::size_t count = std::min<std::size_t>(b & 0x0F, read.size() - i);
            payload.append(reinterpret_cast<const char*>(read.data() + i), count);
            i += count;
        }
    } else {
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (read[i] < NoPayload || (read[i] & 0x0F) == 0)
                continue;
            const std::size_t count = std::min<std::size_t>(read[i] & 0x0F, read.size() - i - 1);
            payload.append(reinterpret_cast<const char*>(read.data() + i + 1), count);
        }
    }
    if (payload.empty()) {
        EndUnfinished();
        return;
    }
    // Each poll's bytes stand alone. The first line here ends one the last
    // polls began: when they began it with too few bytes for a frame, it is
    // a frame's tail, which read would show its bytes in the wrong places.
    // Begun with enough, they were a frame whose end was lost, and this line
    // is whole. A CR they ended with and an LF here end that line.
    std::size_t from = 0;
    bool tail = Unfinished != 0 && Unfinished < ShortestFrame();
    if (UnfinishedCr && !payload.empty() && payload.front() == '\n') {
        from = 1;
        tail = false;
        Unfinished = 0;
    }
    const std::string_view end = "\r\n";
    std::size_t at = payload.find(end, from);
    if (at == std::string::npos) {
        Unfinished += payload.size() - from;
    } else {
        for (; at != std::string::npos; at = payload.find(end, from)) {
            LineText = TDeviceBytes(std::string_view(payload).substr(from, at - from + (row_.KeepEnd ? end.size() : 0)));
            from = at + end.size();
            if (tail) {
                FramesRead(false, true);
                tail = false;
                continue;
            }
            FrameEnded();
        }
        Unfinished = payload.size() - from;
    }
    UnfinishedCr = payload.back() == '\r';
}
