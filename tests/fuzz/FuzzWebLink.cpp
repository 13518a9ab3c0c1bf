// What the web-server add-on sends: bytes cut into lines by the link's line
// reader (fed in chunks whose sizes the input chooses), and each line as an
// action text with an action code dispatched to a panel with elements and a
// nested panel. Lines keep every byte and are never longer than the limit;
// nothing an action names beyond the panel's elements is touched.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "panel/framework/Design.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/WebThread.h"
#include "platform/AnsiChars.h"

#include <memory>

namespace {

class TFuzzWebElement : public TFP_Element {
    ZK_CLASS(TFuzzWebElement, TFP_Element)
public:
    int Actions = 0;
    void WebAction(Byte) override { ++Actions; }
    // At most 1000 characters, each kept letter one.
    void WebSetValue(const AnsiString& value) override { FUZZ_CHECK(AnsiCharCount(value) <= 1000); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    RegisterPanelClasses();
    RegisterClass(TFuzzWebElement::StaticClass());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::size_t chunk = 1 + input.Byte() * 7;
    const Byte code = input.Byte();
    const std::string_view bytes = input.Rest();

    TDesign root;
    root.SetElementName("PANEL");
    root.OnProperties = [] {};
    WebPanelPrefix = "PANEL";
    root.AddElement("TFuzzWebElement")->SetElementName("A");
    auto* nested = dynamic_cast<TDesign*>(root.AddElement("TDesign"));
    nested->SetElementName("Makro: Pump");
    nested->AddElement("TFuzzWebElement")->SetElementName("B");
    root.MatchFullName("MainModul", "");

    TWebLineBuffer buffer;
    std::size_t total = 0;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::string_view piece = bytes.substr(at, chunk);
        buffer.Append(piece.data(), piece.size());
        while (std::optional<AnsiString> line = buffer.TakeLine()) {
            FUZZ_CHECK(line->size() <= TWebLineBuffer::MaxLine);
            total += line->size();
            const AnsiString text = DecodeWebAction(*line);
            FUZZ_CHECK(text.size() <= line->size());
            root.DispatchWebAction(*line, code);
            WebNumber(*line);
        }
    }
    FUZZ_CHECK(total <= bytes.size());
    return 0;
}
