// One function of an EASYBUS sensor or display module, called through the
// bus library on a falling edge of the trigger. The call blocks until the bus
// answers, so it runs on a worker while the circuit keeps stepping. All
// EASYBUS devices of a run take turns: one call at a time, the turn passing
// round robin, and a device keeps it until it took over its results.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// One EBTransmit call off the main thread. The main thread writes the
// arguments before Start and reads the results only after Finished.
class TTransmitThread {
public:
    Integer Address = 0;
    Integer FunctionCode = 0;
    Integer PriorityValue = 0;
    double FloatValue = 0;
    Integer IntValue = 0;

    TTransmitThread() = default;
    TTransmitThread(const TTransmitThread&) = delete;
    TTransmitThread& operator=(const TTransmitThread&) = delete;
    // Joins.
    ~TTransmitThread();

    void Start();
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Waits at most ms milliseconds for the call to return; true when it did.
    bool WaitFor(Integer ms) const;

private:
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

class TEasyBus : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TEasyBus, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    // How long a stop waits for a call still on the bus.
    static constexpr Integer StopWaitMs = 2000;

    TEasyBus();
    explicit TEasyBus(const TDeviceRow& row);
    ~TEasyBus() override;

    std::unique_ptr<TTransmitThread> Transfer;
    Integer Converter = 8;
    Integer ComIndex = 0;
    Integer FunctionCode = 0;
    bool Pending = false;
    bool Active = false;   // the bus library is there for this run

    TIOPort& SendPort() const { return *Ports[0]; }
    TIOPort& ReceivePort() const { return *Ports[1]; }

    // The settings need no library.
    Integer showKonfigDialog() override;
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // Warns without the library: the device then stays inactive for the run.
    void SimStart() override;
    // Waits for the call still on the bus, whichever device made it
    // (bounded), before the bus closes; the stopping device's results belong
    // to the stopped run and are dropped. A trigger still
    // waiting for its turn stays pending for the next run.
    void SimStop() override;
    void MachEsJetzt() override;

private:
    // The call of a stopped run: joined when it returns, never read.
    void EndTransfer();
};

std::vector<const TDeviceRow*> EasyBusRows();
