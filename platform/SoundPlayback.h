// Playing a wave file once, asynchronously, as the system's simple sound call
// does: a new sound ends the one still playing. The backend is replaceable
// (tests record the files); the desktop's plays through Qt Multimedia. A
// machine without a sound device, a missing or damaged file: nothing is heard
// and nothing is reported.
#pragma once

#include "platform/NamedFile.h"
#include "platform/SysTypes.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

class TSoundBackend {
public:
    virtual ~TSoundBackend() = default;
    virtual void Play(const AnsiString& fileName) = 0;
};

// The desktop's backend: one media player of the program. Main thread only.
class TMediaSoundBackend : public TSoundBackend {
public:
    TMediaSoundBackend();
    ~TMediaSoundBackend() override;
    void Play(const AnsiString& fileName) override;
    // Sounds that came to their end or stopped on an error, and of those the
    // ones that played to their end.
    int Finished() const { return finished_; }
    int PlayedToEnd() const { return playedToEnd_; }

private:
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    TNamedFile sound_;   // the file playing
    int finished_ = 0;
    int playedToEnd_ = 0;
};

// The backend while set (tests); nullptr restores the desktop's.
void SetSoundBackend(TSoundBackend* backend);
void PlaySoundFile(const AnsiString& fileName);
