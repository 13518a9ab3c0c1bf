/*
 * Assembles the eight-byte records of a weather receiver on a serial line and shows the values of
 * one sensor address on the pins. In a step the port passes at most one byte to the receiver kept
 * for its COM number, then decodes that receiver's last complete record if it carries the port's
 * address. Ports with the same COM number share the receiver, so a byte read by one serves them
 * all. The address also decides the port's caption and channels; the settings page splits it into
 * a type and a sub-address and joins them again.
 */
#include "drivers/vendors/elv/IO_Wettersensor.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>

#include <cmath>
#include <string>

namespace {

constexpr Byte Stx = 0x02;
constexpr Byte Etx = 0x03;

const std::vector<AnsiString>& SensorTypeChoices(const TIOPort& device)
{
    return static_cast<const TWettersensor&>(device).SensorTypes;
}

// Runs on a change of either row, because the port's address depends on both together.
void SensorRowChanged(TIOPort& device, Integer)
{
    static_cast<TWettersensor&>(device).ApplySensorRows();
}

// Indexes into WettersensorFields, by which the editors of the open page are found; the order must
// stay that of the table.
enum WettersensorField : std::size_t { StoredAddressField, TypeField, SubAddressField };

// The record before the module's: the sensor's address (255 in older
// records: the remote control's). Then the rows of the sensor's type and
// its address within the type, which change each other while the page is
// open.
const TDeviceField WettersensorFields[] = {
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TWettersensor&>(device).Port().SensorAddress);
                },
                .Set = [](TIOPort& device, Integer stored) {
                    static_cast<TWettersensor&>(device).SetSensorAddress(
                        stored == 255 ? RemoteControlAddress : static_cast<Byte>(stored));
                }},
     .Place = TFieldPlace::BeforeDevice,
     .Min = AnyInteger[0],
     .Max = AnyInteger[1]},
    {.Access = FieldOf<TWettersensor, &TWettersensor::SensorType>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Sensor", "Sensor", "Capteur"},
     .Width = 180,
     .StoppedOnly = true,
     .Choices = SensorTypeChoices,
     .Changed = SensorRowChanged},
    {.Access = FieldOf<TWettersensor, &TWettersensor::SubAddress>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Adresse", "Address", "Adresse"},
     .Min = 0,
     .Max = 7,
     .Width = 50,
     .Changed = SensorRowChanged},
};

const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TWettersensor>("TWettersensor"),
                .PortName = {"ELV-Wettersensor", "ELV weather sensor", "Capteur météo ELV"_ansi},
                .Praefix = "W-",
                .BiboName = {"ELV\rWettersensor", "ELV\rWeather sensor", "ELV\rCapteur météo"_ansi},
                .Beschriftung = {"W"},
                .HelpContext = 37050,
                .ListAtEnd = 1,
                .OlderName = "TBTWetter"},
     .Line = {.Baud = 19200, .Parity = TParity::Odd, .StopBits = TStopBits::_2}},
};

// A sensor type as the settings offer it. Its addresses start at Base: eight of them, or just one
// for the remote control.
struct TSensorTypeText {
    const char* Names[3];
    Byte Base;
};

