/*
 * Turns MIDI bytes into 32-bit message words and back, and carries them over the ALSA sequencer.
 * Incoming events are picked up by a reader thread, decoded to bytes, cut into messages by the
 * input's TMidiByteParser and handed to its handler on that thread; outgoing words are split into
 * bytes, encoded to an event and sent at once. Device ids are positions in the lists of the last
 * scan, while handles name what has been opened. The reader runs from the first open input to the
 * close of the last, and lock_ guards the open inputs it walks through.
 */
#include "platform/Midi.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

int MidiDataBytes(Byte status)
{
    if (status < 0x80)
        return -1;
    if (status < 0xF0) {
        const Byte kind = status & 0xF0;
        // The low four bits are the channel and do not count: 0xC5 gives kind 0xC0 and 1 byte,
        // 0x93 gives 0x90 and 2.
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    case 0xF0:
    case 0xF7: return -1;
    default: return 0;
    }
}

std::vector<Byte> MidiMessageBytes(Cardinal message)
{
    const Byte status = static_cast<Byte>(message & 0xFF);
    const int data = MidiDataBytes(status);
    if (data < 0)
        return {};
    std::vector<Byte> bytes{status};
    // Data byte i sits 8 * i bits up: 0x00403C90 gives 0x90, 0x3C, 0x40. The mask keeps a data
    // byte below 0x80, where it cannot pass for a status.
    for (int i = 1; i <= data; ++i)
        bytes.push_back(static_cast<Byte>((message >> (8 * i)) & 0x7F));
    return bytes;
}

void TMidiByteParser::Reset()
{
    status_ = 0;
    have_ = 0;
    inSysEx_ = false;
}

// State stays between calls, so a message may be split over two of them. With running status the
// bytes 90 3C 40 3E 40 (hex) deliver 0x403C90 and then 0x403E90, as status_ outlives the first
// message.
void TMidiByteParser::Feed(const Byte* bytes, std::size_t count, const std::function<void(Cardinal)>& deliver)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Byte b = bytes[i];
        if (b >= 0xF8) {
            // Real time: stands alone, even inside another message.
            deliver(b);
            continue;
        }
        if (b == 0xF0) {
            inSysEx_ = true;
            status_ = 0;
            continue;
        }
        if (b == 0xF7) {
            inSysEx_ = false;
            status_ = 0;
            continue;
        }
        if (b >= 0x80) {
            // Any other status byte also ends a block that lacks its 0xF7, and the next line drops
            // a message still short of data.
            inSysEx_ = false;
            have_ = 0;
            status_ = b;
            if (MidiDataBytes(b) == 0) {
                deliver(b);
                status_ = 0;   // system common messages cancel the running status
            }
            continue;
        }
        if (inSysEx_ || status_ == 0)
            continue;
        // status_ asks for 1 or 2 bytes here and have_ returns to 0 once they are in, so the index
        // stays within data_.
        data_[have_++] = b;
        if (have_ == MidiDataBytes(status_)) {
            deliver(Cardinal(status_) | Cardinal(data_[0]) << 8 | (have_ > 1 ? Cardinal(data_[1]) << 16 : 0));
            have_ = 0;
            if (status_ >= 0xF0)
                status_ = 0;
        }
    }
}

namespace {

void Silent(const char*, int, const char*, int, const char*, ...) {}

// The ALSA sequencer: one client for output and thru on the main thread,
// another for input read by a thread of its own while an input is open.
class TAlsaMidi : public TMidiBackend {
public:
    ~TAlsaMidi() override
    {
        // The reader uses in_, so it must have ended before in_ is closed.
        StopReader();
        if (out_)
            snd_seq_close(out_);
        if (in_)
            snd_seq_close(in_);
    }

    std::vector<AnsiString> InputNames() override
    {
        Scan();
        return Names(inputs_);
    }
    std::vector<AnsiString> OutputNames() override
    {
        Scan();
        return Names(outputs_);
    }

    Integer OpenInput(Integer id, TMidiInputHandler handler) override
    {
        // An existing list is kept, so the id still means the position the caller saw; a new scan
        // could shift it.
        if (inputs_.empty())
            Scan();
        if (id < 0 || id >= Integer(inputs_.size()) || !OpenIn())
            return 0;
        const snd_seq_addr_t source = inputs_[std::size_t(id)].Address;
        if (snd_seq_connect_from(in_, inPort_, source.client, source.port) < 0)
            return 0;
        auto reading = std::make_unique<TReading>();
        reading->Source = source;
        reading->Handler = std::move(handler);
        if (snd_midi_event_new(256, &reading->Decoder) < 0)
            return 0;
        // Makes the decoder write the status byte for every event instead of leaving out a
        // repeated one.
        snd_midi_event_no_status(reading->Decoder, 1);
        // Counts from 1 and is shared with the outputs, so 0 is free for failure and an input and
        // an output do not get the same handle.
        const Integer handle = ++lastHandle_;
        {
            std::lock_guard guard(lock_);
            readings_[handle] = std::move(reading);
        }
        StartReader();
        return handle;
    }

