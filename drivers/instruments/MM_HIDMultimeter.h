// The decoders of instruments on USB HID: the meters behind a USB adapter
// cable and the meters with a HID interface of their own. THIDMultimeter
// holds the channel model of every decoder and is fed by polling on the main
// thread: every 200 ms it sends the model's request, reads the queued input
// reports and hands complete meter frames to Decode. THIDCableMultimeter is
// the adapter cable: its set-up report (the serial line behind the cable),
// its no-data count and one of the three report framings, all from a row;
// a meter format on a cable derives from it and decodes LineText.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"
#include "platform/Hid.h"

#include <span>

class THIDMultimeter : public TMultimeter {
public:
    THIDMultimeter();
    ~THIDMultimeter() override;

    THidHandle Handle = InvalidHidHandle;   // the open device, given by the port
    TClockTimer PollTimer;                  // 200 ms, from construction
    AnsiString LineText;                    // the frame being assembled or last decoded
    Cardinal SetupPauseMs = 0;              // the cable wants this pause before its set-up

    // PollRequest, then ReadReports.
    virtual void PollTick();
    // LineText into channel values and DisplayText. Base: channel 1 := 0.
    virtual void Decode();
    // Base: nothing.
    virtual void PollRequest();
    virtual void ReadReports();
    virtual void SetupCable();

protected:
    // The input reports waiting, at most maxBytes in all, each in the layout
    // the meter protocols count: the report number first (0 for a device
    // that does not number its reports). False when nothing was read.
    bool ReadQueuedReports(std::vector<Byte>& reports, std::size_t maxBytes) const;
    // One report, or none (false).
    bool ReadOneReport(std::vector<Byte>& report) const;
};

// The three ways the cables frame the meter's bytes in their reports.
enum class TReportFraming : Byte {
    // 9-byte reports kept across polls; byte 1 F0h no payload, else its low
    // nibble counts the payload bytes after it; a frame ends at an end byte.
    Reports,
    // This read only: a zero byte is skipped, any other byte's low nibble
    // counts the payload after it; a frame ends at CR LF.
    Chunks,
    // This read only: every byte of F0h or more counts the payload after it
    // by its low nibble; a frame ends at CR LF.
    Marked,
};

// How a frame's length is accepted.
enum class TLengthRule : Byte { MoreThan, Exactly };

struct TCableRow {
    std::span<const Byte> Setup = {};     // the feature report; empty: none
    Cardinal SetupPauseMs = 0;
    std::span<const Byte> Request = {};   // an output report sent before every poll's rule; empty: none
    TReportFraming Framing = TReportFraming::Reports;
    Byte Mask = 0xFF;                  // every byte read is and-ed with it (Chunks)
    Byte End[2] = {};                  // Reports: the bytes that end a frame
    Byte Lead = 0;                     // Reports: a frame must begin with it, it is dropped; 0: none
    bool ClearAtEveryEnd = false;      // Reports: an end byte empties a rejected line too
    bool KeepEnd = false;              // Chunks: CR LF stays in LineText
    TLengthRule Rule = TLengthRule::MoreThan;
    std::size_t Length = 0;
    Byte NoData = 30;                  // polls without a frame before the values fall
    bool AlternateFormat = false;      // the last set-up byte switches 2/3 while the cable is silent
};

// The cables, by the decoder class that uses them.
enum class TCable : Byte { VC9x0, VC8x0, VC1008, UT803, UT803II, VC850, VC870, UT61E };
const TCableRow& CableRow(TCable cable);

class THIDCableMultimeter : public THIDMultimeter {
public:
    explicit THIDCableMultimeter(const TCableRow& row);

    std::vector<Byte> ReportBuffer;   // Reports: bytes read but not yet parsed
    Byte NoDataCount = 0;
    Byte FormatRetry = 0;             // AlternateFormat only
    Byte FormatByte = 2;

    // The request (when the row has one), then the no-data rule: HasData
    // while the count runs; it counts down, and at 0 the values fall.
    void PollRequest() override;
    void ReadReports() override;
    void SetupCable() override;

    const TCableRow& Cable() const { return row_; }

private:
    // A frame is complete in LineText: decoded when its length passes.
    void FrameEnded();
    void ParseReports(const std::vector<Byte>& read);
    void ParseChunks(std::vector<Byte> read);

    const TCableRow& row_;
};
