// Every component class and every panel element class of its own saved in a
// project as the program saves one, then read back as a project is read (the
// project reader, a fresh board and panel) with one stored number of its
// records damaged at a time: -1, one past the stored value, 256 and
// 0x7FFFFFFF. The stored numbers are found in the object's records: a number
// is one the reader takes as the same number when it is written wider. A
// damaged record is refused with the stream error, or it is read and saves
// the bytes it was read from: the value is kept as stored, never read as
// another choice or count. Only the parts every class shares (places, sizes,
// frames) and the numbers the table names may be kept within limits instead.
// Choices and counts are small numbers, written in one or two bytes: a
// number stored in four, and raw bytes, are left alone. Devices have their
// own table (tests/drivers/vendors).
#include "components/analog/BT_Generatoren.h"
#include "components/digital/BT_MonoFlop.h"
#include "components/digital/BT_Takt.h"
#include "components/system/BT_Sampler.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "hardware/framework/DeviceRow.h"
#include "panel/elements/ElementClasses.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/PanelClasses.h"
#include "panel/instruments/InstrumentClasses.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Paths.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"
#include "support/FileBytes.h"
#include "support/ProjectRig.h"
#include "support/TestNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Classes that are not placed here, each with its reason.
const std::map<std::string, const char*> NotPlaced = {
    {"TMakro", "a macro is placed from its macro file with its own board"},
    {"TDesign", "a macro's panel is written and read with its macro"},
};

// The numbers of a class's records (counted from its first, in the order
// the records are written) that its readers keep within limits on purpose:
// what changes only a look, what is ignored and what a dialog's limits hold.
// Every other number is refused or kept.
constexpr const char* Size = "the element's size, kept within what a window shows";
constexpr const char* FontHeight = "a font height, kept within what a window shows";
constexpr const char* Look = "a look: kept within its list or limits";
constexpr const char* Window = "the window's place and size, taken from the window when saved";
constexpr const char* FormatVersion = "the number format's record version, ignored";
constexpr const char* Limits = "a time or position kept within its dialog's limits";
constexpr const char* FieldLimits = "a setting kept within its field's limits";
// The numbers of every component's own record, before its settings.
constexpr std::size_t ComponentNumbers = 5;
// A setting field's number, named by its caption (and unit where two share
// a caption): after the component's own record, after the numbers of the
// fields before it (flags and texts are no numbers; none matches a caption
// not there).
std::size_t SettingNumber(std::span<const TSettingField> fields, std::string_view caption,
                          std::string_view unit = "")
{
    std::size_t number = ComponentNumbers;
    for (const TSettingField& field : fields) {
        if (caption == field.Caption && (unit.empty() || unit == field.Unit))
            return field.Value ? number : std::size_t(-1);
        if (field.Value)
            ++number;
    }
    return std::size_t(-1);
}
struct TKeptNumbers {
    const char* Class;
    std::vector<std::size_t> Numbers;
    const char* Why;
};
const TKeptNumbers KeptNumbers[] = {
    {"TBTLed", {16}, FontHeight},
    {"TBTDuoLED", {16}, FontHeight},
    {"TBTRGB_LED", {16}, FontHeight},
    {"TBTLampe", {16, 17}, Size},
    {"TBTLampe", {18, 19}, Look},   // angle, rim
    {"TBTLeuchtbalken", {16, 17}, Size},
    {"TBTNumDisplay", {16}, FormatVersion},
    {"TBTNumDisplay", {19}, Look},   // alignment
    {"TBTLEDDisplay", {16}, FormatVersion},
    {"TBTLEDDisplay", {19, 20, 21, 22}, Look},   // alignment, the LEDs' sizes
    {"TBTTextDisplay", {16}, FormatVersion},
    {"TBTTextDisplay", {19}, Look},
    {"TBTStrDisplay", {16}, FormatVersion},
    {"TBTStrDisplay", {19}, Look},
    {"TBT7Segment", {17, 18}, Size},
    {"TBTZeiger", {16}, Size},
    {"TBTZeiger", {17, 18, 19}, Look},   // meter type, scale characteristic, scale type
    {"TBTTabelle", {36}, FormatVersion},
    {"TBTTabelle", {39, 40, 41}, Look},   // column widths
    {"TBTTabelle", {42}, FontHeight},
    {"TBTGraf", {38, 39, 40, 41, 42}, Look},   // pen widths, time axis labels
    {"TBT_Scope", {5, 6, 7, 8}, Window},
    {"TBT_Scope", {13}, Look},   // colour scheme
    {"TBT_Analyser", {6, 7}, Window},
    {"TBTProjektor", {16, 17}, Size},
    {"TBTBrowser", {16, 17}, Size},
    {"TBTStiftplotter", {36}, Look},   // grid
    {"TBTTaster", {36, 37}, Size},
    {"TBTSchalter", {36, 37}, Size},
    {"TBTAnalogSchalter", {36, 37}, Size},
    {"TBTAnalogSchalter2", {36, 37}, Size},
    {"TBTAnalogTaster", {36, 37}, Size},
    {"TBTAnalogTaster2", {36, 37}, Size},
    {"TBTPoti", {36, 37, 38, 39, 40}, Look},   // knob style, scale
    {"TBTPoti", {41, 42}, Size},
    {"TBTDPoti", {36, 37, 38, 39, 40}, Look},
    {"TBTDPoti", {41, 42}, Size},
    {"TBTSlider", {38, 39, 40, 41}, Look},   // scale
    {"TBTDSlider", {38, 39, 40, 41}, Look},
    {"TBTTastatur", {26, 27}, Size},
    {"TBTTastatur", {28}, FontHeight},
    {"TBTASCII_Display", {26, 27}, Size},
    {"TBTASCII_Display", {28}, FontHeight},
    {"TBTNumEingabe", {27, 28}, Size},
    {"TBTStrEdit", {27, 28}, Size},
    {"TBTStrFormat", {5}, FormatVersion},
    {"TBTMesswertRecorder", {6}, FormatVersion},
    {"TBTMonoFlop", {5}, "the duration in whole ticks of old records, replaced by the stored time"},
    {"TBTTaktgeber", {SettingNumber(TBTTaktgeber::Settings(), "Intervall")}, FieldLimits},
    {"TBTHiTakt", {SettingNumber(TBTHiTakt::Settings(), "Frequenz")}, FieldLimits},
    {"TBTOnOffDelay",
     {SettingNumber(TBTOnOffDelay::Settings(), "Einschaltverzögerung"_ansi),
      SettingNumber(TBTOnOffDelay::Settings(), "Ausschaltverzögerung"_ansi)},
     FieldLimits},
    {"TBTSampler", {SettingNumber(TBTSampler::Settings(), "Abtastrate", " [ms]")}, FieldLimits},
    {"TBTRandom",
     {SettingNumber(TBTRandom::Settings(), "Bereich", " [min]"), SettingNumber(TBTRandom::Settings(), "Bereich", " [max]")},
     FieldLimits},
    {"TBTJoyst", {37, 38}, Limits},   // the stick's rest, within its travel
};

