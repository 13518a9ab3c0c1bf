/*
 * Turns a chosen meter model into a working decoder on a COM port. The model name leads through a
 * model list to a type code, CreateDecoder makes the decoder for that code, and the port then
 * shows the decoder's channels as pins. The constructor, a changed setting and a loaded record all
 * take this path, so that name, TypeCode, decoder and pins end up in step. During a run the
 * decoder holds the COM line itself: SimStart gives it the number and SimStop takes it away.
 */
#include "drivers/instruments/IO_DMM.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <QToolButton>

#include <algorithm>
#include <cstddef>

namespace {

// ---- Model lists

constexpr TMeterModel DMMModels[] = {
    {"M 3610 D", 0},      {"M 3640 D", 0},   {"M 3650 D", 0},     {"M 3830", 0},       {"M 3850", 0},
    {"M 4650 CR", 0},     {"MS 9150", 0},    {"MS 9160", 0},      {"Protek 506", 2},   {"M 3860 M", 1},
    {"M 4660", 1},        {"GDM 703", 3},    {"GDM 705", 3},      {"ME-22", 4},        {"ME-32", 5},
    {"VC 350 (alt)", 6},  {"VC 630", 7},     {"VC 650", 7},       {"VC 670", 7},       {"VC 350 (neu)", 8},
    {"MXD 4660A", 1},     {"M 3850 M", 1},   {"ME-42", 11},       {"VC 635", 13},      {"VC 655", 13},
    {"VC 675", 13},       {"GDM 704", 3},    {"VC 820", 14},      {"VC 840", 14},      {"VC 608", 15},
    {"DMM 750", 19},      {"DT 4000 ZC", 20}, {"MAS-345", 11},    {"DVM 345 DI", 11},  {"UT60E", 14},
    {"VC 920", 21},       {"VC 960", 21},    {"LX 1108", 22},     {"MS-1280", 23},     {"VC 940", 21},
    {"VA18B", 24},        {"Benning MM10", 26}, {"UT803", 27},    {"UT70D", 28},       {"UT70B", 29},
    {"VC 870", 30},       {"VC 850", 31},    {"VC 830", 31},      {"UT803-V2", 32},    {"UT61E", 33},
    {"PeakTech 3430", 36},
};

// Several names may share a code: both anemometer entries give 9 and so get the same kind of
// decoder.
constexpr TMeterModel HygrotecModels[] = {
    {"Hygrometer 8711", 10},   {"Anemometer 8903", 9},    {"Thermometer 8851", 16},
    {"Manometer 82...", 17},   {"Anemometer 89...", 9},   {"Hygrometer 87...", 10},
    {"Schallpegel 89...", 17}, {"pH/mV-Meter 86...", 17}, {"Thermometer 8856", 18},
};

constexpr TMeterModel SartoriusModels[] = {
    {"Sartorius-Waage", 12},
};

// The default constructor takes Rows[0], so the plain multimeter must stay first. UnknownType is
// also what makes a translated creation name work: "Sartorius scale" is not in SartoriusModels,
// yet it gets 12, the code of the balance.
const TDMMRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TDMMInterface>("TDMMInterface"),
                .PortName = {"M 3610 D"},
                .Praefix = "DMM",
                .BiboName = {"Multimeter\r(COM)", "Multimeter\r(COM)", "Multimètre\r(COM)"_ansi},
                .Beschriftung = {"DMM"},
                .HelpContext = 36000,
                .OlderName = "TBTDMM"},
     .Models = DMMModels,
     .UnknownType = 0,
     .PortCaption = {"DMM-Kanäle"_ansi, "DMM channels", "Canaux DMM"}},
    // The same instrument with its display text on a pin of its own.
    {.Device = {.Class = DeviceRowClass<TDMMInterface>("TDMMStringInterface"),
                .PortName = {"M 3610 D"},
                .Praefix = "DMM",
                .BiboName = {"Multimeter\r(COM, Text)", "Multimeter\r(COM, text)", "Multimètre\r(COM, texte)"_ansi},
                .Beschriftung = {"DMM"},
                .HelpContext = 36000},
     .Models = DMMModels,
     .UnknownType = 0,
     .PortCaption = {"DMM-Kanäle"_ansi, "DMM channels", "Canaux DMM"},
     .TextPin = true},
    {.Device = {.Class = DeviceRowClass<TDMMInterface>("THygrotecInterface"),
                .PortName = {"Hygrometer 8711"},
                .Praefix = "HYG",
                .BiboName = {"HYGROSENS\rMessgeräte"_ansi, "HYGROSENS\rmeter", "HYGROSENS\rvumètre"_ansi},
                .Beschriftung = {"HYG"},
                .HelpContext = 36000,
                .ListAtEnd = 1,
                .OlderName = "TBTHygroTec"},
     .Models = HygrotecModels,
     .UnknownType = 10,
     .PortCaption = {"Kanäle"_ansi, "channels", "canaux"},
     .DialogCaption = "Hygrosens"},
    {.Device = {.Class = DeviceRowClass<TDMMInterface>("TSartoriusInterface"),
                .PortName = {"Sartorius-Waage", "Sartorius scale", "Balance Sartorius"},
                .Praefix = "SAR",
                .BiboName = {"Sartorius-Waage", "Sartorius-Scales", "Balances Sartorius"},
                .Beschriftung = {"SAR"},
                .HelpContext = 18765,
                .OlderName = "TBTSartorius"},
     .Models = SartoriusModels,
     .UnknownType = 12,
     .PortCaption = {"Sartorius-Waage", "Sartorius scales", "Balances Sartorius"},
     .DialogCaption = "Sartorius"},
};

