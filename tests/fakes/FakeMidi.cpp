/*
 * Keeps the ports in memory. One counter numbers the opens of inputs and outputs alike, and two
 * maps lead from such a handle back to its device id, by which sent messages and connections are
 * recorded. Handles start at 1 because 0 reports a failed open. The constructor installs the
 * object as the backend and the destructor withdraws it.
 */
#include "FakeMidi.h"

TFakeMidi::TFakeMidi()
{
    SetMidiBackend(this);
}

TFakeMidi::~TFakeMidi()
{
    SetMidiBackend(nullptr);
}

Integer TFakeMidi::OpenInput(Integer id, TMidiInputHandler handler)
{
    if (id < 0 || id >= Integer(Inputs.size()))
        return 0;
    std::lock_guard guard(lock_);
    // The counter only rises, so a closed handle never comes to mean a later open.
    inputs_[++lastHandle_] = {id, std::move(handler)};
    return lastHandle_;
}

void TFakeMidi::CloseInput(Integer handle)
{
    std::lock_guard guard(lock_);
    inputs_.erase(handle);
}

Integer TFakeMidi::OpenOutput(Integer id)
{
    if (id < 0 || id >= Integer(Outputs.size()))
        return 0;
    std::lock_guard guard(lock_);
    outputs_[++lastHandle_] = id;
    return lastHandle_;
}

void TFakeMidi::CloseOutput(Integer handle)
{
    outputs_.erase(handle);
}

void TFakeMidi::SendShort(Integer handle, Cardinal message)
{
    const auto it = outputs_.find(handle);
    if (it != outputs_.end())
        sent_.emplace_back(it->second, message);
}

void TFakeMidi::Connect(Integer input, Integer output)
{
    std::lock_guard guard(lock_);
    const auto in = inputs_.find(input);
    const auto out = outputs_.find(output);
    // With input 0 open as handle 1 and output 1 as handle 2, Connect(1, 2) stores {0, 1}; an
    // unknown handle changes nothing.
    if (in != inputs_.end() && out != outputs_.end())
        Connections.insert({in->second.Id, out->second});
}

void TFakeMidi::Disconnect(Integer input, Integer output)
{
    std::lock_guard guard(lock_);
    const auto in = inputs_.find(input);
    const auto out = outputs_.find(output);
    if (in != inputs_.end() && out != outputs_.end())
        Connections.erase({in->second.Id, out->second});
}

void TFakeMidi::Receive(Integer id, Cardinal message)
{
    // Under the lock, as the platform's thread: no handler runs after CloseInput.
    std::lock_guard guard(lock_);
    // A device opened twice gets the message once per handle. The mutex is not recursive, so a
    // handler must not open or close an input from here.
    for (auto& [handle, input] : inputs_)
        if (input.Id == id)
            input.Handler(message);
}

std::vector<Cardinal> TFakeMidi::SentTo(Integer id) const
{
    std::vector<Cardinal> messages;
    for (const auto& [device, message] : sent_)
        if (device == id)
            messages.push_back(message);
    return messages;
}

std::size_t TFakeMidi::OpenInputs() const
{
    std::lock_guard guard(lock_);
    return inputs_.size();
}