bool KeptWithinLimits(const std::string& className, std::size_t number)
{
    return std::any_of(std::begin(KeptNumbers), std::end(KeptNumbers), [&](const TKeptNumbers& kept) {
        return className == kept.Class &&
               std::find(kept.Numbers.begin(), kept.Numbers.end(), number) != kept.Numbers.end();
    });
}

struct TStoredClass {
    std::string Name;
    // A panel element without a component: placed on the panel by itself.
    bool Element = false;
};

void PrintTo(const TStoredClass& row, std::ostream* out)
{
    *out << row.Name;
}

void RegisterEveryClass()
{
    RegisterBaseClasses();
    RegisterComponentClasses();
    RegisterPanelClasses();
    RegisterElementClasses();
    RegisterInstrumentClasses();
}

// Every component class but the devices, then every element class that no
// component owns (the decorations and the macro's panel).
std::vector<TStoredClass> StoredClasses()
{
    RegisterEveryClass();
    std::vector<TStoredClass> classes;
    std::set<std::string> owned;
    for (const TClassInfo* info : ComponentClassTable()) {
        if (IsDeviceRowClass(*info) || NotPlaced.count(info->Name))
            continue;
        classes.push_back({info->Name, false});
        std::unique_ptr<TBauteil> sample(CreateLibraryObject(info->Name));
        if (const auto* component = dynamic_cast<const TIOBauteil*>(sample.get()))
            owned.insert(AnsiUpperCase(component->PanelElementClass));
    }
    for (const TClassInfo* info : RegisteredClasses())
        if (info->Create && info->InheritsFrom(TFP_Element::StaticClass()) && !owned.count(AnsiUpperCase(info->Name)) &&
            !NotPlaced.count(info->Name))
            classes.push_back({info->Name, true});
    return classes;
}

