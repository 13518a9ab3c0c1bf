// The media elements' and the pulse generator's outside bytes: the records
// of the projector, media player and browser elements and of the pulse
// generator in a project file, and the browser's web link built from a page's
// address and title. Input: a selector byte (0 projector, 1 media player,
// 2 browser, 3 pulse generator, 4 web link), the file version, then the
// bytes. A record that reads is written, read and written again: both writes
// must be equal. The web link must carry the page's text as text only. Its
// seeds of older versions: fuzz_replay media --write-seeds <corpus folder>.
#include "FuzzCheck.h"
#include "FuzzComponentRecord.h"
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "components/digital/BT_Takt.h"
#include "fakes/FakeMediaPlayer.h"
#include "fakes/FakeWebBrowser.h"
#include "panel/instruments/FP_Browser.h"
#include "panel/instruments/FP_MediPlayer.h"
#include "panel/instruments/FP_Projektor.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "projector", [] { return std::make_unique<TProjektor>(); }},
    {1, "media-player", [] { return std::make_unique<TMediPlayer>(); }},
    {2, "browser", [] { return std::make_unique<TFP_Browser>(); }},
};

QTemporaryDir* Folder = nullptr;
TFakeMediaScope* Media = nullptr;

void WebLink(std::string_view bytes)
{
    const std::size_t cut = bytes.empty() ? 0 : std::size_t(Byte(bytes[0])) % bytes.size();
    TFakeBrowserScope browsers;
    QWidget panel;
    TFP_Browser element;
    element.setParent(&panel);
    element.CurrentURL = AnsiString(bytes.substr(0, cut));
    browsers.Last->Title = AnsiString(bytes.substr(cut));
    THtmlLines lines;
    element.WriteHtmlBody(lines);
    FUZZ_CHECK(lines.size() == 1);
    // Two tags and nothing else that opens one.
    FUZZ_CHECK(std::count(lines[0].begin(), lines[0].end(), '<') == 2);
    FUZZ_CHECK(std::count(lines[0].begin(), lines[0].end(), '"') == 2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Folder = new QTemporaryDir();
    QDir(Folder->path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(Folder->path().toStdString() + "/");
    // No media file is opened for real.
    Media = new TFakeMediaScope();
    RegisterRows(TaktRows());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    const Byte version = input.Byte();
    if (const TFuzzElementClass* c = FuzzElementClassOf(Classes, selector)) {
        FuzzElementRecord(c->Make, version, input.Rest());
        Media->Log.clear();
    } else if (selector == 3) {
        CheckComponentRecord("TBTTaktgeber", version, input.Rest());
    } else if (selector == 4) {
        WebLink(input.Rest());
    }
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