// The position of a row is the type number held in SensorType and shown by the combo box, so
// SensorTypeOfAddress must agree with it. Its division by 8 relies on rows 1 to 10 ascending from
// 0 in steps of eight.
const TSensorTypeText SensorTypeTable[SensorTypeCount] = {
    {{"Fernbedienung", "Remote control", "Commande"}, 127},
    {{"Aussensensor I   V1.1", "Outdoor sensor I  V1.1", "Capteur extérieur I  V1.1"_ansi}, 0},
    {{"Aussensensor I   V1.2", "Outdoor sensor I  V1.2", "Capteur extérieur I  V1.2"_ansi}, 8},
    {{"Aussensensor II  V1.1", "Outdoor sensor II V1.1", "Capteur extérieur II V1.1"_ansi}, 16},
    {{"Aussensensor II  V1.2", "Outdoor sensor II V1.2", "Capteur extérieur II V1.2"_ansi}, 24},
    {{"Regensensor V1.1", "Rain sensor V1.1", "Capteur de pluie V1.1"}, 32},
    {{"Regensensor V1.2", "Rain sensor V1.2", "Capteur de pluie V1.2"}, 40},
    {{"Windsensor V1.1", "Wind sensor V1.1", "Anémomètre V1.1"_ansi}, 48},
    {{"Windsensor V1.2", "Wind sensor V1.2", "Anémomètre V1.2"_ansi}, 56},
    {{"Innensensor V1.1", "Indoor sensor V1.1", "Capteur intérieur V1.1"_ansi}, 64},
    {{"Innensensor V1.2", "Indoor sensor V1.2", "Capteur intérieur V1.2"_ansi}, 72},
    {{"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Capteur de luminosité V1.2"_ansi}, 88},
    {{"Pyranometer V1.2", "Pyranometer V1.2", "Pyranomètre V1.2"_ansi}, 104},
};

// The port of a sensor kind: its caption ("#" stands for the version digit)
// and its channels (names and short names by language, range).
struct TSensorChannel {
    const char* Names[3];
    const char* Shorts[3];
    Extended Min;
    Extended Max;
};

constexpr TSensorChannel Temperature = {{"Temperatur", "Temperature", "Température"_ansi}, {"T", "T", "T"}, -30, 70};
constexpr TSensorChannel Humidity = {{"Feuchte", "Humidity", "Humidité"_ansi}, {"F", "H", "H"}, 0, 100};

// A kind can span two versions of a sensor, eight addresses each, where the type table has a row
// for each version. Channels must stand in the order in which SensorValues returns the values,
// since the two are paired by index.
struct TSensorKind {
    Byte First;   // the addresses First .. Last
    Byte Last;
    const char* PortName[3];
    std::vector<TSensorChannel> Channels;
};

const std::vector<TSensorKind>& SensorKinds()
{
    static const std::vector<TSensorKind> kinds = {
        {127, 127, {"Fernbedienung", "Remote control", "Commandes"},
         {{{"Hauscode", "ID", "ID"}, {"C", "I", "I"}, 0, 7},
          {{"Typ", "Type", "Type"}, {"T", "T", "T"}, 0, 7},
          {{"Gruppe", "Group", "Groupe"}, {"G", "G", "G"}, 0, 7},
          {{"Adresse", "Address", "Addresse"}, {"A", "A", "A"}, 0, 7},
          {{"Befehl", "Command", "Commande"}, {"B", "C", "C"}, 0, 7}}},
        {0, 15, {"Aussensensor V1.#", "Outdoor sensor V1.#", "Capteur extérieur V1.#"_ansi}, {Temperature}},
        {16, 31,
         {"Aussensensor V1.# mit Feuchte", "Outdoor sensor V1.# with humidity",
          "Capteur extérieur V1.# avec humidité"_ansi},
         {Temperature, Humidity}},
        {32, 47, {"Regensensor V1.#", "Rain sensor V1.#", "Capteur de pluie V1.#"},
         {{{"Zählerstand"_ansi, "Counter", "Compteur"}, {"Z", "Z", "Z"}, 0, 4095}}},
        {48, 63, {"Windsensor V1.#", "Wind sensor V1.#", "Anémomètre V1.#"_ansi},
         {{{"Geschwindigkeit", "Velocity", "Vélocité"_ansi}, {"V", "V", "V"}, 0, 500},
          {{"Richtung", "Direction", "Direction"}, {"W", "D", "D"}, 0, 360},
          {{"Schwankungsbreite", "Variation", "Variation"}, {"D", "R", "R"}, 0, 3}}},
        {64, 79, {"Innensensor V1.#", "Indoor sensor V1.#", "Capteur intérieur V1.#"_ansi},
         {Temperature, Humidity, {{"Luftdruck", "Pressure", "Pression"}, {"P", "P", "P"}, 0, 0}}},
        {88, 95, {"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Luxmètre V1.2"_ansi},
         {{{"Helligkeit", "Luminocity", "Luminosité"_ansi}, {"H", "L", "L"}, 0, 0}}},
        {104, 111, {"Pyranometer V1.2", "Pyranometer V1.2", "Pyranomètre V1.2"_ansi},
         {{{"Strahlungsleistung", "Radiation", "Radiation"}, {"P", "P", "P"}, 0, 0}}},
    };
    return kinds;
}