// After the device record: the type code, kept for older readers (read
// past: the stored model name decides the type), and the COM number again
// (one outside the table keeps the present one).
const TDeviceField DMMFields[] = {
    {.Access = {.Get = [](const TIOPort& device) { return Integer(static_cast<const TDMMInterface&>(device).TypeCode); },
                .Set = [](TIOPort&, Integer) {}},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1]},
    {.Access = {.Get = [](const TIOPort& device) { return static_cast<const TDMMInterface&>(device).ComNumber; },
                .Set =
                    [](TIOPort& device, Integer com) {
                        auto& meter = static_cast<TDMMInterface&>(device);
                        meter.SetComPort(com);
                        // Read back from ComNumber and not taken from com, because SetComPort may
                        // have kept the present number.
                        meter.Address = meter.ComNumber;
                    }},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1]},
    // The model, which the device's name is: its row goes before the COM
    // row. A name the list does not hold (the creation name in another
    // language, or none chosen yet) shows no model, and OK without a choice
    // keeps it.
    {.Access = {.Get =
                    [](const TIOPort& device) {
                        const auto& models = static_cast<const TDMMInterface&>(device).SortedModelList;
                        const auto chosen = std::find(models.begin(), models.end(), device.PortName);
                        // The position counts in the sorted list, the same one that Choices
                        // offers, so the two must not be taken from different lists.
                        return chosen != models.end() ? Integer(chosen - models.begin()) : Integer(-1);
                    },
                .Set =
                    [](TIOPort& device, Integer model) {
                        auto& meter = static_cast<TDMMInterface&>(device);
                        // The -1 that Get gives for an unlisted name ends here, leaving name and
                        // type as they were.
                        if (model < 0 || std::size_t(model) >= meter.SortedModelList.size())
                            return;
                        meter.PortName = meter.SortedModelList[std::size_t(model)];
                        // Only the code changes here; the old decoder stays until applyKonfigData
                        // calls SetType.
                        meter.TypeCode = meter.ModelToType(meter.PortName);
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 120,
     .StoppedOnly = true,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         return static_cast<const TDMMInterface&>(device).SortedModelList;
     },
     .RowOrder = -1},
};

} // namespace

std::vector<const TDeviceRow*> DMMRows()
{
    return DeviceRowList(Rows);
}

// ---- TDMMInterface

TDMMInterface::TDMMInterface() : TDMMInterface(Rows[0].Device) {}

