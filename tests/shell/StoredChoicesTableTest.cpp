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
#include "platform/NamedValues.h"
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
#include <sstream>
#include <string>
#include <vector>

namespace {

// Classes that are not placed here, each with its reason.
const std::map<std::string, const char*> NotPlaced = {
    {"TMakro", "a macro is placed from its macro file with its own board"},
    {"TDesign", "a macro's panel is written and read with its macro"},
};

// The numbers of a class's records that its readers keep within limits on
// purpose: what changes only a look, what is ignored and what a dialog's
// limits hold. Each is named as its record's writer names it (a setting
// field by its caption), so a number added before it moves nothing here.
// Every other number is refused or kept.
constexpr const char* Size = "the element's size, kept within what a window shows";
constexpr const char* FontHeight = "a font height, kept within what a window shows";
constexpr const char* Look = "a look: kept within its list or limits";
constexpr const char* Window = "the window's place and size, taken from the window when saved";
constexpr const char* FormatVersion = "the number format's record version, ignored";
constexpr const char* Limits = "a time or position kept within its dialog's limits";
constexpr const char* FieldLimits = "a setting kept within its field's limits";
struct TKeptNumbers {
    const char* Class;
    std::vector<std::string> Names;
    const char* Why;
};
const TKeptNumbers KeptNumbers[] = {
    {"TBTLed", {"FontHeight"}, FontHeight},
    {"TBTDuoLED", {"FontHeight"}, FontHeight},
    {"TBTRGB_LED", {"FontHeight"}, FontHeight},
    {"TBTLampe", {"Width", "Height"}, Size},
    {"TBTLampe", {"Angle", "Rim"}, Look},
    {"TBTLeuchtbalken", {"Width", "Height"}, Size},
    {"TBTNumDisplay", {"FormatVersion"}, FormatVersion},
    {"TBTNumDisplay", {"Alignment"}, Look},
    {"TBTLEDDisplay", {"FormatVersion"}, FormatVersion},
    {"TBTLEDDisplay", {"Alignment", "LedThickness", "LedHeight", "LedWidth"}, Look},
    {"TBTTextDisplay", {"FormatVersion"}, FormatVersion},
    {"TBTTextDisplay", {"Alignment"}, Look},
    {"TBTStrDisplay", {"FormatVersion"}, FormatVersion},
    {"TBTStrDisplay", {"Alignment"}, Look},
    {"TBT7Segment", {"Width", "Height"}, Size},
    {"TBTZeiger", {"Height"}, Size},
    {"TBTZeiger", {"MeterType", "ScaleCharacteristic", "ScaleType"}, Look},
    {"TBTTabelle", {"FormatVersion"}, FormatVersion},
    {"TBTTabelle", {"ColumnWidth"}, Look},
    {"TBTTabelle", {"FontHeight"}, FontHeight},
    {"TBTGraf", {"PenWidth", "TimeAxis"}, Look},
    {"TBT_Scope", {"WindowLeft", "WindowTop", "WindowWidth", "WindowHeight"}, Window},
    {"TBT_Scope", {"ColourScheme"}, Look},
    {"TBT_Analyser", {"WindowWidth", "WindowHeight"}, Window},
    {"TBTProjektor", {"Width", "Height"}, Size},
    {"TBTBrowser", {"Width", "Height"}, Size},
    {"TBTStiftplotter", {"Grid"}, Look},
    {"TBTTaster", {"Width", "Height"}, Size},
    {"TBTSchalter", {"Width", "Height"}, Size},
    {"TBTAnalogSchalter", {"Width", "Height"}, Size},
    {"TBTAnalogSchalter2", {"Width", "Height"}, Size},
    {"TBTAnalogTaster", {"Width", "Height"}, Size},
    {"TBTAnalogTaster2", {"Width", "Height"}, Size},
    {"TBTPoti", {"KnobStyle", "ScaleCharacteristic", "ScaleDivisions", "ScaleStart", "ScaleSpacing"}, Look},
    {"TBTPoti", {"Width", "Height"}, Size},
    {"TBTDPoti", {"KnobStyle", "ScaleCharacteristic", "ScaleDivisions", "ScaleStart", "ScaleSpacing"}, Look},
    {"TBTDPoti", {"Width", "Height"}, Size},
    {"TBTSlider", {"ScaleCharacteristic", "ScaleDivisions", "ScaleStart", "ScaleSpacing"}, Look},
    {"TBTDSlider", {"ScaleCharacteristic", "ScaleDivisions", "ScaleStart", "ScaleSpacing"}, Look},
    {"TBTTastatur", {"Width", "Height"}, Size},
    {"TBTTastatur", {"FontHeight"}, FontHeight},
    {"TBTASCII_Display", {"Width", "Height"}, Size},
    {"TBTASCII_Display", {"FontHeight"}, FontHeight},
    {"TBTNumEingabe", {"Width", "Height"}, Size},
    {"TBTStrEdit", {"Width", "Height"}, Size},
    {"TBTStrFormat", {"FormatVersion"}, FormatVersion},
    {"TBTMesswertRecorder", {"FormatVersion"}, FormatVersion},
    {"TBTMonoFlop", {"Ticks"}, "the duration in whole ticks of old records, replaced by the stored time"},
    {"TBTTaktgeber", {"Intervall"}, FieldLimits},
    {"TBTHiTakt", {"Frequenz"}, FieldLimits},
    {"TBTOnOffDelay", {"Einschaltverzögerung"_ansi, "Ausschaltverzögerung"_ansi}, FieldLimits},
    {"TBTSampler", {"Abtastrate"}, FieldLimits},
    {"TBTRandom", {"Bereich"}, FieldLimits},   // the range's minimum and maximum
    {"TBTJoyst", {"RestX", "RestY"}, Limits},   // the stick's rest, within its travel
};

// The names the table gives the class's numbers.
std::set<std::string> KeptNames(const std::string& className)
{
    std::set<std::string> names;
    for (const TKeptNumbers& kept : KeptNumbers)
        if (className == kept.Class)
            names.insert(kept.Names.begin(), kept.Names.end());
    return names;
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
        // The records' named numbers: each name and where in the saved project.
        std::vector<std::pair<std::string, std::size_t>> Named;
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
        // A record of the class's own, with its named numbers.
        const auto record = [&](const std::function<void(TStream&, TWriter&)>& write) {
            std::vector<TNamedValue> named;
            find(Written(write, &named), parts.Records);
            if (parts.Records.empty())
                return;
            for (const TNamedValue& value : named)
                parts.Named.emplace_back(value.Name, parts.Records.back().first + std::size_t(value.At));
        };
        TFP_Element* element = nullptr;
        if (stored.Element) {
            element = project.Root().Elements.empty() ? nullptr : project.Root().Elements.back();
        } else if (!project.board->Objects.empty()) {
            TBauteil* object = project.board->Objects.front();
            record([object](TStream& stream, TWriter& writer) { object->WriteData(stream, writer); });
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
            record([&](TStream& stream, TWriter& writer) {
                place(writer);
                element->WriteData(stream, writer);
            });
            find(Written([&](TStream& stream, TWriter& writer) {
                     place(writer);
                     element->TFP_Element::WriteData(stream, writer);
                 }),
                 parts.Shared);
        }
        return parts;
    }

    // The bytes written; the named numbers among them, when asked.
    static TBytes Written(const std::function<void(TStream&, TWriter&)>& write,
                          std::vector<TNamedValue>* named = nullptr)
    {
        TNamedValueNotes notes;
        TMemoryStream stream;
        {
            TWriter writer(stream);
            write(stream, writer);
        }
        if (named)
            *named = notes.Values;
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
    // What the table names, the records name: a name the writer no longer
    // gives fails here rather than excusing nothing.
    const std::set<std::string> keptNames = KeptNames(stored.Name);
    std::set<std::size_t> kept;
    for (const std::string& name : keptNames) {
        bool named = false;
        for (const auto& [written, at] : parts.Named)
            if (written == name) {
                named = true;
                kept.insert(at);
            }
        EXPECT_TRUE(named) << "no number of the records is named " << name;
    }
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
            if (again && *again != damaged && !inShared(number) && !kept.count(number.At)) {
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
