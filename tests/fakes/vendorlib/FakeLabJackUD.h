// The devices behind the fake "LabJackUD.dll": per handle, the requests queued
// since the last GoOne, the request list each GoOne ran and the results and
// error codes the test scripted for them. A test reaches it through the loaded
// fake (FakeLabJackStateOf).
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct TFakeLabJackDevice {
    std::vector<std::string> Pending;                 // "type,channel,value,x1"
    std::vector<std::vector<std::string>> Executed;   // one list per GoOne, in order
    // Results by (type, channel); a request without one leaves the caller's
    // variable as it was.
    std::map<std::pair<Integer, Integer>, double> Results;
    // Error codes of single requests by (type, channel); their results are not delivered.
    std::map<std::pair<Integer, Integer>, Integer> Errors;
    // Not 0: the device stopped answering; GoOne and every result answer it.
    Integer Silent = 0;
    bool GoOneThrows = false;   // the next GoOne raises, as a library fault would
};

struct TFakeLabJackState {
    std::map<Integer, TFakeLabJackDevice> Devices;   // by handle
    // The handle an open of an address gets (its text, a Local ID or an IP
    // address); other addresses get "OpenLabJack.handle" or 1.
    std::map<std::string, Integer> Handles;
    // What a GetResult whose request was not in the handle's last list answers.
    static constexpr Integer NoSuchRequest = 1001;
};

extern "C" [[gnu::visibility("default")]] TFakeLabJackState* FakeLabJackState();

// The state of the bound fake, nullptr while the library is not bound or is no fake.
template <class Library>
TFakeLabJackState* FakeLabJackStateOf()
{
    using TGetState = TFakeLabJackState* (*)();
    auto* get = reinterpret_cast<TGetState>(LibraryExport(Library::Handle(), "FakeLabJackState"));
    return get ? get() : nullptr;
}
