// The media player element: plays one media file through the platform's
// media player control and shows its video inside the element. Its
// component plays, stops and positions it; hotkeys play, stop and ask the
// component to go back to its position.
#pragma once

#include "panel/framework/FP_Element.h"
#include "platform/MediaPlayer.h"

#include <functional>
#include <memory>

class TMediPlayer : public TFP_Element {
    ZK_CLASS(TMediPlayer, TFP_Element)
public:
    static constexpr Integer HotkeyCount = 10;

    TMediPlayer();
    ~TMediPlayer() override;

    // The media file (resolved when read).
    AnsiString FileName;
    TMediaPlayerControl& Player() const { return *player_; }
    // The hotkey action "= RST"; the component installs its handler.
    std::function<void(TMediPlayer& sender)> OnReset;

    // Opens the file anew, shows its video inside the frame and, once its
    // length is known, goes to its middle. A file that cannot be opened
    // leaves the element empty.
    void ReloadMedia();

    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ClearContents() override;
    // No snapshot of a video for the web pages.
    bool GetPublish() const override { return false; }

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void SizeChanged() override;

private:
    QRect DisplayRect() const;

    std::unique_ptr<TMediaPlayerControl> player_;
};
