// The text LCD device's record: its ports, display type and 256 pages of
// inserts as a project file brings them. A record reads or ends with the
// stream error; one that reads renders every page in every display type
// (with values on the inputs) into bus commands of bounded number, and
// writes, reads into a new device and writes again equally.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzSupport.h"

#include "hardware/links/IO_LCD.h"
#include "platform/Stream.h"

#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckDeviceRecord([] { return std::make_unique<TLCD>(); },
                      std::string_view(reinterpret_cast<const char*>(data), size), [](TLCD& device) {
        TLCDControlPort& control = device.ControlPort();
        for (std::size_t i = 0; i < device.AnalogPort().Pins.size(); ++i) {
            device.AnalogPort().Pins[i]->SetValue(static_cast<Extended>(i) * 37.5L - 50);
            device.AnalogPort().Pins[i]->Text = "text";
        }
        control.Values = &device.AnalogPort();
        for (Integer type = -1; type <= LcdTypeCount; ++type) {
            control.DisplayType = static_cast<Byte>(type);
            for (TLCDScreen& page : device.Screens) {
                control.Commands.clear();
                control.ShownLines.fill(AnsiString());
                control.ShowScreen(page);
                // Two halves or one line of at most 40 characters, four lines.
                FUZZ_CHECK(control.Commands.size() <= 4u * (3 * 40 + 10));
            }
        }
        control.Values = nullptr;
        for (TLCDScreen& page : device.Screens)
            page.Render(nullptr);
    });
    return 0;
}
