// A front-panel element with run-time state for tests: its "Status" key in
// the run-state file, 0 by default.
#pragma once

#include "engine/StateKeys.h"
#include "panel/framework/FP_Element.h"
#include "platform/IniFile.h"

// Writes, reads back and declares one integer under a section joined from the caller's prefix, a
// dot and the element's name; saving, loading and declaring must keep building the same section
// and key.
class TStateElement : public TFP_Element {
    ZK_CLASS(TStateElement, TFP_Element)
public:
    Integer Status = 0;
    void ResetToDefault() override { Status = 0; }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override
    {
        file.WriteInteger(prefix + "." + ElementName(), "Status", Status);
    }
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override
    {
        const AnsiString section = prefix + "." + ElementName();
        // A check leaves Status untouched and returns false without the key, whereas a real load
        // takes 0 for a missing key and still returns true.
        if (checkOnly)
            return file.ValueExists(section, "Status");
        Status = file.ReadInteger(section, "Status", 0);
        return true;
    }
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override
    {
        keys.Add(prefix + "." + ElementName(), {"Status"});
    }
};
