// The meters on USB HID: the meters behind a USB adapter cable and the
// meters with a HID interface of their own. THIDMultimeter is the frame
// assembly of one such meter, on the main thread: every 200 ms it sends the
// model's request, reads the queued input reports, cuts the meter's frames
// out of them by the row of its cable (the set-up report, the request, the
// report framing, the no-data count) and hands each frame to its decoder.
// It holds the channel model the device's port reads.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"
#include "hardware/framework/Transport.h"

#include <memory>
#include <span>
#include <string>

// The ways the cables and meters frame the meter's bytes in their reports.
enum class TReportFraming : Byte {
    // 9-byte reports kept across polls; byte 1 F0h no payload, else its low
    // nibble counts the payload bytes after it; a frame ends at an end byte.
    Reports,
    // A zero byte is skipped, any other byte's low nibble counts the
    // payload after it; a frame ends at CR LF. Each poll's bytes stand
    // alone: a frame split across two polls is lost.
    Chunks,
    // Every byte of F0h or more counts the payload after it by its low
    // nibble; otherwise as Chunks.
    Marked,
    // One report per poll, whole (its number first); a report whose ninth
    // byte is an end byte ends the frame.
    Whole,
};

// How a frame's length is accepted.
enum class TLengthRule : Byte { MoreThan, Exactly };

struct TCableRow {
    std::span<const Byte> Setup = {};     // the feature report; empty: none
    Cardinal SetupPauseMs = 0;
    std::span<const Byte> Request = {};   // an output report sent before every poll's rule; empty: none
    TReportFraming Framing = TReportFraming::Reports;
    Byte Mask = 0xFF;                  // every byte read is and-ed with it (Chunks)
    Byte End[2] = {};                  // Reports, Whole: the bytes that end a frame
    Byte Lead = 0;                     // Reports: a frame must begin with it, it is dropped; 0: none
    bool ClearAtEveryEnd = false;      // Reports, Whole: an end byte empties a rejected line too
    // Reports: a frame of this many bytes ending at its end byte; a line
    // that grew longer (an end byte in a frame cut short stays payload) is
    // the rest of a cut frame before a whole one: only its last bytes are
    // read. 0: the line is read from its start.
    std::size_t FrameBytes = 0;
    bool KeepEnd = false;              // Chunks: CR LF stays in LineText
    TLengthRule Rule = TLengthRule::MoreThan;
    std::size_t Length = 0;
    // Polls without a frame before the values fall; 0: none, the values
    // stay while the meter is silent and fall when the request cannot be
    // written.
    Byte NoData = 30;
    std::size_t LineLimit = 1024;      // Reports, Whole: a longer line without an end is dropped
    bool AlternateFormat = false;      // the last set-up byte switches 2/3 while the cable is silent
};

// The reports the meters and cables speak in: the report number and 8 bytes.
constexpr std::size_t HidMeterReportSize = 9;

// The cables, and the M-3890D's own interface.
enum class TCable : Byte { VC9x0, VC8x0, VC1008, UT803, UT803II, VC850, VC870, UT61E, M3890D };
const TCableRow& CableRow(TCable cable);

class THIDMultimeter : public TMultimeter {
public:
    // The channels are the decoder's; their names German whatever the
    // language.
    THIDMultimeter(const TCableRow& row, std::unique_ptr<TMeterDecoder> decoder);
    ~THIDMultimeter() override;

    // The poll off.
    void StopTimers() override;

    THidTransport* Transport = nullptr;     // the device's reports, given by the device
    TClockTimer PollTimer;                  // 200 ms, from construction
    TDeviceBytes LineText;                  // the frame being assembled or last decoded
    std::vector<Byte> ReportBuffer;         // Reports: bytes read but not yet parsed
    // Chunks, Marked: the bytes of the line the last polls left unfinished,
    // counted, and whether the last of them was CR.
    std::size_t Unfinished = 0;
    bool UnfinishedCr = false;
    Byte NoDataCount = 0;
    Byte FormatRetry = 0;                   // AlternateFormat only
    Byte FormatByte = 2;

    // PollRequest, then ReadReports.
    void PollTick();
    // LineText to the decoder.
    void Decode();
    // The request (when the row has one), then the no-data rule: HasData
    // while the count runs; it counts down, and at 0 the values fall.
    void PollRequest();
    // The reports waiting, cut into frames by the row's framing.
    void ReadReports();
    // The row's feature report, when it has one and the device is open.
    void SetupCable();

    const TCableRow& Cable() const { return row_; }
    TMeterDecoder& Decoder() const { return *decoder_; }

private:
    // The input reports waiting, at most maxBytes in all, each in the layout
    // the meter protocols count: the report number first (0 for a device
    // that does not number its reports). False when nothing was read.
    bool ReadQueuedReports(std::vector<Byte>& reports, std::size_t maxBytes);
    // One report, or none (false).
    bool ReadOneReport(std::vector<Byte>& report);
    // The bytes before the last frame of a line longer than one.
    std::size_t CutBefore() const;
    // A frame is complete in LineText: decoded when its length passes.
    void FrameEnded();
    void ParseReports(const std::vector<Byte>& read);
    void ParseChunks(std::vector<Byte> read);
    // Chunks, Marked: no line was begun.
    void EndUnfinished();
    // Chunks, Marked: the fewest bytes before CR LF that can be a frame.
    std::size_t ShortestFrame() const;
    void ParseWhole(const std::vector<Byte>& report);

    const TCableRow& row_;
    std::unique_ptr<TMeterDecoder> decoder_;
    TDeviceBytes report_;   // the transport reads into it, without allocating
};

using THidMeterPtr = std::unique_ptr<THIDMultimeter, TMeterDeleter>;
