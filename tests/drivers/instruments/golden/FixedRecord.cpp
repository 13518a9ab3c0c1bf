// The fixed 14-character records: one record and the overrange channel
// (types 0, 4, 5, 11), four records (type 1), the VC 630/650/670's record
// (type 7); temperatures, "DB", kilohertz, records cut short or followed by
// more, and damaged records.
#include "GoldenFrames.h"

namespace {

using namespace std::string_literals;

// A record: its first 13 characters and the carriage return.
std::string Record(const std::string& text)
{
    return text + "\r";
}

std::vector<TGoldenFrame> FixedRecordFrames()
{
    std::vector<TGoldenFrame> frames;
    const auto add = [&](const std::string& name, Byte type, const std::string& frame, std::vector<double> values,
                         const AnsiString& display) {
        frames.push_back(PresetFrame(name, TMeterBus::Serial, type, frame, std::move(values), display));
    };
    add("Metex_Volt", 0, Record("DC -1.234   V"), {-1.234, 0}, Record("DC -1.234   V"));
    add("Metex_Overload", 0, Record("DC    O.L  mV"), {Unchanged, 5}, Record("DC    O.L  mV"));
    add("Metex_OL", 0, Record("OH     OLMOhm"), {Unchanged, 5}, Record("OH     OLMOhm"));
    add("Metex_TooShort", 0, "DC -1.234   V", {Unchanged, Unchanged}, UnchangedText);
    // A frame is what one window collected: 15 characters are no record.
    add("Metex_RecordAndTheStartOfTheNext", 0, Record("DC -1.234   V") + "x", {Unchanged, Unchanged}, UnchangedText);
    add("Metex_Temperature", 0, Record("TE   0023   C"), {23, 0}, Record("TE   0023  \xB0" "C"));
    add("Metex_Decibel", 0, Record("AC  -12.3  DB"), {-12.3, 0}, Record("AC  -12.3  dB"));
    add("Metex_Exponent", 0, Record("DC 1.2E-3   V"), {0.0012, 0}, Record("DC 1.2E-3   V"));
    // While the display holds "DB" its first "D" is spelt "d": the mode's first.
    add("Metex_DecibelDC", 0, Record("DC   -4.5  DB"), {-4.5, 0}, Record("dC   -4.5  dB"));
    add("Metex_KiloOhm", 0, Record("OH  1.234kOhm"), {1234, 0}, Record("OH  1.234kOhm"));
    add("Metex_FourRecords", 1,
        Record("DC  01.23  mV") + Record("    01.00    ") + Record("AC  00.10   A") + Record("TE   0023   C"),
        {0.00123, 0.001, 0.10, 23.0, 0}, Record("DC  01.23  mV"));
    // A number field without a digit shows no reading: its channel keeps its value.
    add("Metex_FourRecordsOneOverloaded", 1,
        Record("DC  02.50  mV") + Record("    03.00    ") + Record("AC    O.L   A") + Record("TE   0024   C"),
        {0.0025, 0.003, Unchanged, 24.0, 0}, Record("DC  02.50  mV"));
    add("VC6x0_Overload", 7, Record("DC    O.L   V"), {Unchanged}, Record("DC    O.L   V"));
    add("Metex_FourRecordsShort", 1, Record("DC  01.23  mV") + Record("    01.00    "),
        {Unchanged, Unchanged, Unchanged, Unchanged, Unchanged}, UnchangedText);
    add("ME22_MicroAmp", 4, Record("DC  12.50  uA"), {12.5E-6, 0}, Record("DC  12.50  uA"));
    add("ME32_MilliVolt", 5, Record("AC  230.1  mV"), {0.2301, 0}, Record("AC  230.1  mV"));
    add("ME42_NanoFarad", 11, Record("CA  0.470  nF"), {0.47E-9, 0}, Record("CA  0.470  nF"));
    add("VC6x0_KiloHertz", 7, Record("FR  1.234  Hz"), {1234}, Record("FR  1.234 kHz"));
    add("VC6x0_Generator", 7, Record("FG  1.234  Hz"), {1.234}, Record("FG  1.234  Hz"));
    add("VC6x0_MilliVolt", 7, Record("DC -12.34  mV"), {-0.01234}, Record("DC -12.34  mV"));
    // Two answers merged into one window are no frame.
    add("VC6x0_TwoRecords", 7, Record("DC -12.34  mV") + Record("DC -1.234  mV"), {Unchanged}, UnchangedText);
    // A zero byte or a number in no form the meter sends in the number field
    // is a damaged frame; outside it the record reads (the display, which
    // never holds a zero byte, stays).
    add("Metex_ZeroByte", 0, Record("DC -1.2"s + '\0' + "4   V"), {Unchanged, Unchanged}, UnchangedText);
    add("Metex_ZeroByteInTheUnit", 0, Record("DC -1.234"s + '\0' + "  V"), {-1.234, 0}, UnchangedText);
    add("Metex_FourRecordsOneDamaged", 1,
        Record("DC  01.23  mV") + Record("    01.00    ") + Record("AC  1.0.1   A") + Record("TE   0023   C"),
        {Unchanged, Unchanged, Unchanged, Unchanged, Unchanged}, UnchangedText);
    add("VC6x0_Exponent", 7, Record("DC 1.2E-3  mV"), {1.2E-6}, Record("DC 1.2E-3  mV"));
    // A reading beyond what a value holds leaves the channel as it was.
    add("VC6x0_ExponentBeyondAValue", 7, Record("DC 44e302  MV"), {Unchanged}, Record("DC 44e302  MV"));
    add("VC6x0_ZeroByte", 7, Record("DC -12."s + '\0' + "4  mV"), {Unchanged}, UnchangedText);
    return frames;
}

const TGoldenRegistration FixedRecordRegistered(&FixedRecordFrames);

} // namespace
