// The port devices on a test board over a simulated port space: every device
// class registered, hardware components placed holding a device at an
// address, one start, step and stop of them as the run does, and every
// message box answered and recorded.
#pragma once

#include "drivers/vendors/common/LPT.h"
#include "drivers/vendors/common/PortRegister.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakePortSpace.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/TestBoard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PortDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        for (const auto rows : {&LptRows, &PortRegisterRows})
            for (const TDeviceRow* row : rows())
                RegisterClass(row->Class);
    }
    void TearDown() override
    {
        UnloadPortDll();
        SetProgramFolder("");
        ResetGlobals();
        LanguageIndex = 0;
    }

    // A hardware component holding a new device of the class at the address.
    TBTHardware* Place(const char* deviceClass, Integer address, Integer y = 100)
    {
        auto* device = static_cast<TIOInterface*>(CreateObjectByName(deviceClass));
        device->Address = address;
        device->updatePorts();
        TBTHardware* hardware = TBTHardware::CreateHolding(device);
        hardware->X = 300;
        hardware->Y = y;
        hardware->LayoutPins();
        t.Board().InsertObject(hardware);
        return hardware;
    }
    static TTVicInterface& Device(TBTHardware* hardware) { return static_cast<TTVicInterface&>(*hardware->Device()); }
    static std::vector<std::string> Names(const TPinList& pins)
    {
        std::vector<std::string> names;
        for (const TBauteilPin& pin : pins)
            names.push_back(pin.Name.Str());
        return names;
    }
    // The start, steps and stop of a run as the board drives them.
    static void Start(std::initializer_list<TBTHardware*> hardware)
    {
        for (TBTHardware* h : hardware)
            h->ResetForStart();
    }
    static void Stop(std::initializer_list<TBTHardware*> hardware)
    {
        for (TBTHardware* h : hardware)
            h->SimulationStopped();
    }
    // One step with the unconnected clock input high, or low through its
    // inversion.
    static void Step(TBTHardware* hardware, Integer clockPin, bool high)
    {
        hardware->Inputs[clockPin].Inverted = !high;
        hardware->Calculate();
    }
    // The texts of the message boxes shown so far.
    std::vector<AnsiString> Boxes() const
    {
        std::vector<AnsiString> texts;
        for (const TModalRequest& request : boxes_.Requests())
            texts.push_back(request.Text);
        return texts;
    }
    TFakePortSpace& Space() const { return ports_.Space(); }

    TTestBoard t;

private:
    TFakePortSpaceScope ports_;
    TModalHook boxes_{[](const TModalRequest&) { return TModalAnswer::Button(IDOK); }};
};
