/*
 * Offers joysticks queried afresh on each call, and MIDI names from two cached lists that
 * BuildMidiDeviceLists fills and a globals reset empties. The leading "Kein" puts a MIDI device
 * one position higher in the offered list than in the cache.
 */
#include "hardware/framework/DeviceChoices.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/Joystick.h"
#include "platform/Midi.h"

#include <string>

std::vector<AnsiString> MidiInputNames;
std::vector<AnsiString> MidiOutputNames;

namespace {

const bool DeviceChoicesReset = AddGlobalsReset([] {
    MidiInputNames.clear();
    MidiOutputNames.clear();
});

std::vector<AnsiString> NoneThen(const std::vector<AnsiString>& names)
{
    std::vector<AnsiString> list{Translate("Kein")};
    list.insert(list.end(), names.begin(), names.end());
    return list;
}

}   // namespace

std::vector<TDeviceChoice> JoystickList()
{
    std::vector<TDeviceChoice> list{{Translate("Kein"), 0}};
    for (const Integer n : PresentJoysticks())
        list.push_back({"Joystick #" + std::to_string(n), n});
    return list;
}

void BuildMidiDeviceLists()
{
    // The names come in by value, so the cut to 32 characters works on a copy and leaves the
    // backend's own strings alone.
    const auto shortened = [](std::vector<AnsiString> names) {
        for (AnsiString& name : names)
            name = AnsiLeftStr(name, 32);
        return names;
    };
    MidiInputNames = shortened(MidiBackend().InputNames());
    MidiOutputNames = shortened(MidiBackend().OutputNames());
}

std::vector<AnsiString> MidiInputList()
{
    return NoneThen(MidiInputNames);
}

std::vector<AnsiString> MidiOutputList()
{
    return NoneThen(MidiOutputNames);
}