const TSensorKind* KindOf(Byte address)
{
    for (const TSensorKind& kind : SensorKinds())
        if (address >= kind.First && address <= kind.Last)
            return &kind;
    // Addresses in the gaps between the kinds, 80 to 87 for example, have no channels.
    return nullptr;
}

// A 13-bit two's-complement number in tenths.
Extended Tenths(Byte x, Byte y)
{
    // The low six bits of x are the upper part and the seven bits of y the lower: 01h, 52h is 128
    // + 82 = 210, thus 21.0. Bit 6 of x is the sign, worth 8192 tenths: 7Fh, 7Fh is 819.1 - 819.2
    // = -0.1.
    Extended value = static_cast<Extended>((x & 0x3F) * 128 + y) / 10;
    if (x & 0x40)
        value -= 819.2L;
    return value;
}

// One receiver per COM number rather than per port, so that sensors on the same line build their
// records together.
std::array<TSensorReceiver, TComPortTable::Size> Receivers;
// The variable exists so that the reset is registered during static initialisation. The reset
// drops begun records and last complete ones alike.
const bool ReceiversResetAdded = AddGlobalsReset([] { Receivers.fill({}); });

} // namespace

std::vector<const TDeviceRow*> WettersensorRows()
{
    return DeviceRowList(Rows);
}

Byte SensorBaseAddress(Integer type)
{
    // A type outside the table, such as the -1 of a combo box without a selection, counts as the
    // remote control.
    return type >= 0 && type < SensorTypeCount ? SensorTypeTable[type].Base : RemoteControlAddress;
}

std::optional<Integer> SensorTypeOfAddress(Integer address)
{
    if (address == RemoteControlAddress)
        return 0;
    // Ten types of eight addresses follow each other without a gap here: 42 / 8 + 1 = 6, the rain
    // sensor V1.2, whose base is 40.
    if (address >= 0 && address < 80)
        return address / 8 + 1;
    if (address >= 88 && address <= 95)
        return 11;
    if (address >= 104 && address <= 111)
        return 12;
    // No type has this address; getKonfigData then keeps the type it had.
    return std::nullopt;
}

std::vector<AnsiString> SensorTypeNames()
{
    std::vector<AnsiString> names;
    for (const TSensorTypeText& type : SensorTypeTable)
        names.push_back(RowText(type.Names));
    return names;
}

// Takes one byte of the line and returns how many bytes were lost by it, which the port adds to
// its count of refused ones.
std::size_t TSensorReceiver::Take(Byte value)
{
    std::size_t refused = 0;
    // STX and ETX are told by the unfolded byte.
    if (value == Stx) {
        // An STX begins a record wherever it comes, and what was gathered before it is lost: after
        // three bytes of a broken record this gives 3, after a whole record 0, because Index has
        // wrapped.
        refused = std::size_t(Index);
        Index = 0;
        Complete = false;
    }
    // The top bit is dropped only in the stored byte: 82h is kept as 02h without starting a new
    // record. The decoding relies on the stored values being at most 127.
    Record[static_cast<std::size_t>(Index)] = value & 0x7F;
    if (Index == 7) {
        if (value == Etx) {
            Complete = true;
            // A copy, so that the bytes of the next record do not disturb the values being shown.
            Last = Record;
            HasLast = true;
        } else {
            // Without an ETX in the eighth place all eight bytes are given up, and Last keeps the
            // record before them.
            refused = 8;
        }
    }
    Index = (Index + 1) % 8;
    return refused;
}

