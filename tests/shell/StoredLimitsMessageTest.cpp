// A project refused for a stored number outside its limits says what to look
// at: the component as the board shows it (its designator and number), the
// field as its sheet names it, the stored value and the limits. Through the
// main window's Open, the box read from the dialog test hook; and for every
// device field of every registered device class that a record refuses,
// through the project reader.
#include "shell/ShellFixture.h"

#include "components/analog/BT_Math.h"
#include "components/analog/BT_Mittelwert.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_8254_Counter.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/AnsiUtf8.h"
#include "platform/Dialogs.h"
#include "platform/StoredLimits.h"
#include "platform/Utf8Literal.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"
#include "support/ProjectRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The device a hardware component holds.
TIOInterface& DeviceOf(TIOBauteil& component)
{
    return dynamic_cast<TIOInterface&>(*dynamic_cast<IHardwareComponent&>(component).Driver());
}

class StoredLimitsMessageTest : public TShellFixture {
protected:
    // A project of the classes, placed as the palette places them, the last
    // one given the damage before it is saved.
    AnsiString SavedProject(const std::vector<const char*>& classes, const std::function<void(TIOBauteil&)>& damage)
    {
        const AnsiString file = Program() + "Projekt.prj";
        // A device whose library is missing may say so when placed.
        TModalHook boxes([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        TProjectRig project;
        TIOBauteil* last = nullptr;
        Integer y = 100;
        for (const char* name : classes) {
            last = dynamic_cast<TIOBauteil*>(CreateLibraryObject(name));
            last->X = 100;
            last->Y = y += 300;
            last->LayoutPins();
            project.board->InsertObject(last);
        }
        damage(*last);
        project.Save(file);
        return file;
    }
};

// The refusal as the user reads it: one box, its text naming the component,
// the field, the value and the limits, the file under it.
TEST_F(StoredLimitsMessageTest, TheBoxNamesTheComponentTheFieldTheValueAndTheLimits)
{
    const struct {
        const char* Name;
        std::vector<const char*> Classes;
        std::function<void(TIOBauteil&)> Damage;
        const char* Component;
        const char* Field;
        const char* Value;
        const char* Limits;
    } cases[] = {
        {"a setting field", {"TBTMittelwert"},
         [](TIOBauteil& c) { dynamic_cast<TBTMittelwert&>(c).SampleCount = 1001; }, "MW1",
         "Anzahl der Messwerte zur Bildung des Mittelwertes", "1001", "2 bis 1000"},
        {"the second of its class", {"TBTMittelwert", "TBTMittelwert"},
         [](TIOBauteil& c) { dynamic_cast<TBTMittelwert&>(c).SampleCount = 1; }, "MW2",
         "Anzahl der Messwerte zur Bildung des Mittelwertes", "1", "2 bis 1000"},
        {"a number read by hand", {"TBTMath"},
         [](TIOBauteil& c) { dynamic_cast<TBTMath&>(c).FunctionIndex = 40; }, nullptr, "Funktion", "40",
         "0 bis 35"},
        {"a device's field", {"TME8254"}, [](TIOBauteil& c) { dynamic_cast<TME8254&>(DeviceOf(c)).Counter = 30; },
         nullptr, "Zähler"_utf8, "30", "0 bis 29"},
    };
    TForm1& form = Create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString component = c.Component ? AnsiString(c.Component) : AnsiString();
        const AnsiString file = SavedProject(c.Classes, [&](TIOBauteil& damaged) {
            c.Damage(damaged);
            // As the board shows it: the designator and the number of its class.
            if (component.empty())
                component = AnsiString(damaged.Designator) + "1";
        });
        TModalHook hook([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        form.OpenReporting(file);
        // The last box: a device may have said before that its library is missing.
        ASSERT_FALSE(hook.Requests().empty());
        const TModalRequest& told = hook.Requests().back();
        const std::string text = AnsiToUtf8(told.Text);
        for (const std::string& part :
             {AnsiToUtf8(component) + ":", std::string("„"_utf8) + c.Field + "“"_utf8, std::string(c.Value), std::string(c.Limits)})
            EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' is not in: " << text;
        EXPECT_EQ(told.Details, file);
    }
}

// Every number field of every registered device class, given by its setter
// each value one past either end of its limits and each limit of the
// integers, the project saved and opened by the project reader: a setter
// that keeps its own limits changes nothing; a value stored so is refused
// by the read, naming the hardware component, the field's row, the value
// and the limits (or, for a field that limits or keeps what it finds, read
// within its limits or as the device has it). Nothing on the way indexes or
// computes with the value before it is judged (the checked build sees it).
TEST_F(StoredLimitsMessageTest, EveryRefusedDeviceFieldIsNamedInTheRefusal)
{
    Create();
    std::vector<std::string> faults;
    int named = 0;
    for (const TClassInfo* info : ComponentClassTable()) {
        if (!IsDeviceRowClass(*info))
            continue;
        std::unique_ptr<TBauteil> sample(CreateLibraryObject(info->Name));
        auto* hardware = dynamic_cast<IHardwareComponent*>(sample.get());
        auto* device = hardware ? dynamic_cast<TIOInterface*>(hardware->Driver()) : nullptr;
        if (!device)
            continue;
        for (const TDeviceField& field : device->Fields()) {
            const bool number = field.Access.Kind == TFieldKind::Integer || field.Access.Kind == TFieldKind::RawByte;
            const bool inRecord = field.Place == TFieldPlace::BeforeDevice || field.Place == TFieldPlace::AfterDevice;
            const Integer highest = std::max(field.Max, field.RecordMax);
            if (!number || !inRecord || field.Min >= highest ||
                (field.Present && !field.Present(*device, device->Version)))
                continue;
            std::vector<Integer> outside;
            for (const Int64 value : {Int64(field.Min) - 1, Int64(highest) + 1, Int64(std::numeric_limits<Integer>::min()),
                                      Int64(std::numeric_limits<Integer>::max())}) {
                // One byte in the record holds no more than a byte.
                const bool fits = field.Access.Kind == TFieldKind::RawByte ? value >= 0 && value <= 255
                                                                            : value >= std::numeric_limits<Integer>::min() &&
                                                                                  value <= std::numeric_limits<Integer>::max();
                if (fits && (value < field.Min || value > highest) &&
                    std::find(outside.begin(), outside.end(), Integer(value)) == outside.end())
                    outside.push_back(Integer(value));
            }
            for (const Integer past : outside) {
                const std::string where = std::string(info->Name) + " " + RowText(field.Caption) + " at " +
                                          std::to_string(past);
                AnsiString component;
                Integer stored = 0;
                const AnsiString file = SavedProject({info->Name}, [&](TIOBauteil& placed) {
                    TIOInterface& placedDevice = DeviceOf(placed);
                    field.Access.Set(placedDevice, past);
                    stored = field.Access.Get(placedDevice);
                    component = AnsiString(placed.Designator) + "1";
                });
                // A setter that keeps its own limits (or limits the value) stores no damage.
                if (stored >= field.Min && stored <= highest)
                    continue;
                if (stored != past)
                    faults.push_back(where + ": the setter made it " + std::to_string(stored));
                TModalHook boxes([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
                TProjectRig project(false);
                try {
                    ReadProjectFile(file, *project.board, &project.panel, project.links);
                    if (field.Outside == TOutside::Refuse)
                        faults.push_back(where + ": read");
                    else if (field.Outside == TOutside::Clamp) {
                        for (TBauteil* object : project.board->Objects)
                            if (auto* hardware = dynamic_cast<IHardwareComponent*>(object))
                                if (auto* read = dynamic_cast<TIOInterface*>(hardware->Driver());
                                    read && field.Access.Get(*read) != std::clamp(field.Access.Get(*read), field.Min, highest))
                                    faults.push_back(where + ": read as " + std::to_string(field.Access.Get(*read)));
                    }
                } catch (const EStoredOutside& refused) {
                    ++named;
                    const std::string text = refused.what();
                    if (field.Outside != TOutside::Refuse)
                        faults.push_back(where + ": refused: " + text);
                    for (const std::string& part :
                         {AnsiToUtf8(component) + ":", AnsiToUtf8(RowText(field.Caption)), std::to_string(stored),
                          std::to_string(field.Min) + " bis " + std::to_string(highest)})
                        if (text.find(part) == std::string::npos)
                            faults.push_back(where + ": '" + part + "' is not in: " + text);
                } catch (const std::exception& error) {
                    faults.push_back(where + ": refused without naming: " + error.what());
                }
            }
        }
    }
    EXPECT_GT(named, 20);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

} // namespace
