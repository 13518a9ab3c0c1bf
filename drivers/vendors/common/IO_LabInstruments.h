// Bench instruments on a COM port: the MOTECH LPS-300 power supply (two
// outputs set by text commands, voltages and status read back in turn), the
// Voltcraft MXG-9810A frequency counter (polled readings in a fixed
// 23-character line) and the Voltcraft DIGI 35 CPU power supply (set only,
// three-digit commands). Settings go out once at start, then on change.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The number at the start of a reply's field (after blanks and control
// characters): its sign, digits and "." or "," read as every value text is
// read (ParseValueText), 0 when the field starts with none or with more
// digits than a value holds; what follows them is ignored.
Extended LeadingNumber(const TDeviceBytes& field);

class TMotech_LPS305ControlPort : public TSerialPort {
    ZK_CLASS(TMotech_LPS305ControlPort, TSerialPort)
public:
    // The value no channel yields: every setting is sent once at start.
    static constexpr Integer Unsent = 2147483647;
    TMotech_LPS305ControlPort();

    Extended V1 = Unsent, V2 = Unsent, I1 = Unsent, I2 = Unsent;
    Integer OutputEnable = Unsent, Tracking = Unsent, DigitalSupply = Unsent, Beeper = Unsent, LowCurrent = Unsent;

    // The shortest decimal text of x with "." (up to 15 digits); where that
    // would be an exponent form, which the supply does not read, the value
    // in fixed notation with `decimals` places (its resolution).
    static AnsiString NumberText(Extended x, int decimals);
    void SendChanges();
    void MachEsJetzt() override;
    void SimStart() override;
};

class TMotech_LPS305StatusPort : public TSerialPort {
    ZK_CLASS(TMotech_LPS305StatusPort, TSerialPort)
public:
    static constexpr std::size_t LineLimit = 50;
    // CR-ended replies that keep their first LineLimit characters; the line
    // feed after a CR goes with it when it has come.
    static inline const TLineFramer Lines{.Delimiter = "\r", .Limit = LineLimit,
                                          .AtLimit = TLineFramer::TAtLimit::KeepStart, .DropAfter = 1};
    TMotech_LPS305StatusPort();

    // The time a query's reply takes: the supply answers at once, and at
    // 2400 baud a query and its value line take some 70 ms on the line.
    static constexpr Cardinal QueryAnswerMs = 150;
    Integer QueryState = 0;   // 0 voltage 1, 1 voltage 2, 2 status word
    // The query paired with its reply: asked again only once its reply was
    // given up and the line stayed quiet, so a late reply never answers the
    // next query. The "OK" and "ERROR" lines of the set commands answer no
    // query and are passed over uncounted. A line begun is kept for its
    // rest over later turns, as long as a patient wait since its last byte:
    // the query is not asked again meanwhile, so its rest never ends
    // another query's line.
    TReplyWait ReplyWait = TReplyWait::Answering(QueryAnswerMs, TReplyPace::Marked(TReplyWait::PatientMs));
    TDeviceBytes LineBuffer;

    void SendQuery();
    // A line that came: the awaited query's reply gives its channels; one
    // not of a reply's shape (line noise) is refused and the query asked
    // again.
    void ParseReply(const TDeviceBytes& line);
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }
    void SimStart() override;

private:
    // The whole lines that came, each to ParseReply.
    void TakeLines();
};

class TMotech_LPS305 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TMotech_LPS305, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TMotech_LPS305();
    explicit TMotech_LPS305(const TDeviceRow& row);

    Integer PortCursor = 0;   // the port whose turn it is

    TMotech_LPS305ControlPort& Control() const { return static_cast<TMotech_LPS305ControlPort&>(*Ports[0]); }
    TMotech_LPS305StatusPort& Status() const { return static_cast<TMotech_LPS305StatusPort&>(*Ports[1]); }

    // The two ports take turns, one per step.
    void MachEsJetzt() override;
};

// The channels of one counter line: none unless it is exactly 23
// characters in the frequency mode.
struct TMXGReading {
    Extended Frequency = 0;
    Extended GateTime = 0;
    bool ChannelAB = false;
    bool Hold = false;
    bool Attenuator = false;
};
std::optional<TMXGReading> DecodeMXGLine(const TDeviceBytes& line);

class TVoltcraft_MXG9810AStatusPort : public TSerialPort {
    ZK_CLASS(TVoltcraft_MXG9810AStatusPort, TSerialPort)
public:
    static constexpr std::size_t LineLimit = 50;
    // A reading's characters before its CR.
    static constexpr std::size_t ReadingLength = 23;
    static constexpr Cardinal ReadPauseMs = 200;
    // CR-ended lines that keep their first LineLimit characters.
    static inline const TLineFramer Lines{.Delimiter = "\r", .Limit = LineLimit,
                                          .AtLimit = TLineFramer::TAtLimit::KeepStart};
    TVoltcraft_MXG9810AStatusPort();

    // The longest gate time the counter measures for.
    static constexpr Cardinal LongestGateMs = 10000;
    Cardinal LastRead = 0;
    // No time-out of its own, and a counter that answers once it measured
    // for its gate time (up to 10 s, shown in each reading): the wait covers
    // the gate last shown (the longest before the first reading), so a
    // request is never asked again while the counter measures; one
    // unanswered after it is given up and sent again (the counter may have
    // been switched on late, or its line lost).
    TReplyWait ReplyWait{LongestGateMs};
    TDeviceBytes LineBuffer;

    void SendRequest();
    void ParseReply(const TDeviceBytes& line);
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }
    void SimStart() override;
};

class TVoltcraft_Digi35CPUStatusPort : public TSerialPort {
    ZK_CLASS(TVoltcraft_Digi35CPUStatusPort, TSerialPort)
public:
    static constexpr Integer Unsent = 2147483647;
    TVoltcraft_Digi35CPUStatusPort();

    Extended U = Unsent, I = Unsent;
    Integer Keyboard = Unsent;

    // x * 10 rounded half to even, in at least three digits.
    static std::string ThreeDigits(Extended x);
    void SendChanges();
    void MachEsJetzt() override;
    void SimStart() override;
    // The keyboard is unlocked again before the port closes.
    void SimStop() override;
};

// The frequency counter and the DIGI 35: one port each, the default
// transfer.
class TLabInstrument : public TSerialModule {
    ZK_ROW_BASE_CLASS(TLabInstrument, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TLabInstrument();
    explicit TLabInstrument(const TDeviceRow& row);
};

std::vector<const TDeviceRow*> LabInstrumentRows();
