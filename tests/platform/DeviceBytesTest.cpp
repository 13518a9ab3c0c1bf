// The outside world's bytes against the program's texts: a device's bytes
// become one character each and go back out as themselves; a typed text goes
// out as a receiver of single bytes reads it; and the compiler keeps the two
// apart, so no text function takes bytes and no literal becomes bytes
// unconverted.
#include "platform/DeviceBytes.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QString>

#include <string_view>
#include <type_traits>

namespace {

static_assert(!std::is_convertible_v<TDeviceBytes, std::string_view>, "no text function takes bytes");
static_assert(!std::is_convertible_v<TDeviceBytes, std::string>, "bytes are no text");
static_assert(!std::is_convertible_v<std::string, TDeviceBytes>, "a text becomes bytes only by FromText");
static_assert(!std::is_constructible_v<TDeviceBytes, const char*>, "a literal is a text");

TEST(DeviceBytes, ReceivedBytesAreOneCharacterEachAndGoBackAsThemselves)
{
    for (const std::string& bytes : DeviceByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        const AnsiString text = TDeviceBytes(bytes).Text();
        EXPECT_EQ(AnsiCharCount(text), bytes.size());
        EXPECT_EQ(TDeviceBytes::FromText(text), TDeviceBytes(bytes));
    }
    EXPECT_EQ(AnsiCharCount(TDeviceBytes::Of(0x81).Text()), 1u);
}

TEST(DeviceBytes, TypedTextsGoAsAReceiverOfSingleBytesReadsThem)
{
    const auto typed = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    EXPECT_EQ(TDeviceBytes::FromText(typed("Měř"_utf8)).View(), HexBytes("4D 3F 3F"));
    EXPECT_EQ(TDeviceBytes::FromText(typed("\xC2\x81"_utf8)).View(), HexBytes("81"));
    EXPECT_EQ(TDeviceBytes::FromText(typed("€ÿ"_utf8)).View(), HexBytes("80 FF"));
    EXPECT_EQ(TDeviceBytes::FromText(typed("Měř"_utf8), '_').View(), "M__");
    for (const TSweepText& t : SweepTexts)
        EXPECT_EQ(TDeviceBytes::FromText(typed(t.Utf8)).View(), t.Bytes) << t.Script;
}

}   // namespace