using TBytes = std::vector<Byte>;

// A stored number at a place of the bytes: its tag (vaInt8 or vaInt16) and value.
struct TStoredNumber {
    std::size_t At = 0;
    std::size_t Size = 0;
    Integer Value = 0;
};

TBytes Encoded(Int64 value, bool wide)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        if (wide) {
            const auto v = static_cast<Cardinal>(value);
            const Byte bytes[] = {0x04, Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)};
            writer.Write(bytes, sizeof bytes);
        } else {
            writer.WriteInteger(value);
        }
    }
    return stream.Bytes();
}

TBytes Replaced(const TBytes& bytes, const TStoredNumber& number, const TBytes& with)
{
    TBytes out(bytes.begin(), bytes.begin() + std::ptrdiff_t(number.At));
    out.insert(out.end(), with.begin(), with.end());
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(number.At + number.Size), bytes.end());
    return out;
}

class StoredChoicesTable : public ::testing::TestWithParam<TStoredClass> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        SetProgramFolder(folder_.path().toStdString() + "/");
        ResetGlobals();
        RegisterEveryClass();
    }
    void TearDown() override
    {
        SetProgramFolder("");
        ResetGlobals();
    }

    AnsiString Path(const char* name) const { return folder_.filePath(name).toStdString(); }

    // A project as the program saves one, holding the class's object.
    TBytes SavedProject(const TStoredClass& stored)
    {
        const AnsiString file = Path("Projekt.prj");
        if (stored.Element) {
            TProjectRig project;
            project.Root().AddElement(stored.Name);
            project.Save(file);
        } else {
            // A component as the palette places it; read, it gets its new element.
            {
                TProjectRig project;
                TBauteil* object = CreateLibraryObject(stored.Name);
                object->X = 100;
                object->Y = 100;
                if (auto* component = dynamic_cast<TIOBauteil*>(object))
                    component->LayoutPins();
                project.board->InsertObject(object);
                project.Save(file);
            }
            TProjectRig project(false);
            ReadProjectFile(file, *project.board, &project.panel, project.links);
            project.Save(file);
        }
        return Bytes(file);
    }

    TBytes Bytes(const AnsiString& file) const
    {
        const QByteArray read = FileBytes(QString::fromStdString(file));
        return TBytes(read.begin(), read.end());
    }

    // Reads the bytes as a project; the bytes it saves then, or nothing when
    // the reader refused them with the stream error.
    std::optional<TBytes> ReadAndSaved(const TBytes& bytes)
    {
        const AnsiString file = Path("Beschaedigt.prj");
        {
            QFile out(QString::fromStdString(file));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        }
        TProjectRig project(false);
        try {
            ReadProjectFile(file, *project.board, &project.panel, project.links);
        } catch (const EReadError&) {
            return std::nullopt;
        }
        const AnsiString again = Path("Wieder.prj");
        project.Save(again);
        return Bytes(again);
    }

    // Where the saved project holds the object's records (the component's
    // and its element's, or the element's) and, inside them, the parts every
    // class shares: the component's place on the board and its pins, the
    // element's place, size, frame and page on the panel. Their readers keep
    // them within what a window can show (a look); each class's own part
    // follows them.
    struct TRecordParts {
        std::vector<std::pair<std::size_t, std::size_t>> Records;
        std::vector<std::pair<std::size_t, std::size_t>> Shared;
    };
    TRecordParts RecordParts(const TStoredClass& stored, const TBytes& saved)
    {
        const AnsiString file = Path("Teile.prj");
        {
            QFile out(QString::fromStdString(file));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(reinterpret_cast<const char*>(saved.data()), qint64(saved.size()));
        }
        TProjectRig project(false);
        ReadProjectFile(file, *project.board, &project.panel, project.links);
        TRecordParts parts;
        const auto find = [&saved](const TBytes& part, std::vector<std::pair<std::size_t, std::size_t>>& into) {
            const auto at = std::search(saved.begin(), saved.end(), part.begin(), part.end());
            EXPECT_NE(at, saved.end()) << "a record is not found in the saved project";
            if (at != saved.end())
                into.emplace_back(std::size_t(at - saved.begin()), std::size_t(at - saved.begin()) + part.size());
        };
        TFP_Element* element = nullptr;
        if (stored.Element) {
            element = project.Root().Elements.empty() ? nullptr : project.Root().Elements.back();
        } else if (!project.board->Objects.empty()) {
            TBauteil* object = project.board->Objects.front();
            find(Written([object](TStream& stream, TWriter& writer) { object->WriteData(stream, writer); }),
                 parts.Records);
            if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
                find(Written([component](TStream& stream, TWriter& writer) {
                         component->TIOBauteil::WriteData(stream, writer);
                     }),
                     parts.Shared);
                element = dynamic_cast<TFP_Element*>(component->PanelElement);
            }
        }
        if (element) {
            const auto place = [element](TWriter& writer) {
                writer.WriteInteger(element->x());
                writer.WriteInteger(element->y());
            };
            find(Written([&](TStream& stream, TWriter& writer) {
                     place(writer);
                     element->WriteData(stream, writer);
                 }),
                 parts.Records);
            find(Written([&](TStream& stream, TWriter& writer) {
                     place(writer);
                     element->TFP_Element::WriteData(stream, writer);
                 }),
                 parts.Shared);
        }
        return parts;
    }

    static TBytes Written(const std::function<void(TStream&, TWriter&)>& write)
    {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            write(stream, writer);
        }
        return stream.Bytes();
    }

    // The numbers stored in the object's records.
    std::vector<TStoredNumber> StoredNumbers(const TBytes& saved, const TRecordParts& parts)
    {
        std::vector<TStoredNumber> numbers;
        for (const auto& [begin, end] : parts.Records) {
            for (std::size_t at = begin; at < end; ++at) {
                const Byte tag = saved[at];
                TStoredNumber number{at, 0, 0};
                if (tag == 0x02 && at + 1 < saved.size())
                    number = {at, 2, Integer(static_cast<signed char>(saved[at + 1]))};
                else if (tag == 0x03 && at + 2 < saved.size())
                    number = {at, 3, Integer(static_cast<short>(saved[at + 1] | saved[at + 2] << 8))};
                else
                    continue;
                // A number is what the reader takes as the same number written wider.
                const std::optional<TBytes> widened = ReadAndSaved(Replaced(saved, number, Encoded(number.Value, true)));
                if (widened && *widened == saved)
                    numbers.push_back(number);
            }
        }
        return numbers;
    }

