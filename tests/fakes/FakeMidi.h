// The platform's MIDI ports as a test installs them: named inputs and
// outputs, the messages sent to each output device, and received messages
// delivered from a thread of the test's own, as the platform's input thread
// delivers them. Installed for its life.
#pragma once

#include "platform/Midi.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class TFakeMidi : public TMidiBackend {
public:
    TFakeMidi();
    ~TFakeMidi() override;

    std::vector<AnsiString> Inputs{"Fake Keyboard", "Fake Pads"};
    std::vector<AnsiString> Outputs{"Fake Synth", "Fake Drums"};

    std::vector<AnsiString> InputNames() override { return Inputs; }
    std::vector<AnsiString> OutputNames() override { return Outputs; }
    Integer OpenInput(Integer id, TMidiInputHandler handler) override;
    void CloseInput(Integer handle) override;
    Integer OpenOutput(Integer id) override;
    void CloseOutput(Integer handle) override;
    void SendShort(Integer handle, Cardinal message) override;
    void Connect(Integer input, Integer output) override;
    void Disconnect(Integer input, Integer output) override;

    // Any thread: the message arrives at input device id.
    void Receive(Integer id, Cardinal message);
    // What went out, by output device id (main thread).
    std::vector<Cardinal> SentTo(Integer id) const;
    void ClearSent() { sent_.clear(); }
    // Platform opens of inputs and outputs still open.
    std::size_t OpenInputs() const;
    std::size_t OpenOutputs() const { return outputs_.size(); }
    // Connected input and output devices (thru).
    std::set<std::pair<Integer, Integer>> Connections;

private:
    struct TInput {
        Integer Id = 0;
        TMidiInputHandler Handler;
    };
    mutable std::mutex lock_;
    std::map<Integer, TInput> inputs_;
    std::map<Integer, Integer> outputs_;   // handle -> device id
    std::vector<std::pair<Integer, Cardinal>> sent_;
    Integer lastHandle_ = 0;
};
