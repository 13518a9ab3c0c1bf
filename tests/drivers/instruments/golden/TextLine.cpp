// The text-line meters: Protek 506 words, VC 350 lines in the meter's own
// character set, VC 635/655/675 lines up to CR, GDM 70x two-channel frames
// (each between two STX, as the poll reads them), VC1008 lines.
#include "GoldenFrames.h"

namespace {

using namespace std::string_literals;

std::vector<TGoldenFrame> TextLineFrames()
{
    std::vector<TGoldenFrame> frames;
    const auto add = [&](const std::string& name, Byte type, const std::string& frame, std::vector<double> values,
                         const AnsiString& display) {
        frames.push_back(PresetFrame(name, TMeterBus::Serial, type, frame, std::move(values), display));
    };
    add("PR506_Volt", 2, "DC -0.123 V\r", {-0.123, 0}, "-0.123 V\r");
    add("PR506_KiloOhm", 2, "OHM 1.50 kohm\r", {1500, 0}, " 1.50 kOhm\r");
    add("PR506_Degree", 2, "TEMP 23.5 ^C\r", {23.5, 0}, " 23.5 \xB0" "C\r");
    add("PR506_Overload", 2, "OHM OL Mohm\r", {Unchanged, 5}, " OL MOhm\r");
    add("PR506_Short", 2, "DC 1\r", {Unchanged, Unchanged}, UnchangedText);
    add("PR506_Exponent", 2, "DC 1.5E-3 V\r", {0.0015, 0}, " 1.5E-3 V\r");
    add("PR506_ExponentBeyondAValue", 2, "OH 1E308 GV\r", {Unchanged, 0}, " 1E308 GV\r");
    add("VC350_KiloHertz", 8, " 1.234  kHz\r", {1234, 0}, " 1.234  kHz");
    add("VC350_KiloOhm", 6, "  1.234 k\xEA \r", {1234, 0}, "  1.234 kOhm");
    add("VC350_Degree", 8, "  23.5  \xF8" "C \r", {23.5, 0}, "  23.5  \xB0" "C ");
    add("VC350_MilliVolt", 8, " -12.3  mV \r", {-0.0123, 0}, " -12.3  mV ");
    // A line without a reading changes nothing, the overrange channel included.
    add("VC350_WrongEnd", 8, " 1.234  kHx\r", {Unchanged, Unchanged}, UnchangedText);
    // A line whose number or unit holds a character no reading has: the
    // display shows it and the overrange ends, channel 1 keeps its value.
    add("VC350_BadNumber", 8, " 1,234  mV \r", {Unchanged, 0}, " 1,234  mV ");
    add("VC350_Plus", 8, "   +1.2  V \r", {Unchanged, 0}, "   +1.2  V ");
    add("VC350_Percent", 8, " 1.234  %  \r", {Unchanged, 0}, " 1.234  %  ");
    add("VC350_BlankInTheNumber", 6, "    1 2  V \r", {Unchanged, 0}, "    1 2  V ");
    // A line read from its middle (a CR among the characters) or with a zero
    // byte is not the meter's display: nothing changes.
    add("VC350_FromItsMiddle", 8, "Hz\r  23.5  \xF8" "C \r", {Unchanged, Unchanged}, UnchangedText);
    add("VC350_ZeroByte", 8, "  2"s + '\0' + ".5  \xF8" "C \r", {Unchanged, Unchanged}, UnchangedText);
    add("VC350_Overload", 8, "   O.L  M\xEA \r", {Unchanged, 5}, UnchangedText);
    frames.push_back({.Name = "VC350_APieceAfterAnOverloadKeepsIt", .Type = 8,
                      .Frames = {" 1.234  kHz\r", "   O.L  M\xEA \r", "  5.6"}, .Values = {1234, 5},
                      .Display = " 1.234  kHz"});
    add("VC6x5_MilliVolt", 13, "  -0.5  mV\r\n", {-0.0005}, "  -0.5  mV");
    add("VC6x5_Plus", 13, "DC+12.5 V\r\n", {12.5}, "DC+12.5 V");
    add("VC6x5_KiloOhm", 13, "OH 4.70 k\xEA\r\n", {4700}, "OH 4.70 kOhm");
    add("VC6x5_Degree", 13, "TE  21.0 \xF8" "C\r\n", {21}, "TE  21.0 \xB0" "C");
    add("VC6x5_CRFirst", 13, "\r\n", {Unchanged}, UnchangedText);
    add("VC6x5_TooLong", 13, "DC  1.234567 mV\r\n", {Unchanged}, UnchangedText);
    add("VC6x5_NoCR", 13, "DC 12 V\n", {Unchanged}, UnchangedText);
    // A zero byte or a number in no form the meter sends: a damaged line.
    add("VC6x5_ZeroByte", 13, "DC 1"s + '\0' + ".5 V\r\n", {Unchanged}, UnchangedText);
    // One record a read: the first line's; the others of the read go.
    add("VC6x5_TwoLinesInOneRead", 13, "DC  1.5 V\r\nDC  2.5 V\r\n", {1.5}, "DC  1.5 V");
    // An overload shows, the channel keeps its reading.
    add("VC6x5_Overload", 13, "  O.L  M\xEA\r\n", {Unchanged}, "  O.L  MOhm");
    add("VC6x5_Exponent", 13, "DC 2.5E3 mV\r\n", {2.5}, "DC 2.5E3 mV");
    add("VC6x5_ExponentBeyondAValue", 13, "DC 1E308 GV\r\n", {Unchanged}, "DC 1E308 GV");
    const auto gdm = [](const std::string& frame) { return "\x02" + frame + "\x02"; };
    add("GDM70x_TwoReadings", 3, gdm(std::string("AC") + " 1.234" + "  mV" + "  " + "50.000" + " kHz"), {0.001234, 50000}, "1.234 mV");
    add("GDM70x_Ohm", 19, gdm(std::string("DC") + " 12.34" + "kOHM" + "  " + " 0.000" + "    "), {12340, 0}, "12.34 kOhm");
    // A frame cut short before its second reading is no frame.
    add("GDM70x_Short", 3, gdm("DC -5.00 V"), {Unchanged, Unchanged}, UnchangedText);
    add("GDM70x_ZeroByte", 3, gdm("AC "s + '\0' + ".234" + "  mV" + "  " + "50.000" + " kHz"),
        {Unchanged, Unchanged}, UnchangedText);
    add("GDM70x_Exponent", 19, gdm(std::string("DC") + "  1E-3" + "   V" + "  " + " 0.000" + "    "), {1E-3, 0},
        "1E-3 V");
    // The VC1008's line as its cable cuts it out: 20 bytes, the number, the
    // unit, the end 5Ah. A reading shows at the seventh line of a new point
    // position.
    const std::string vc1008Zero = std::string(20, '#') + " 1"s + '\0' + ".34" + "mV " + "\x5A";
    frames.push_back(PresetFrame("VC1008_ZeroByte", TMeterBus::Usb, 3, vc1008Zero, {Unchanged}, UnchangedText, 7));
    frames.push_back(PresetFrame("VC1008_MilliVolt", TMeterBus::Usb, 3, std::string(20, '#') + " 12.34" + "mV " + "\x5A",
                                 {0.01234}, " 12.34 mV ", 7));
    // The M-3890D's two reports (each its number 0 first), the second ending
    // in FAh: display 1 "12.34" (P only), display 2 "0050", display 3
    // "-567.8" (S and Q), function 01h: "V", " ", "V". Twice: a frame whose
    // end was lost takes the next one's first report with it (more than 20
    // bytes are thrown away).
    frames.push_back(PresetFrame("M3890D_ThreeDisplays", TMeterBus::Usb, 0,
                                 Bytes({0x00, 0x04, 0x00, 0x12, 0x34, 0x00, 0x01, 0x00, 0x50,
                                        0x00, 0x03, 0x00, 0x56, 0x78, 0x00, 0x00, 0x00, 0xFA}),
                                 {12.34, 50.0, -567.8, 0.0}, "12.34 V", 2));
    return frames;
}

const TGoldenRegistration TextLineRegistered(&TextLineFrames);

} // namespace