// The row must be the Device part of a TDMMRow, since FamilyRow finds the whole family row from
// it. row_ is a reference, so that row has to outlive the device; those in Rows are static.
TDMMInterface::TDMMInterface(const TDeviceRow& row) : TSerialInterface(row), row_(FamilyRow<TDMMRow>(row))
{
    ModelList = ModelNames(row_.Models);
    std::unique_ptr<TDMMInPort> port =
        row_.TextPin ? std::make_unique<TDMMStringPort>() : std::make_unique<TDMMInPort>();
    port->PortName = RowText(row_.PortCaption);
    // From here on Port() may be used, as it reads Ports[0]. The decoder is made next, then the
    // channel pins that are named after it, and last the device's pin list.
    Ports.push_back(std::move(port));
    TypeCode = ModelToType(PortName);
    Port().Decoder = CreateDecoder(TypeCode);
    Port().setKanalPins();
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

Byte TDMMInterface::ModelToType(const AnsiString& name) const
{
    // With DMMModels "VC 820" gives 14, and a name not in the list gives the row's code 0.
    return ModelType(row_.Models, name, row_.UnknownType);
}

// Works from the code alone and leaves PortName untouched, so the caller must have matched the
// two.
void TDMMInterface::SetType(Byte typeCode)
{
    TypeCode = typeCode;
    // The old decoder's port closes before the new one may open it.
    Port().Decoder.reset();
    Port().Decoder = CreateDecoder(TypeCode);
    // The pins come from the new decoder, which may have another number of channels; the device's
    // list is rebuilt after them.
    Port().setKanalPins();
    BuildPinList();
    // A decoder made during a run takes over the running one's port.
    updatePorts();
}

void TDMMInterface::updatePorts()
{
    TSerialInterface::updatePorts();
    // The pointer is tested before Decoder() dereferences it. SetPort is called only for a number
    // that differs, so an update for some other reason leaves a running line alone.
    if (Running && Port().Decoder && Decoder().PortNumber != ComNumber)
        Decoder().SetPort(ComNumber);
}

void TDMMInterface::SimStart()
{
    // The decoder opens its port itself: the shared object of the number
    // stays closed, or the two would take each other's bytes.
    Decoder().WatchdogTimer.SetEnabled(true);
    // The call goes to TIOInterface and passes over TSerialInterface, in keeping with the decoder
    // having a line of its own.
    TIOInterface::SimStart();
    Decoder().SetPort(ComNumber);
}

void TDMMInterface::SimStop()
{
    TIOInterface::SimStop();
    // The timers stop while the decoder still has its port, so that none of them fires on a line
    // already given up.
    Decoder().StopTimers();
    Decoder().SetPort(NoPort);
}

void TDMMInterface::MakeSortedList()
{
    // Made once and then kept, so a position taken from the list still means the same model later.
    if (!SortedModelList.empty())
        return;
    // A copy is sorted; ModelList keeps the order of the table.
    SortedModelList = ModelList;
    std::sort(SortedModelList.begin(), SortedModelList.end());
}

void TDMMInterface::getKonfigData()
{
    // The model row takes its choices and its position from the sorted list, so the list is made
    // before the base prepares the settings.
    MakeSortedList();
    TSerialInterface::getKonfigData();
    // Without a dialog there is nothing to label, but the sorted list has been made by then.
    if (!KonfigDialog)
        return;
    KonfigDialog->SetCaption(row_.DialogCaption);
    KonfigDialog->PinBtn->hide();
}

std::span<const TDeviceField> TDMMInterface::Fields() const
{
    return DMMFields;
}

void TDMMInterface::applyKonfigData()
{
    // The base goes first: the fields store the chosen name and TypeCode, and SetType below builds
    // from that code.
    TSerialInterface::applyKonfigData();
    // A changed model makes its decoder anew.
    if (KonfigChanged())
        SetType(TypeCode);
}

void TDMMInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // PortName has just been read with the record, so the decoder is made for the stored model and
    // not for the one set at construction.
    SetType(ModelToType(PortName));
}
