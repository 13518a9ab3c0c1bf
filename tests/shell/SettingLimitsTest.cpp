// A component's help page states the limits of its whole-number settings in
// each language ("1 bis 1000", "1 to 1000", "1 à 1000"): the page is checked
// against the settings list the sheet and the record reader take their
// limits from (a pin count's from the component's row), so raising a limit
// without the page fails here. A choice, a flag and a text state none. And a
// device's help button opens the page whose title names it.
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
#include "engine/Bibo.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "hardware/framework/DeviceRow.h"
#include "platform/Utf8Literal.h"
#include "shell/ComponentClasses.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

struct TPageText {
    QString Title;   // the English one ("en: ...")
    QString Text;
};

// Every page by its context.
std::map<Integer, TPageText> PageTexts()
{
    std::map<Integer, TPageText> pages;
    const QRegularExpression context(QStringLiteral("^context: (\\d+)"));
    const QRegularExpression title(QStringLiteral("^en: (.*)$"), QRegularExpression::MultilineOption);
    QDirIterator files(QString::fromUtf8(ZK_SOURCE_DIR "/resources/help"), {"*.page"}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const auto number = context.match(text);
        const auto named = title.match(text);
        if (number.hasMatch() && named.hasMatch())
            pages[number.captured(1).toInt()] = {named.captured(1), text};
    }
    return pages;
}

// A device's help button opens a page that names it; a device its own page
// does not name opens no page whose title names it either (a device written
// anew with the general hardware page where a page of its own is titled with
// its name would open the wrong page, and nothing else would notice).
TEST(DeviceHelpPages, EveryDeviceOpensThePageWhoseTitleNamesIt)
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    const std::map<Integer, TPageText> pages = PageTexts();
    ASSERT_GT(pages.size(), 100u);
    // A device's name, English where it has one; a maker's name that several
    // devices carry names none of them.
    std::vector<const TDeviceRow*> rows;
    std::map<std::string, int> carriers;
    const auto nameOf = [](const TDeviceRow& row) { return std::string(row.PortName[1] ? row.PortName[1] : row.PortName[0] ? row.PortName[0] : ""); };
    for (const TClassInfo* info : RegisteredClasses())
        if (IsDeviceRowClass(*info)) {
            rows.push_back(reinterpret_cast<const TDeviceRow*>(info));
            ++carriers[nameOf(*rows.back())];
        }
    std::size_t devices = 0;
    for (const TDeviceRow* device : rows) {
        const TDeviceRow& row = *device;
        const std::string name = nameOf(row);
        if (name.empty() || carriers[name] > 1)
            continue;
        ++devices;
        const QRegularExpression named(QStringLiteral("(?<![\\w-])%1(?![\\w-])")
                                           .arg(QRegularExpression::escape(QString::fromLatin1(name.c_str()))));
        const auto own = pages.find(row.HelpContext);
        ASSERT_NE(own, pages.end()) << row.Class.Name << ": no page has the context " << row.HelpContext;
        if (named.match(own->second.Text).hasMatch())
            continue;
        for (const auto& [context, page] : pages)
            EXPECT_FALSE(named.match(page.Title).hasMatch())
                << row.Class.Name << " (" << name << ") opens page " << row.HelpContext << ", which does not name it, but page "
                << context << " is titled \"" << page.Title.toStdString() << "\"";
    }
    EXPECT_GT(devices, 100u);
}

} // namespace

namespace {

// The title of a page in one language ("de: ", "en: ", "fr: ").
QString PageTitle(const QString& text, Integer language)
{
    static const char* const heads[] = {"de", "en", "fr"};
    const QRegularExpression title(QStringLiteral("^%1: (.*)$").arg(QLatin1String(heads[language])),
                                   QRegularExpression::MultilineOption);
    return title.match(text).captured(1);
}

// A gate's help page is titled with the name its palette entry shows, in
// every language: a user who picked "AND" and presses F1 reads "AND" on top.
// (Many other pages title a family or say the caption in other words.)
TEST(ComponentHelpPages, EveryGatesPageTitleNamesTheGateAsThePaletteDoes)
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    const std::map<Integer, TPageText> pages = PageTexts();
    for (const char* gate : {"TBTInverter", "TBTAnd", "TBTOr", "TBTNand", "TBTNor", "TBTExor"}) {
        std::unique_ptr<TIOBauteil> component(CreateComponent(gate));
        ASSERT_NE(component, nullptr) << gate;
        const auto page = pages.find(component->HelpContext);
        ASSERT_NE(page, pages.end()) << gate;
        for (Integer language : {0, 1, 2}) {
            LanguageIndex = language;
            const QString caption = AnsiToQString(TBibo::EntryCaption(component.get()));
            const QString title = PageTitle(page->second.Text, language);
            EXPECT_TRUE(title.contains(caption)) << gate << " in language " << language << ": \""
                                                 << caption.toStdString() << "\" under \"" << title.toStdString() << "\"";
        }
        LanguageIndex = 0;
    }
}

} // namespace