TSensorReceiver& SensorReceiver(Integer com)
{
    // A number outside the table is limited to its first or last entry, which keeps the index in
    // bounds.
    return Receivers[static_cast<std::size_t>(std::clamp<Integer>(com, 0, TComPortTable::Size - 1))];
}

std::vector<std::optional<Extended>> SensorValues(Byte address, const TSensorRecord& record)
{
    // Byte 0 of a record is the STX, byte 1 the sensor address and byte 7 the ETX, which leaves
    // five data bytes. The tests below go by ascending address, so each needs only its upper limit
    // until the gaps begin at 80.
    const Byte d1 = record[2], d2 = record[3], d3 = record[4], d4 = record[5], d5 = record[6];
    if (address <= 15)
        return {Tenths(d1, d2)};
    if (address <= 31)
        return {Tenths(d1, d2), Extended(d3)};
    if (address <= 47)
        return {Extended((d1 & 0x0F) * 128 + d2)};
    // The values follow the channel order, not the byte order: the variation in d3 comes last,
    // after the direction from d4 and d5. A direction of 270 arrives as 2 and 14, 2 * 128 + 14.
    if (address <= 63)
        return {Tenths(d1, d2), Extended((d4 & 0x7F) * 128 + d5), Extended(d3 & 3)};
    if (address <= 79) {
        // Signed like Tenths, but in whole units: 07h, 75h gives 896 + 117 = 1013, and 7Fh, 7Fh
        // gives 8191 - 8192 = -1.
        Extended pressure = (d4 & 0x3F) * 128 + d5;
        if (d4 & 0x40)
            pressure -= 8192;
        return {Tenths(d1, d2), Extended(d3), pressure};
    }
    // A 14-bit number with a decimal exponent of 0 to 3 in d3: 1, 44 and 2 give 172 * 100 = 17200.
    if ((address >= 88 && address <= 95) || (address >= 104 && address <= 111))
        return {Extended((d1 & 0x7F) * 128 + d2) * std::pow(10.0L, d3 & 3)};
    if (address == RemoteControlAddress)
        return {Extended(d1 & 7), Extended(d2 & 7), Extended(d3 & 7), Extended(d4 & 7), Extended(d5 & 7)};
    return {};
}

// ---- TWettersensorInPort

TWettersensorInPort::TWettersensorInPort()
{
    SetInputPort(true);
    // SetSensorAddress returns early on an unchanged address, so a different one is set first to
    // have the pins of address 0 built.
    SensorAddress = 1;
    SetSensorAddress(0);
}

void TWettersensorInPort::SetSensorAddress(Byte address)
{
    if (address == SensorAddress)
        return;
    SensorAddress = address;
    clearPins();
    const TSensorKind* kind = KindOf(address);
    // An address of no kind leaves the port without pins and with its former caption.
    if (!kind)
        return;
    PortName = RowText(kind->PortName);
    // The lower eight of a kind's sixteen addresses are version 1.1, the upper eight 1.2: 42 % 16
    // = 10 makes it "V1.2". Captions without "#" stay as they are.
    const auto version = PortName.find('#');
    if (version != AnsiString::npos)
        PortName[version] = address % 16 < 8 ? '1' : '2';
    for (const TSensorChannel& channel : kind->Channels)
        AddPin(RowText(channel.Names), RowText(channel.Shorts), channel.Min, channel.Max, false);
    SetInputPort(true);
}

