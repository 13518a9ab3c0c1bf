// The component class table: in the program's registration order, each class
// once, each creatable by its name, and every class the library categories
// list is in it (and every class in it listed there, or named as one that is
// not).
#include "shell/ComponentClasses.h"

#include "engine/Bauteil.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "tools/LibraryList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// How an older name was looked up before the table: "TBTHardware", then every
// registered device row in registration order.
const char* OlderNameWalk(std::string_view componentClass)
{
    if (AnsiSameText(componentClass, "TBTHardware"))
        return "TIOInterface";
    for (const TClassInfo* info : RegisteredClasses()) {
        if (!IsDeviceRowClass(*info))
            continue;
        const auto& row = *reinterpret_cast<const TDeviceRow*>(info);
        if (row.OlderName && AnsiSameText(componentClass, row.OlderName))
            return row.Class.Name;
    }
    return nullptr;
}

std::vector<std::string> TableNames()
{
    std::vector<std::string> names;
    for (const TClassInfo* info : ComponentClassTable())
        names.push_back(info->Name);
    return names;
}

} // namespace

// The table is the order list, each class once: the list is the one place
// that names a class's place, the families' rows the one place that gives it.
TEST(ComponentClassesTest, TableFollowsTheRegistrationOrderOnce)
{
    const std::vector<std::string> names = TableNames();
    ASSERT_FALSE(names.empty());
    std::set<std::string> seen;
    for (const std::string& name : names)
        EXPECT_TRUE(seen.insert(name).second) << name << " is in the table twice";
    const std::span<const char* const> order = ComponentClassOrder();
    ASSERT_EQ(names.size(), order.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], order[i]) << "at " << i;
    // The program's first and last classes, and the hardware component after
    // every device class.
    EXPECT_EQ(names.front(), "TBT_DDE_Server");
    EXPECT_EQ(names.back(), "TBTHardware");
}

TEST(ComponentClassesTest, EveryTableClassIsCreatedByItsName)
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    for (const std::string& name : TableNames()) {
        std::unique_ptr<TPersistent> object(CreateObjectByName(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->ClassType().Name, name);
    }
}

// A line names a board object; the device classes indented below a
// "TBTHardware" line are hardware components holding them: every class
// listed is in the table, each named as what the library holds.
TEST(ComponentClassesTest, EveryCategoryClassIsInTheTable)
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    const std::vector<std::string> names = TableNames();
    auto inTable = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    const std::vector<TLibraryList> libraries = ReadLibraryList(QStringLiteral(ZK_SOURCE_DIR "/resources/categories.txt"));
    bool hardware = false;
    for (const TLibraryList& library : libraries)
        for (std::size_t i = 0; i < library.Classes.size(); ++i) {
            const std::string name = library.Classes[i];
            SCOPED_TRACE(library.File + " " + name);
            EXPECT_TRUE(inTable(name));
            std::unique_ptr<TPersistent> object(CreateObjectByName(name));
            ASSERT_NE(object, nullptr);
            if (library.HeldByHardware[i])
                EXPECT_NE(dynamic_cast<IDevice*>(object.get()), nullptr);
            else
                EXPECT_NE(dynamic_cast<TBauteil*>(object.get()), nullptr);
            hardware = hardware || library.HeldByHardware[i];
        }
    EXPECT_TRUE(hardware && inTable("TBTHardware"));
}

// The other way round: every class of the table stands in a library
// category, but those no library offers (placed by another way or never by
// hand); a class missing there fails with its name.
TEST(ComponentClassesTest, EveryTableClassIsInACategory)
{
    const std::set<std::string> placedOtherwise = {
        "TBTHardware",   // each device entry places one
        "TMakro",        // the macro commands
        "TText",         // the text tool
        "THID_OAK",      // the sensors' common device: each sensor has its entry
        "TModbusTCP",    // the functions' common device: each function has its entry
        "TModbusRTU",
    };
    std::set<std::string> listed;
    for (const TLibraryList& library : ReadLibraryList(QStringLiteral(ZK_SOURCE_DIR "/resources/categories.txt")))
        listed.insert(library.Classes.begin(), library.Classes.end());
    for (const std::string& name : TableNames())
        EXPECT_TRUE(listed.count(name) || placedOtherwise.count(name)) << name << " is in no library category";
}

