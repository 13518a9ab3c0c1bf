/*
 * Records sound through Qt Multimedia into buffers the caller has queued. The backend in force
 * opens a device, whose audio source pushes samples into a small write-only QIODevice; that passes
 * them to Deliver, which copies them into the queued headers. The header flags are the shared
 * state: a caller prepares a header, adds it, starts the device and polls for WHDR_DONE, after
 * which the header can be added again.
 */
#include "platform/WaveIn.h"

#include "platform/AnsiText.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

namespace {

TWaveInBackend* Installed = nullptr;

AnsiString ReasonText(const char* german, const char* english, const char* french)
{
    return QStringToAnsi(QString::fromUtf8(PlatformText(german, english, french)));
}

// The bytes the audio source pushes go to the queue.
class TQueueWriter : public QIODevice {
public:
    explicit TQueueWriter(TWaveInQueue& queue) : queue_(queue) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        queue_.Deliver(reinterpret_cast<const Byte*>(data), std::size_t(size));
        // The whole size counts as taken even when the buffers ran out, so the source sees no
        // short write.
        return size;
    }

private:
    TWaveInQueue& queue_;
};

class TAudioSourceDevice : public TWaveInQueue {
public:
    TAudioSourceDevice(const QAudioDevice& device, const QAudioFormat& format)
        : source_(device, format), writer_(*this)
    {
    }
    // Stops the source while its target still exists: writer_ is declared last and so destroyed
    // before source_.
    ~TAudioSourceDevice() override { source_.stop(); }
    void Start() override
    {
        if (source_.state() == QAudio::SuspendedState)
            source_.resume();
        else if (source_.state() == QAudio::StoppedState)
            source_.start(&writer_);
    }
    void Stop() override
    {
        // Suspending leaves the queue alone: a part-filled buffer stays at the front and fills
        // further after the next Start.
        if (source_.state() == QAudio::ActiveState || source_.state() == QAudio::IdleState)
            source_.suspend();
    }
    void Reset() override
    {
        // Stopped first, so no more bytes come for the buffers handed back; the next Start then
        // begins afresh instead of resuming.
        source_.stop();
        TWaveInQueue::Reset();
    }

private:
    QAudioSource source_;
    TQueueWriter writer_;
};

class TMultimediaBackend : public TWaveInBackend {
public:
    std::vector<AnsiString> DeviceNames() override
    {
        std::vector<AnsiString> names;
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            names.push_back(QStringToAnsi(device.description()));
        return names;
    }
    std::unique_ptr<TWaveInDevice> Open(Integer device, const TWaveFormat& format, AnsiString& error) override
    {
        const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
        // The number indexes a list read anew on each call, so one taken from DeviceNames fits
        // only while the inputs stay the same.
        if (device < 0 || device >= devices.size()) {
            error = ReasonText("Die angegebene Gerätenummer liegt außerhalb des gültigen Bereichs."_utf8,
                               "The specified device identifier is out of range.",
                               "L'identificateur de périphérique spécifié est hors limites."_utf8);
            return nullptr;
        }
        QAudioFormat wanted;
        wanted.setSampleRate(int(format.SamplesPerSec));
        wanted.setChannelCount(format.Channels);
        wanted.setSampleFormat(QAudioFormat::Int16);
        if (!devices[device].isFormatSupported(wanted)) {
            error = ReasonText("Das angegebene Format wird nicht unterstützt."_utf8,
                               "The specified format is not supported or cannot be translated.",
                               "Le format spécifié n'est pas pris en charge."_utf8);
            return nullptr;
        }
        return std::make_unique<TAudioSourceDevice>(devices[device], wanted);
    }
};

} // namespace

void SetWaveInBackend(TWaveInBackend* backend)
{
    // Only the pointer is kept: the backend must outlive its use here.
    Installed = backend;
}

TWaveInBackend& WaveInBackend()
{
    static TMultimediaBackend desktop;
    return Installed ? *Installed : desktop;
}

TWaveInQueue::~TWaveInQueue()
{
    TWaveInQueue::Reset();
}

bool TWaveInQueue::AddBuffer(TWaveHeader& header)
{
    if (!(header.Flags & WHDR_PREPARED) || (header.Flags & WHDR_INQUEUE) || !header.Data)
        return false;
    // A finished buffer added again goes from 0x03 to 0x12. The queue holds its address, so header
    // and data must stay in place until WHDR_INQUEUE is cleared.
    header.Flags = (header.Flags | WHDR_INQUEUE) & ~WHDR_DONE;
    header.BytesRecorded = 0;
    queue_.push_back(&header);
    return true;
}

void TWaveInQueue::Reset()
{
    // BytesRecorded is left as it is, so a part-filled buffer comes back done with its true
    // length.
    for (TWaveHeader* header : queue_)
        header->Flags = (header->Flags | WHDR_DONE) & ~WHDR_INQUEUE;
    queue_.clear();
}

void TWaveInQueue::Deliver(const Byte* data, std::size_t size)
{
    while (size > 0 && !queue_.empty()) {
        TWaveHeader& header = *queue_.front();
        // With two empty 2048-byte buffers, 3000 bytes fill the first and put 952 into the second,
        // which stays queued.
        const std::size_t n = std::min<std::size_t>(size, header.BufferLength - header.BytesRecorded);
        std::memcpy(header.Data + header.BytesRecorded, data, n);
        header.BytesRecorded += Cardinal(n);
        data += n;
        size -= n;
        // A buffer of length 0 also ends here, so the loop always moves on.
        if (header.BytesRecorded >= header.BufferLength) {
            header.Flags = (header.Flags | WHDR_DONE) & ~WHDR_INQUEUE;
            queue_.erase(queue_.begin());
        }
    }
}

void PrepareWaveHeader(TWaveHeader& header)
{
    header.Flags |= WHDR_PREPARED;
}

bool UnprepareWaveHeader(TWaveHeader& header)
{
    if (header.Flags & WHDR_INQUEUE)
        return false;
    header.Flags &= ~WHDR_PREPARED;
    return true;
}