    void CloseInput(Integer handle) override
    {
        std::unique_ptr<TReading> closed;
        bool last = false;
        {
            std::lock_guard guard(lock_);
            const auto it = readings_.find(handle);
            if (it == readings_.end())
                return;
            // Taken out under the lock: a Deliver under way has finished by then and a later one
            // no longer finds it, so the handler has run its last and the decoder can be freed
            // below.
            closed = std::move(it->second);
            readings_.erase(it);
            last = readings_.empty();
        }
        snd_seq_disconnect_from(in_, inPort_, closed->Source.client, closed->Source.port);
        snd_midi_event_free(closed->Decoder);
        // Joined without holding lock_, since the reader may be waiting for it in Deliver and
        // would never end.
        if (last)
            StopReader();
    }

    Integer OpenOutput(Integer id) override
    {
        if (outputs_.empty())
            Scan();
        if (id < 0 || id >= Integer(outputs_.size()) || !OpenOut())
            return 0;
        TWriting writing;
        writing.Destination = outputs_[std::size_t(id)].Address;
        // Each output gets a source port of its own, so what is sent to that port's subscribers
        // reaches its device and not those of the other open outputs.
        writing.Port = snd_seq_create_simple_port(out_, "Zentrika OUT", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (writing.Port < 0)
            return 0;
        if (snd_seq_connect_to(out_, writing.Port, writing.Destination.client, writing.Destination.port) < 0 ||
            snd_midi_event_new(16, &writing.Encoder) < 0) {
            snd_seq_delete_simple_port(out_, writing.Port);
            return 0;
        }
        const Integer handle = ++lastHandle_;
        writings_[handle] = writing;
        return handle;
    }

    void CloseOutput(Integer handle) override
    {
        const auto it = writings_.find(handle);
        if (it == writings_.end())
            return;
        snd_midi_event_free(it->second.Encoder);
        snd_seq_delete_simple_port(out_, it->second.Port);
        writings_.erase(it);
    }

    void SendShort(Integer handle, Cardinal message) override
    {
        const auto it = writings_.find(handle);
        if (it == writings_.end())
            return;
        // Clears what an earlier unfinished message left in the encoder.
        snd_midi_event_reset_encode(it->second.Encoder);
        for (const Byte b : MidiMessageBytes(message)) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            // 1 means the event is complete: for 0x90, 0x3C, 0x40 the first two bytes return 0 and
            // the third leads to the send.
            if (snd_midi_event_encode_byte(it->second.Encoder, b, &event) != 1)
                continue;
            snd_seq_ev_set_source(&event, it->second.Port);
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            snd_seq_event_output_direct(out_, &event);
        }
    }

    void Connect(Integer input, Integer output) override { Subscribe(input, output, true); }
    void Disconnect(Integer input, Integer output) override { Subscribe(input, output, false); }

private:
    struct TDevice {
        snd_seq_addr_t Address{};
        AnsiString Name;
    };
    struct TReading {
        snd_seq_addr_t Source{};
        TMidiInputHandler Handler;
        snd_midi_event_t* Decoder = nullptr;
        TMidiByteParser Parser;
    };
    struct TWriting {
        snd_seq_addr_t Destination{};
        int Port = -1;
        snd_midi_event_t* Encoder = nullptr;
    };

    static std::vector<AnsiString> Names(const std::vector<TDevice>& devices)
    {
        std::vector<AnsiString> names;
        for (const TDevice& device : devices)
            names.push_back(device.Name);
        return names;
    }

    // Without a sequencer device the library would print every failed open.
    static void Quiet()
    {
        static const bool quiet = [] {
            snd_lib_error_set_handler(&Silent);
            return true;
        }();
        (void)quiet;
    }

    bool OpenOut()
    {
        Quiet();
        if (!out_ && snd_seq_open(&out_, "default", SND_SEQ_OPEN_DUPLEX, 0) >= 0)
            snd_seq_set_client_name(out_, "Zentrika");
        return out_ != nullptr;
    }

