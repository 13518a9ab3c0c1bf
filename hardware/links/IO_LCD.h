// A character LCD with an HD44780-type controller on the parallel port. The
// user composes up to 256 screen pages of inserts (texts, formatted values of
// eight value inputs, bars, time, date); eight select inputs choose the page
// shown. A page is rendered into display lines, and only the lines that
// differ from what the display holds are sent, one bus change per step
// through a command queue, so a slow display never holds up the circuit for
// longer than one command's settling time. The bus lines also appear on the
// component's outputs, with or without a port.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The kinds of insert, in the order of the editor's list and the record.
enum TInsertKind : Byte {
    ikText, ikInt, ikFixed, ikFloat, ikExp, ikHex, ikBool, ikBin, ikBar, ikTime, ikDate, ikString,
};
inline constexpr Integer InsertKindCount = 12;

// What the editor offers for a kind: the value input and which settings of
// the format dialog apply.
struct TInsertKindInfo {
    const char* Name;        // "TEXT", "INT" ... "%BAR"
    bool Channel;            // bound to a value input
    bool Digits, Decimals, HighLow, Sign, Zeros, RightAlign;
};
// The row of a kind; nullptr outside 0..11.
const TInsertKindInfo* InsertKindInfo(Integer kind);

// The character the controller draws as a full block: the bar's cell.
inline constexpr char LcdFullBlock = '\xFF';
// The cell shown for a letter the controller's character set lacks (a letter
// kept beyond Windows-1252): one cell, as every character takes.
inline constexpr char LcdMissingSign = '?';
// Rendered lines hold this many characters.
inline constexpr Integer LcdLineLength = 50;
inline constexpr Integer LcdScreenCount = 256;
inline constexpr Integer LcdTypeCount = 13;

// The display types "1x8" .. "4x20": their names, size and the controller
// address where display line 1..4 starts. An unknown type is one line of one
// character at address 0.
const char* LcdTypeName(Integer type);
Integer LcdRows(Integer type);
Integer LcdColumns(Integer type);
Byte LcdLineAddress(Integer type, Integer line);

// One placed item of a page.
class TInsert {
public:
    Integer Row = 1;          // display line 1..4
    Integer Column = 1;       // column of the first character, from 1
    Byte InsertType = ikText;
    AnsiString Text = "ABC";
    Integer Channel = 0;      // value input 0..7
    Integer Digits = 5;       // digits, bar length or text length
    bool LeadingZeros = false;
    bool ShowSign = true;
    bool RightAlign = true;
    Integer Decimals = 2;
    AnsiString HighText = "HIGH";
    AnsiString LowText = "LOW";

    // The insert's text with the value input of Channel on the given port
    // (its stored value and its text), or, without a port, with the sample
    // that shows the widest text the insert can take. A BIN insert stores "1"
    // and "0" for empty high and low texts.
    AnsiString FormatText(const TIOPort* values);
    // The program list's text: TEXT("ABC"), INT(IN0), TIME ...
    AnsiString Description() const;
    // Every setting.
    void Assign(const TInsert& other);
};

// One screen page: its inserts in program order and the four lines they
// render to.
class TLCDScreen {
public:
    TLCDScreen();
    std::array<AnsiString, 4> Lines;
    std::vector<std::unique_ptr<TInsert>> Inserts;

    // Four lines of 50 blanks, then every insert's text at its place; later
    // inserts overwrite earlier ones and nothing goes beyond column 50 (nor
    // before column 1 or outside lines 1..4, where a record may put it).
    void Render(const TIOPort* values);
    void Assign(const TLCDScreen& other);
};

// One change of the bus: a line (E, RS, R/W) to a level or the data byte,
// then the settling time.
struct TOutputCommand {
    enum : Byte { E = 0, RS = 1, RW = 2, Data = 3 };
    Byte Line = E;
    Byte Value = 0;
    Integer DelayMs = 0;
    bool operator==(const TOutputCommand&) const = default;
};

// "LCD control": the bus lines as component outputs D0..D7, RS, R/W, E, and
// the queue of bus changes with what the display shows.
class TLCDControlPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TLCDControlPort, TDInPort)

public:
    enum : Integer { RS = 8, RW = 9, E = 10 };

    explicit TLCDControlPort(const TPortAccess& access);

    Byte DisplayType = 11;
    std::deque<TOutputCommand> Commands;
    std::array<AnsiString, 4> ShownLines;   // the text last queued for each display line
    bool Backlight = false;
    // The value inputs the shown page reads while running; nullptr otherwise.
    const TIOPort* Values = nullptr;

    void Enqueue(Byte line, Byte value, Integer delayMs);
    std::optional<TOutputCommand> Dequeue();
    void PulseEnable();
    void WriteByte(Byte b, Integer delayMs);
    void SetAddress(Byte address);
    void WriteText(const AnsiString& text);
    void InitDisplay();
    // Renders the page and queues the display lines that changed.
    void ShowScreen(TLCDScreen& page);

    // The backlight, then at most one command on the bus and its settling
    // time (the circuit keeps stepping meanwhile).
    void MachEsJetzt() override;
    // Initialisation queued; the display counts as empty.
    void SimStart() override;
    // Every queued command onto the bus, each held for its settling time (at
    // least 5 ms) without stepping the circuit: the run is stopping.
    void Drain();

private:
    // The command's bus change on the channels and, at a port address, in
    // the registers.
    void Execute(const TOutputCommand& command);
    void WriteBacklight();
    bool HasPort() const;

    const TPortAccess& access_;
};

// "Screen select": SC0..SC7 choose the page.
class TLCDSelectScreenPort : public TDOutPort {
    ZK_CLASS(TLCDSelectScreenPort, TDOutPort)
public:
    TLCDSelectScreenPort();
};

// "Analogue channels": the value inputs $IN0..$IN7 and the backlight BL.
class TLCDAnalogPort : public TDOutPort {
    ZK_CLASS(TLCDAnalogPort, TDOutPort)
public:
    enum : Integer { BL = 8 };
    TLCDAnalogPort();
};

// Its record is written by hand: each page is a counted list of inserts,
// read whole before anything changes.
class TLCD : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TLCD, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TLCD();
    explicit TLCD(const TDeviceRow& row);

    std::array<TLCDScreen, LcdScreenCount> Screens;
    Integer EditorScreen = 0;   // the page last chosen in the editor; not stored
    bool ClearOnStop = false;

    TLCDControlPort& ControlPort() const { return static_cast<TLCDControlPort&>(*Ports[0]); }
    TIOPort& SelectPort() const { return *Ports[1]; }
    TIOPort& AnalogPort() const { return *Ports[2]; }

    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    std::span<const TDeviceField> BaseFields() const override;
    void applyKonfigData() override;
    TDefault_Dlg* createKonfigDialog() override;
    Integer showKonfigDialog() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    Integer editorResult_ = 0;   // the settings row's last editor result
};

std::vector<const TDeviceRow*> LcdRows();
