/*
 * Keeps one media file open in a player control and fits its video into the element's frame.
 * FileName drives this: reading a record or closing the settings sheet may change it, and
 * ReloadMedia then opens it anew. The start position follows later, in the OnLoaded callback. Run
 * and stop hotkeys act on the player directly, while reset goes out through OnReset.
 */
#include "panel/instruments/FP_MediPlayer.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/instruments/BT_MediaPlayer.h"
#include "panel/instruments/MediaFrame.h"
#include "platform/Stream.h"

#include <QRect>

#include <algorithm>

namespace {

// The position in this list is the action number HotkeyPressed switches on, so the order must
// match its cases.
const char* const HotkeyActionNames[] = {" ---", "= RUN", "= STP", "= RST"};

} // namespace

TMediPlayer::TMediPlayer()
{
    FollowPanel(*this);
    resize(128, 96);
    SetHint("Media");
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    player_ = CreateMediaPlayer(this);
    // The length is known only after loading, hence a callback instead of a seek right after Open:
    // a length of 90 starts at 45.
    player_->OnLoaded = [this] { player_->SetPosition(player_->Length() / 2); };
    // The video window passes the mouse on while the panel is edited.
    SetMouseTransparent(testAttribute(Qt::WA_TransparentForMouseEvents));
    player_->SetDisplayRect(DisplayRect());
}

TMediPlayer::~TMediPlayer()
{
    player_.reset();
}

QRect TMediPlayer::DisplayRect() const
{
    const Integer f = FrameWidth();
    // An element smaller than its two frame sides gets an empty area, not a negative one.
    return QRect(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TMediPlayer::ReloadMedia()
{
    player_->Open(FileName);
    player_->SetDisplayRect(DisplayRect());
}

void TMediPlayer::SizeChanged()
{
    // The video follows the element; the media plays on.
    player_->SetDisplayRect(DisplayRect());
}

void TMediPlayer::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintMediaFrame(canvas, *this, false);
}

void TMediPlayer::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    writer.WriteString(FileName);
}

void TMediPlayer::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const AnsiString name = reader.ReadString();
    // An empty name means no file and stays empty instead of being resolved.
    FileName = name.empty() ? name : ResolveDataFile(name);
    ReloadMedia();
}

Integer TMediPlayer::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(MediaPlayerRows());
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption("Media");
    props.AddFile(Translate("Datei") + " [*.*]", FileName, 0, 300, "Media (*.*)|*.*", "");
    AddHotkeyRows(props);
    TColor background = HintergrundFarbe;
    const Integer result = ShowSettings(dlg, [&](TPropScrollbox&) { AddBackgroundRow(background); }, {.MaxLength = 190});
    SetHintergrundFarbe(background);
    ReloadMedia();
    update();
    return result;
}

void TMediPlayer::ClearContents()
{
    ReloadMedia();
    setEnabled(false);
}

void TMediPlayer::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case 1: player_->Play(); break;
    case 2: player_->Stop(); break;
    case 3:
        if (OnReset)
            OnReset(*this);
        break;
    default: break;
    }
}