    bool OpenIn()
    {
        if (in_)
            return true;
        // Non-blocking, so that Read can empty the input until the call fails and then return to
        // its loop, where it sees stop_.
        if (snd_seq_open(&in_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
            in_ = nullptr;
            return false;
        }
        snd_seq_set_client_name(in_, "Zentrika IN");
        inPort_ = snd_seq_create_simple_port(in_, "Zentrika IN", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        return inPort_ >= 0;
    }

    // The ports of the other clients, in the sequencer's order.
    void Scan()
    {
        inputs_.clear();
        outputs_.clear();
        if (!OpenOut())
            return;
        const int own = snd_seq_client_id(out_);
        const int ownIn = in_ ? snd_seq_client_id(in_) : -1;
        snd_seq_client_info_t* client;
        snd_seq_port_info_t* port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // The query gives the next number above the one set, so -1 starts at client 0; the ports
        // below do the same.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(out_, client) >= 0) {
            const int c = snd_seq_client_info_get_client(client);
            if (c == own || c == ownIn || c == SND_SEQ_CLIENT_SYSTEM)
                continue;
            snd_seq_port_info_set_client(port, c);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(out_, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                TDevice device{{Byte(c), Byte(snd_seq_port_info_get_port(port))},
                               AnsiString(snd_seq_port_info_get_name(port)).substr(0, 32)};
                const unsigned in = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
                const unsigned out = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                // A port that can be listened to is an input here; both bits are needed, as
                // OpenInput subscribes to it. A port with all four bits goes in both lists.
                if ((caps & in) == in)
                    inputs_.push_back(device);
                if ((caps & out) == out)
                    outputs_.push_back(device);
            }
        }
    }

    // Joins the two devices directly inside the sequencer, not through this program's ports. Both
    // handles must still be open, so Disconnect has to come before either is closed; afterwards it
    // finds nothing and the connection stays.
    void Subscribe(Integer input, Integer output, bool on)
    {
        const auto reading = readings_.find(input);
        const auto writing = writings_.find(output);
        if (reading == readings_.end() || writing == writings_.end() || !out_)
            return;
        snd_seq_port_subscribe_t* subscription;
        snd_seq_port_subscribe_alloca(&subscription);
        snd_seq_port_subscribe_set_sender(subscription, &reading->second->Source);
        snd_seq_port_subscribe_set_dest(subscription, &writing->second.Destination);
        if (on)
            snd_seq_subscribe_port(out_, subscription);
        else
            snd_seq_unsubscribe_port(out_, subscription);
    }

    void StartReader()
    {
        if (reader_.joinable())
            return;
        stop_.store(false);
        reader_ = std::thread([this] { Read(); });
    }

    void StopReader()
    {
        if (!reader_.joinable())
            return;
        stop_.store(true);
        reader_.join();
    }

    void Read()
    {
        const int count = snd_seq_poll_descriptors_count(in_, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 1)));
        snd_seq_poll_descriptors(in_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        while (!stop_.load()) {
            // The timeout bounds how long StopReader waits for an idle reader, to about 100 ms.
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            snd_seq_event_t* event = nullptr;
            while (snd_seq_event_input(in_, &event) >= 0 && event)
                Deliver(*event);
        }
    }

    void Deliver(snd_seq_event_t& event)
    {
        // Held while the handlers run, so a handler must not call OpenInput or CloseInput, nor
        // wait for a thread that does.
        std::lock_guard guard(lock_);
        for (auto& [handle, reading] : readings_) {
            // The inputs share the one port inPort_, so the sender's address tells which reading
            // an event belongs to.
            if (reading->Source.client != event.source.client || reading->Source.port != event.source.port)
                continue;
            unsigned char bytes[256];
            const long n = snd_midi_event_decode(reading->Decoder, bytes, sizeof bytes, &event);
            if (n > 0)
                reading->Parser.Feed(bytes, std::size_t(n), reading->Handler);
        }
    }

    snd_seq_t* out_ = nullptr;
    snd_seq_t* in_ = nullptr;
    int inPort_ = -1;
    std::vector<TDevice> inputs_;
    std::vector<TDevice> outputs_;
    Integer lastHandle_ = 0;
    std::mutex lock_;   // readings_ between the main thread and the reader
    std::map<Integer, std::unique_ptr<TReading>> readings_;
    std::map<Integer, TWriting> writings_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// Not owned: whoever installs a backend keeps it alive until another is set.
TMidiBackend* Installed = nullptr;

} // namespace

TMidiBackend& MidiBackend()
{
    if (Installed)
        return *Installed;
    static TAlsaMidi alsa;
    return alsa;
}

void SetMidiBackend(TMidiBackend* backend)
{
    Installed = backend;
}
