// The start of every project, macro and library stream: an optional run-only
// prefix of 59 typed integers (only in a compiled program's package), then
// five raw header bytes 2, 0, 0 and the file version as a 16-bit number.
#pragma once

#include "platform/Stream.h"

inline constexpr Word FileVersion = 46;
inline constexpr int RunOnlyPrefixCount = 59;

// The file's history: the versions that brought what the readers test for.
// A record of an older version lacks those fields and gets their defaults.
enum TFileVersion : Byte {
    // Switch buttons with captions, the table's titles for every channel, the
    // alarm clock's weekday, the memory's file fields.
    fvCaptions = 2,
    // Panel pages and window options, the elements' looks (switch turn, knob
    // style, lamp rating, meter and LED colours, text alignment, hex mode),
    // the logic analyser's settings, inverted pins, sampling from 1 ms.
    fvPages = 3,
    // Colours, captions and hotkeys of every element and component, print
    // settings, the recorders' chart colours, the monoflop's duration.
    fvLooks = 40,
    // The Y(t) recorder's time window.
    fvTimeWindow = 41,
    // The e-mail's recipients.
    fvRecipients = 42,
    // Web publishing (sort order, the add-on); entry bevels one narrower.
    fvWebPages = 43,
    // The panel window's state and full screen.
    fvWindowState = 44,
    // The e-mail's encryption.
    fvEncryption = 46,
};

// saveCompiled adds the run-only prefix of pseudo-random values 0..29999.
void WriteFileHeader(TWriter& writer, bool saveCompiled);
// Skips the prefix when saveCompiled, reads the header and returns its version
// byte (byte 3). Every header is accepted; only a short stream raises.
Byte ReadFileHeader(TReader& reader, bool saveCompiled);
