// What the network modules send and what the user writes for them: the
// configuration and version records (selector 0), lines of the list file
// (1) and the Garlo's replies, 15 or 24 bytes (2). Names never outgrow their
// field, a list line never gives more than 100 characters of host, and a
// reply sets only the Garlo's six lines per port.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "platform/AnsiChars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    const std::string_view rest = input.Rest();
    if (selector == 0) {
        TRavlin module;
        const std::size_t config = std::min(rest.size(), module.Config.Bytes.size());
        std::memcpy(module.Config.Bytes.data(), rest.data(), config);
        const std::size_t version = std::min(rest.size() - config, module.Version.Bytes.size());
        std::memcpy(module.Version.Bytes.data(), rest.data() + config, version);
        FUZZ_CHECK(AnsiCharCount(module.Config.Name()) <= TRavlinConfigRecord::NameSize);
        const AnsiString line = RavlinListLine(module);
        FUZZ_CHECK(line.rfind("Ravln /" + RavlinTypeName(module.Version.Type()), 0) == 0);
        FUZZ_CHECK(RavlinHost(module).size() <= 15);
    } else if (selector == 1) {
        std::size_t at = 0;
        while (at <= rest.size()) {
            const std::size_t end = std::min(rest.find('\n', at), rest.size());
            const TRavlinListed listed = ParseRavlinListLine(AnsiString(rest.substr(at, end - at)));
            FUZZ_CHECK(listed.Host.size() <= 100);
            (void)ParseHexText(AnsiString(rest.substr(at, end - at)));
            at = end + 1;
        }
    } else if (selector == 2) {
        TQUORIN_Multi garlo;
        garlo.Garlo.VRefMv = 1100;
        std::string reply(rest.substr(0, TQUORIN_Multi::ReadBackSize));
        reply.resize(TGarloProtocol::ReplySize, '\0');
        garlo.Garlo.TakeReply(garlo, TDeviceBytes(reply));
        for (Integer k = 0; k < 3; ++k)
            FUZZ_CHECK((garlo.Ports[TGarloProtocol::ReadB + k]->GetPinsAsMask16() & ~0x3F) == 0);
        for (const auto& pin : garlo.Ports[TGarloProtocol::Analog]->Pins)
            FUZZ_CHECK(std::isfinite(double(pin->GetValue())) && pin->GetValue() >= 0);
    }
    return 0;
}
