// The graph file ("*.GRF") of the Y(t) recorder: a text of the program's
// code page, one value a line, lines ended by CR LF. Integers in decimal;
// reals in the 23-character scientific form (" 1.00000000000000E+0001");
// texts as they are (a line break inside one is written as a blank, so the
// file keeps its lines; one an earlier version wrote is read in today's form). The layout: sampling index, time-label and
// unit-label texts, the view and the axis limits, the print headline with the
// version marker "#FileVersion40", time mode and start time (version 40 on),
// the comment lines, the traces with their samples, the annotations. Older
// layouts are read too: version 0 without time mode and start time, and the
// first layout without the sampling index.
#pragma once

#include "panel/instruments/Graf.h"

#include <stdexcept>
#include <vector>

// A graph file that cannot be read or written, or is damaged; the message is
// in the program's language.
class EGraphFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TGraphTrace {
    AnsiString Text;
    AnsiString Name = "Kurve";
    TColor Color = 0x0000FF;
    std::vector<RecorderSample> Samples;
};

// Positions at 80 bits, as the plot area keeps them.
struct TGraphAnnotation {
    AnsiString Text;
    Extended LabelX = 0, LabelY = 0;
    Extended PointX = 0, PointY = 0;
};

struct TGraphFile {
    // The layouts: the first one, and 40, which brought the time mode and
    // the start time.
    static constexpr Integer TimeModeVersion = 40;
    static constexpr Integer CurrentVersion = TimeModeVersion;
    // What a file of the first layout gets: "100 ms".
    static constexpr Integer OldLayoutTimebase = 6;

    Integer TimebaseIndex = 0;
    AnsiString TimeLabel = "t";
    AnsiString UnitLabel;
    double XStart = 0, XEnd = 1, YStart = 0, YEnd = 1;
    double XMinLimit = -1e33, XMaxLimit = 1e33, YMinLimit = -1e20, YMaxLimit = 1e20;
    AnsiString Headline;
    Integer Version = CurrentVersion;
    Byte TimeMode = tmZeit;
    TDateTime StartZeit = 0;
    std::vector<AnsiString> Comment;
    std::vector<TGraphTrace> Traces;
    std::vector<TGraphAnnotation> Annotations;
};

// The file's bytes, written as the current version.
std::string WriteGraphFile(const TGraphFile& file);
// The file read from its bytes; a damaged file throws EGraphFileError
// naming the line.
TGraphFile ParseGraphFile(const std::string& bytes);

// Reals as the file writes them; non-finite values as "NAN", "INF", "-INF".
AnsiString GraphRealText(Extended value);