// Lists the builder refuses, each with the line it names.
TEST(ComponentClassesTest, AMalformedCategoryListIsRefusedAtItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TBTLed\n", "line 1: a class before the first library"},
        {"[a.bib]\nTBTHardware TJoystick\n", "line 2: one class name a line"},
        {"[a.bib]\nTBTHardware\nTBTLed\n", "line 2: TBTHardware without a device class indented below it"},
        {"[a.bib]\nTBTHardware\n", "line 2: TBTHardware without a device class indented below it"},
        {"[a.bib]\nTBTLed\n  TJoystick\n", "line 3: an indented device class below no TBTHardware"},
        {"[a.bib]\nTBTHardware\n  TJoystick\n\n  [b.bib]\n", "line 5: a library file is not indented"},
    };
    QTemporaryDir folder;
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        QFile file(folder.filePath("list.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        try {
            ReadLibraryList(file.fileName());
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

// Entries keep their order; a hardware block ends at the next line that is
// not indented, blank lines and comments aside.
TEST(ComponentClassesTest, ACategoryListGivesItsEntriesInOrder)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("list.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# comment\n[a.bib]\nTBTLed\nTBTHardware\n    TJoystick\n\n# between\n\tTGamePad\n"
               "TBTAnd\n[b.bib]\nTBTHardware\n  TVModul\n");
    file.close();
    const std::vector<TLibraryList> libraries = ReadLibraryList(file.fileName());
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(libraries[0].File, "a.bib");
    EXPECT_EQ(libraries[0].Classes, (std::vector<AnsiString>{"TBTLed", "TJoystick", "TGamePad", "TBTAnd"}));
    EXPECT_EQ(libraries[0].HeldByHardware, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(libraries[1].Classes, std::vector<AnsiString>{"TVModul"});
    EXPECT_EQ(libraries[1].HeldByHardware, std::vector<bool>{true});
}

TEST(ComponentClassesTest, OlderNamesGiveWhatTheWalkOverTheClassesGave)
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    std::vector<std::string> names = {"", "T", "TBT", "TBTHardwar", "TBTHardware ", "TBTLPTX", "TBT\xC4nd", "TBTAnd"};
    for (const TClassInfo* info : RegisteredClasses()) {
        names.push_back(info->Name);
        if (IsDeviceRowClass(*info))
            if (const char* older = reinterpret_cast<const TDeviceRow*>(info)->OlderName)
                names.push_back(older);
    }
    // The names as texts: a checked build keeps equal literals apart.
    const auto text = [](const char* name) { return std::string(name ? name : ""); };
    std::size_t known = 0;
    for (const std::string& name : names)
        for (const AnsiString& spelt : {name, AnsiLowerCase(name), AnsiUpperCase(name)}) {
            SCOPED_TRACE(spelt);
            const char* walked = OlderNameWalk(spelt);
            EXPECT_EQ(text(DriverClassByName(spelt)), text(walked));
            known += walked != nullptr;
        }
    EXPECT_GT(known, 3u);
}

// Every older name of a device class stands in its row: the file format's
// table of older names is found whole among the registered rows.
TEST(ComponentClassesTest, EveryOlderDeviceNameIsInItsRow)
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    const struct {
        const char* Stored;
        const char* Device;
    } cases[] = {
        {"TBTRelaiskarte", "TRelaiskarte"},     {"TBTPIO32", "TPIO32"},
        {"TBTELV_Analyzer", "TELVAnalyser"},    {"TBTChip8255", "T8255Interface"},
        {"TBTCSI7001", "TCSI7001"},             {"TBTAD12", "TAD12LC"},
        {"TBTADGVT", "TADGVT"},                 {"TBTPCI_Analog", "TPCIAnalogkarte"},
        {"TBTPCI_Digital", "TPCIDigitalkarte"}, {"TBTConrad8", "T8KanalInterface"},
        {"TBTSERAI18", "TSerai18"},             {"TBTSERAI610", "TSerai610"},
        {"TBTSERAI812", "TSerai812"},           {"TBTADS12", "TADS12"},
        {"TBTWatchdogRelaiskarte", "TWatchdogRel"}, {"TBTSerai812USB", "TSerai812_USB"},
        {"TBTCompuLabUSB", "TCompulab_USB"},    {"TBTCOM_ReceiveByte", "TComByteEmpfangen"},
        {"TBTPort16_W", "TwPort16"},            {"TBTLabJack_U12", "TLabJack_U12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        const char* device = DriverClassByName(c.Stored);
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device, c.Device);
        std::unique_ptr<TBTHardware> component(TBTHardware::CreateWithDriver(c.Stored));
        ASSERT_NE(component->Device(), nullptr);
        EXPECT_STREQ(component->Device()->ClassName(), c.Device);
    }
}