void TWettersensorInPort::MachEsJetzt()
{
    // Looked up in every step by the port's own copy of the COM number, which updatePorts keeps
    // current.
    TSensorReceiver& receiver = SensorReceiver(ComNumber);
    Byte value = 0;
    if (Transport().ReadByte(value))
        Refused.Add(receiver.Take(value));
    // The last complete record counts in every step until the next one.
    if (!receiver.HasLast || receiver.Last[1] != SensorAddress)
        return;
    // Values and pins are paired by position up to the shorter of the two lists; a value that is
    // absent leaves its pin as it was.
    const std::vector<std::optional<Extended>> values = SensorValues(SensorAddress, receiver.Last);
    for (std::size_t i = 0; i < values.size() && i < Pins.size(); ++i)
        if (values[i])
            ChannelAt(i).SetValue(*values[i]);
}

void TWettersensorInPort::SimStart()
{
    TSerialPort::SimStart();
    // Only the count of refused bytes starts anew. The shared receiver is not cleared here, so a
    // record it still holds goes on counting until the next complete one.
    Refused.Start();
}

std::optional<TRefusedReport> TWettersensorInPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Wetterempfängers"_ansi, "of the weather receiver",
                                                  "du récepteur météo"_ansi));
}

// ---- TWettersensor

TWettersensor::TWettersensor() : TWettersensor(Rows[0].Device) {}

TWettersensor::TWettersensor(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // The port has to exist before updatePorts, which hands it the COM number.
    Ports.push_back(std::make_unique<TWettersensorInPort>());
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TWettersensor::Fields() const
{
    return WettersensorFields;
}

void TWettersensor::updatePorts()
{
    TSerialModule::updatePorts();
    // Without this copy the port would go on using the receiver of its former COM number.
    Port().ComNumber = ComNumber;
}

void TWettersensor::ApplySensorRows()
{
    // While the page is open the rows' present contents count, before they are stored; a row
    // without an editor is replaced by the stored field.
    const auto* typeRow = FieldEditor<TComboPropEditor>(WettersensorFields[TypeField]);
    auto* addressRow = FieldEditor<TSpinPropEditor>(WettersensorFields[SubAddressField]);
    const Integer type = typeRow ? typeRow->Combo->currentIndex() : SensorType;
    const Byte base = SensorBaseAddress(type);
    // The remote control has a single address, so its base is already the result. For the other
    // types the sub-address is added: type 6 with 2 gives 40 + 2 = 42.
    SetSensorAddress(base);
    if (base != RemoteControlAddress)
        SetSensorAddress(static_cast<Byte>(base + (addressRow ? addressRow->Spin->Value() : SubAddress)));
    // A new address has rebuilt the pins, so the pins editor is given the ports again.
    SetPinEditorPorts(Ports);
    if (addressRow)
        addressRow->SetRowEnabled(base != RemoteControlAddress);
}

void TWettersensor::getKonfigData()
{
    if (SensorTypes.empty())
        SensorTypes = SensorTypeNames();
    // Type and sub-address are derived from the port's address, which is what the record stores,
    // before the base class's part runs.
    if (const std::optional<Integer> type = SensorTypeOfAddress(Port().SensorAddress))
        SensorType = *type;
    // The bases of the eight-address types are multiples of 8, so the low three bits are the
    // sub-address: 42 & 7 = 2. The remote control's 127 gives 7, which is not added while that
    // type is chosen.
    SubAddress = Port().SensorAddress & 7;
    TSerialModule::getKonfigData();
    if (KonfigDialog)
        ApplySensorRows();
}

void TWettersensor::applyKonfigData()
{
    // The base class goes first, so that SensorType and SubAddress hold the accepted rows when the
    // address is formed from them.
    TSerialModule::applyKonfigData();
    const Byte base = SensorBaseAddress(SensorType);
    SetSensorAddress(base);
    if (base != RemoteControlAddress)
        SetSensorAddress(static_cast<Byte>(base + std::clamp<Integer>(SubAddress, 0, 7)));
    // A changed address replaces the port's pins, so the device's list of them is built again.
    BuildPinList();
}

