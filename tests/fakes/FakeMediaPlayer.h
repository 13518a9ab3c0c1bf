// The media player control of the tests: opens any existing file as media of
// the length the test gives, and records what it is told.
#pragma once

#include "platform/MediaPlayer.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QRect>

#include <vector>

class TFakeMediaPlayer : public TMediaPlayerControl {
public:
    TFakeMediaPlayer(Int64 length, std::vector<AnsiString>& log) : length_(length), log_(log) {}
    void Open(const AnsiString& fileName) override
    {
        FileName = fileName;
        opened_ = !fileName.empty() && QFileInfo(QtFileName(fileName)).isFile();
        log_.push_back("OPEN " + fileName);
        Playing = false;
        Pos = 0;
        if (opened_ && OnLoaded)
            OnLoaded();
    }
    void Play() override
    {
        if (opened_) {
            Playing = true;
            log_.push_back("PLAY");
        }
    }
    void Stop() override
    {
        if (opened_) {
            Playing = false;
            log_.push_back("STOP");
        }
    }
    Int64 Position() const override { return opened_ ? Pos : 0; }
    void SetPosition(Int64 position) override
    {
        if (opened_) {
            Pos = position;
            log_.push_back("SEEK " + std::to_string(position));
        }
    }
    Int64 Length() const override { return opened_ ? length_ : 0; }
    void SetDisplayRect(const QRect& rect) override { Display = rect; }

    AnsiString FileName;
    bool Playing = false;
    Int64 Pos = 0;
    QRect Display;

private:
    Int64 length_;
    bool opened_ = false;
    std::vector<AnsiString>& log_;
};

// Installs the fake player for its lifetime: media of Length milliseconds;
// Log holds what every player made meanwhile was told, Last the newest.
class TFakeMediaScope {
public:
    explicit TFakeMediaScope(Int64 length = 10000) : Length(length)
    {
        SetMediaPlayerFactory([this](QWidget*) {
            auto player = std::make_unique<TFakeMediaPlayer>(Length, Log);
            Last = player.get();
            return player;
        });
    }
    ~TFakeMediaScope() { SetMediaPlayerFactory({}); }
    TFakeMediaScope(const TFakeMediaScope&) = delete;
    TFakeMediaScope& operator=(const TFakeMediaScope&) = delete;
    Int64 Length;
    std::vector<AnsiString> Log;
    TFakeMediaPlayer* Last = nullptr;
};