private:
    QTemporaryDir folder_;
};

TEST_P(StoredChoicesTable, ADamagedNumberIsRefusedOrKept)
{
    const TStoredClass& stored = GetParam();
    const TBytes saved = SavedProject(stored);
    const std::optional<TBytes> intact = ReadAndSaved(saved);
    ASSERT_TRUE(intact.has_value()) << "the intact project is refused";
    ASSERT_EQ(*intact, saved) << "the intact project saves other bytes";
    const TRecordParts parts = RecordParts(stored, saved);
    const std::vector<TStoredNumber> numbers = StoredNumbers(saved, parts);
    EXPECT_FALSE(numbers.empty());
    const auto inShared = [&parts](const TStoredNumber& number) {
        return std::any_of(parts.Shared.begin(), parts.Shared.end(),
                           [&number](const auto& part) { return number.At >= part.first && number.At < part.second; });
    };
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const TStoredNumber& number = numbers[n];
        std::set<Int64> damages{-1, Int64(number.Value) + 1, 256, INT_MAX};
        damages.erase(number.Value);
        for (const Int64 damage : damages) {
            const TBytes damaged = Replaced(saved, number, Encoded(damage, false));
            std::optional<TBytes> again;
            try {
                again = ReadAndSaved(damaged);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "number " << n << " (stored " << number.Value << ") at " << damage << ": "
                              << error.what();
                continue;
            }
            if (again && *again != damaged && !inShared(number) && !KeptWithinLimits(stored.Name, n)) {
                // What the project saves in its place.
                std::ostringstream place;
                for (std::size_t i = number.At; i < std::min(again->size(), number.At + 6); ++i)
                    place << ' ' << int((*again)[i]);
                ADD_FAILURE() << "number " << n << " (stored " << number.Value << ") at " << damage
                              << " is read and saved as another value:" << place.str();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, StoredChoicesTable, ::testing::ValuesIn(StoredClasses()), TRowName());

} // namespace
