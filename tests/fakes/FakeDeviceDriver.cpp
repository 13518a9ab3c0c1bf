/*
 * Registers a factory for a name pattern that hands out TDevice objects, which log to and count in
 * their owner by reference, so the owner has to outlive them.
 */
#include "fakes/FakeDeviceDriver.h"

class TFakeDeviceDriver::TDevice : public TDeviceDriver {
public:
    TDevice(TFakeDeviceDriver& driver, std::string_view name) : Driver(driver), Name(name) { ++Driver.OpenDevices; }
    ~TDevice() override { --Driver.OpenDevices; }

    bool Control(Cardinal code, std::span<const Byte> in, std::vector<Byte>& data, Cardinal& returned) override
    {
        // Logging comes before Answer runs, so Out keeps the buffer as it came in and a failed
        // request is logged too.
        Driver.Requests.push_back({Name, code, {in.begin(), in.end()}, data});
        return Driver.Answer && Driver.Answer(Driver.Requests.back(), data, returned);
    }

private:
    TFakeDeviceDriver& Driver;
    AnsiString Name;
};

TFakeDeviceDriver::TFakeDeviceDriver(std::string_view pattern)
    : Backend(AddDeviceDriver(pattern, [this](std::string_view name) -> std::unique_ptr<TDeviceDriver> {
          if (RefuseOpen)
              return nullptr;
          Opened.emplace_back(name);
          return std::make_unique<TDevice>(*this, name);
      }))
{
}

TFakeDeviceDriver::~TFakeDeviceDriver()
{
    RemoveDeviceDriver(Backend);
}
