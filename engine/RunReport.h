// A failure inside a run that nobody would see otherwise (a device's line
// lost, a data file that cannot be written): one box per run and report,
// shown after the step that met it, since a box inside the step would hold
// the circuit in the middle of it. The components that use a report arm it
// again at their start (ResetForStart), before any step can meet a failure.
#pragma once

#include "platform/SysTypes.h"

class TRunReport {
public:
    // The box (OK, the icon, the detail under the text) unless this report
    // was shown since it was armed.
    void Show(const AnsiString& text, const AnsiString& caption, const AnsiString& detail, Cardinal icon);
    void Arm() { shown_ = false; }

private:
    bool shown_ = false;
};
