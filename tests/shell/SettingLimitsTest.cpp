// A component's help page states the limits of its whole-number settings in
// each language ("1 bis 1000", "1 to 1000", "1 à 1000"): the page is checked
// against the settings list the sheet and the record reader take their
// limits from (a pin count's from the component's row), so raising a limit
// without the page fails here. A choice, a flag and a text state none.
#include "components/analog/BT_Formel.h"
#include "components/analog/BT_Generatoren.h"
#include "components/analog/BT_Inkretment.h"
#include "components/analog/BT_Integer.h"
#include "components/analog/BT_Math.h"
#include "components/analog/BT_Mittelwert.h"
#include "components/analog/BT_Wandler.h"
#include "components/digital/BT_Takt.h"
#include "components/digital/BT_Versorgung.h"
#include "components/strings/BT_StrCRC.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "engine/Bauteil.h"
#include "platform/Utf8Literal.h"
#include "shell/ComponentClasses.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <span>

namespace {

struct TStatedLimits {
    const char* Class;
    std::span<const TSettingField> (*Settings)();
};

void PrintTo(const TStatedLimits& row, std::ostream* out)
{
    *out << row.Class;
}

// The classes whose pages state their settings' limits.
const TStatedLimits StatedLimits[] = {
    {"TBTTaktgeber", &TBTTaktgeber::Settings},
    {"TBTHiTakt", &TBTHiTakt::Settings},
    {"TBTVerzoegerung", &TBTVerzoegerung::Settings},
    {"TBT_AnalogDelay", &TBT_AnalogDelay::Settings},
    {"TBTRandom", &TBTRandom::Settings},
    {"TBTIntConv", &TBTIntConv::Settings},
    {"TBTMittelwert", &TBTMittelwert::Settings},
    {"TBTSampler", &TBTSampler::Settings},
    {"TBTMesswertRecorder", &TBTMesswertRecorder::Settings},
    {"TBTEmailSenden", &TBTEmailSenden::Settings},
    {"TBTStrBytes", &TBTStrBytes::Settings},
    {"TBTFormel", &TBTFormel::Settings},
    {"TBTPolynom", &TBTPolynom::Settings},
    {"TBTADC", &TBTADC::Settings},
    {"TBTDAC", &TBTDAC::Settings},
};

// The help page with the context, as its source text; empty when none has it.
QString HelpPage(Integer context)
{
    const QRegularExpression first(QStringLiteral("^context: %1\\s*$").arg(context),
                                   QRegularExpression::MultilineOption);
    QDirIterator pages(QString::fromUtf8(ZK_SOURCE_DIR "/resources/help"), {"*.page"}, QDir::Files);
    while (pages.hasNext()) {
        QFile file(pages.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (first.match(text.section('\n', 0, 0)).hasMatch())
            return text;
    }
    return {};
}

class SettingLimits : public ::testing::TestWithParam<TStatedLimits> {
protected:
    void SetUp() override
    {
        RegisterBaseClasses();
        RegisterComponentClasses();
    }
};

TEST_P(SettingLimits, TheHelpPageStatesEachFieldsLimitsInEveryLanguage)
{
    const TStatedLimits& row = GetParam();
    const std::unique_ptr<TIOBauteil> component(CreateComponent(row.Class));
    ASSERT_NE(component, nullptr);
    const QString page = HelpPage(component->HelpContext);
    ASSERT_FALSE(page.isEmpty()) << "no page has the context " << component->HelpContext;
    for (const TSettingField& field : row.Settings()) {
        if (!field.Pins && (!field.Value || !field.Items.empty()))
            continue;
        const TSettingLimits limits = ::SettingLimits(field, *component);
        for (const char* between : {" bis ", " to ", " à "_utf8}) {
            const QString stated =
                QString::number(limits.Min) + QString::fromUtf8(between) + QString::number(limits.Max);
            EXPECT_TRUE(page.contains(stated)) << field.Caption << ": the page does not state " << stated.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, SettingLimits, ::testing::ValuesIn(StatedLimits),
                         [](const auto& info) { return std::string(info.param.Class); });

} // namespace
