/*
 * Devices that name the same COM number share one serial-port object, kept in a table that counts
 * users per number and frees the object when the count returns to zero. A device joins the table
 * when constructed, moves between entries through SetComPort and leaves in its destructor. Its
 * ports hold plain pointers to the shared object, so updatePorts has to run after a move before
 * they are used again. Starting the simulation opens the line and stopping it purges and closes
 * it, while the stream, the ini file and the dialog row all change the number through SetComPort.
 */
#include "hardware/framework/SerialInterface.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/Transport.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <initializer_list>
#include <optional>
#include <string>

// ---- The table of serial-port objects

TCate* TComPortTable::Get(Integer n)
{
    if (n < 0 || n >= Size)
        return nullptr;
    TEntry& entry = entries_[n];
    // Creating the object does not count a user; only AddUser does that, so the two calls are
    // independent of each other.
    if (!entry.Comm)
        entry.Comm = std::make_unique<TCate>();
    return entry.Comm.get();
}

TCate* TComPortTable::Find(Integer n) const
{
    return n >= 0 && n < Size ? entries_[n].Comm.get() : nullptr;
}

void TComPortTable::AddUser(Integer n)
{
    if (n >= 0 && n < Size)
        ++entries_[n].Users;
}

void TComPortTable::RemoveUser(Integer n)
{
    if (n < 0 || n >= Size || entries_[n].Users == 0)
        return;
    // The object stays while another device (and its ports) still uses it.
    if (--entries_[n].Users == 0)
        entries_[n].Comm.reset();
}

Integer TComPortTable::Users(Integer n) const
{
    return n >= 0 && n < Size ? entries_[n].Users : 0;
}

TComPortTable& ComPortTable()
{
    // Built on the first call, so the table exists before the first device counts itself, whatever
    // the order of static initialisation.
    static TComPortTable table;
    return table;
}

// ---- The shared choices of the line-settings rows

const std::vector<AnsiString>& BaudRateList()
{
    static const std::vector<AnsiString> list = [] {
        std::vector<AnsiString> rates;
        for (const Cardinal baud : BaudRateTable)
            rates.push_back(std::to_string(baud));
        return rates;
    }();
    return list;
}

const std::vector<AnsiString>& ParityList()
{
    static const std::vector<AnsiString> list = {"None", "Odd", "Even", "Mark", "Space"};
    return list;
}

const std::vector<AnsiString>& DataBitsList()
{
    static const std::vector<AnsiString> list = {"4", "5", "6", "7", "8"};
    return list;
}

const std::vector<AnsiString>& StopBitsList()
{
    // The position in the list is the value cast to TStopBits: picking "1,5" hands over 1.
    // Reordering the entries would change which setting a row selects.
    static const std::vector<AnsiString> list = {"1", "1,5", "2"};
    return list;
}

std::vector<AnsiString> BuildComList()
{
    std::vector<AnsiString> list{Translate("Kein")};
    for (int n = 1; n <= HighestListedCom; ++n)
        list.push_back("COM " + std::to_string(n));
    return list;
}

// ---- Standard ports

namespace {

void AddSerialBits(TIOPort& port, const char* prefix, bool isInput)
{
    for (int n = 0; n < 8; ++n)
        port.AddPin("Bit " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L, false);
    port.SetInputPort(isInput);
}

} // namespace

TComTransport TSerialPort::Transport() const
{
    return Comm ? TComTransport(*Comm) : TComTransport();
}

TSerialDOutPort::TSerialDOutPort()
{
    PortName = ByLanguage("8-Bit Digital Ausgang", "8 bit digital output", "Sortie digitale 8 bits");
    AddSerialBits(*this, "DO", false);
}

TSerialDInPort::TSerialDInPort()
{
    PortName = ByLanguage("8-Bit Digitaleingang", "8 bit digital input", "Entrée digitale 8 bits"_ansi);
    AddSerialBits(*this, "DI", true);
}

// ---- TSerialInterface

namespace {

AnsiString SerialPortName()
{
    return ByLanguage("Serielle Schnittstelle", "Serial interface", "Interface série"_ansi);
}

} // namespace

TSerialInterface::TSerialInterface()
{
    PortName = SerialPortName();
    // ComNumber is still 0 here, so a new device counts on entry 0 until SetComPort moves it.
    ComPortTable().AddUser(ComNumber);
}

TSerialInterface::TSerialInterface(const TDeviceRow& row) : TIOInterface(row)
{
    if (!row.PortName[0])
        PortName = SerialPortName();
    ComPortTable().AddUser(ComNumber);
}

TSerialInterface::~TSerialInterface()
{
    // The ports go first: nothing of this device may reach the object of its
    // number once the device has left it.
    clearPorts();
    ComPortTable().RemoveUser(ComNumber);
}

TCate& TSerialInterface::GetComm()
{
    TComPortTable& table = ComPortTable();
    if (TCate* comm = table.Find(ComNumber))
        return *comm;
    // The object must be in the table before the defaults are set: setDefaultComParams calls
    // GetComm again, and that inner call ends at Find instead of recursing. SetComPort keeps
    // ComNumber within 0..100, the range for which Get returns an object.
    TCate& comm = *table.Get(ComNumber);
    setDefaultComParams();
    return comm;
}

void TSerialInterface::setDefaultComParams()
{
    TCate& comm = GetComm();
    if (comm.Port() != NoPort)
        comm.SetPort(NoPort);
}

void TSerialInterface::SetComPort(Integer n)
{
    if (n < 0 || n >= TComPortTable::Size || n == ComNumber)
        return;
    TComPortTable& table = ComPortTable();
    struct TLineIndexes {
        TBaudRate Baud;
        TParity Parity;
        TDataBits Data;
        TStopBits Stop;
    };
    // The settings are copied by value because RemoveUser below may free the object they come
    // from.
    std::optional<TLineIndexes> carried;
    if (const TCate* from = table.Find(ComNumber))
        carried = TLineIndexes{from->BaudRate(), from->Parity(), from->Databits(), from->Stopbits()};
    // Asked before Get creates the object; afterwards the answer would be false in every case.
    const bool fresh = table.Find(n) == nullptr;
    // The device moves before anything that may fail, so the users stay counted right.
    table.AddUser(n);
    table.RemoveUser(ComNumber);
    ComNumber = n;
    Address = n;
    TCate& comm = *table.Get(n);
    // Only a new object gets the defaults, since setting them closes the port and other devices
    // may be using an existing one. ComNumber is already n, so the virtual call reaches the new
    // object through GetComm.
    if (fresh) {
        comm.SetReadBufferSize(16000);
        setDefaultComParams();
    }
    // The ports must not keep the old object, which may be gone now.
    updatePorts();
    // Applied after the defaults, so the settings of the old line win over them. If the old number
    // had no object, nothing is carried and the target keeps its own settings.
    if (carried) {
        comm.SetBaudRate(carried->Baud);
        comm.SetParity(carried->Parity);
        comm.SetDatabits(carried->Data);
        comm.SetStopbits(carried->Stop);
    }
}

void TSerialInterface::updatePorts()
{
    TIOInterface::updatePorts();
    TCate& comm = GetComm();
    for (const auto& port : Ports)
        if (auto* serial = dynamic_cast<TSerialPort*>(port.get()))
            serial->Comm = &comm;
}

void TSerialInterface::getResources()
{
    Resources.assign(1, ComNumber <= 0 ? PortName + ": keine" : PortName + ": Com " + std::to_string(ComNumber));
}

void TSerialInterface::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteInteger(section, "COM", ComNumber);
}

void TSerialInterface::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A missing key reads as 0, which moves the device to no port; a number outside the table
    // leaves it where it is.
    SetComPort(ini.ReadInteger(section, "COM", 0));
}

void TSerialInterface::readFromStream(TStream& stream, TReader& reader)
{
    ReadFields(*this, Fields(), TFieldPlace::BeforeDevice, reader);
    ReadDeviceRecord(stream, reader);
    // The record keeps the number as the address; one outside the table is
    // not a number the device can use.
    const Integer stored = Address;
    // SetComPort returns early without touching Address when the number is unusable or unchanged.
    // With ComNumber 3 and a stored 250, Address goes back to 3 and stays there.
    Address = ComNumber;
    SetComPort(stored);
    // SetComPort refreshes the ports only when the device really moves, so this covers a stored
    // number equal to the present one.
    updatePorts();
    ReadFields(*this, Fields(), TFieldPlace::AfterDevice, reader);
}

void TSerialInterface::SimStart()
{
    // A line already opened by another device on the same number is left alone, because the
    // defaults would close it. The port check below then skips opening it a second time.
    if (!GetComm().IsOpen())
        setDefaultComParams();
    updatePorts();
    TCate& comm = GetComm();
    if (comm.Port() != ComNumber) {
        // A port that is missing, busy or refuses its settings leaves the
        // device running with a closed port.
        try {
            comm.SetPort(ComNumber);
        } catch (const ECommError&) {
            if (comm.Port() != NoPort)
                comm.SetPort(NoPort);
        }
    }
    portTold_ = false;
    TIOInterface::SimStart();
}

std::optional<TRefusedReport> TSerialInterface::RefusedReport()
{
    // The first call with a closed line on COM 5 reports "COM5"; later calls in the same run fall
    // through to the base. Number 0 means no port is wanted and is not reported.
    if (!portTold_ && ComNumber > 0 && !LineOpen()) {
        portTold_ = true;
        return TRefusedReport{.Reason = TRefusedReport::TReason::NoPort, .Detail = "COM" + std::to_string(ComNumber)};
    }
    return TIOInterface::RefusedReport();
}

void TSerialInterface::SimStop()
{
    TIOInterface::SimStop();
    TCate& comm = GetComm();
    // Purged before the port is closed. The object is shared, so the other devices on this number
    // lose the line too, and their own stop finds NoPort and skips the closing.
    TComTransport(comm).PurgeAll();
    if (comm.Port() != NoPort)
        comm.SetPort(NoPort);
}

void TSerialInterface::resetValues()
{
    updatePorts();
    TCate& comm = GetComm();
    // A line that was open is closed and opened again on the same port; one that was closed stays
    // closed, as both conditions then fail.
    const TPort remembered = comm.Port();
    if (remembered != NoPort)
        comm.SetPort(NoPort);
    updatePorts();
    if (comm.Port() != remembered)
        comm.SetPort(remembered);
    updatePorts();
    // What waits now is dropped, in one read; a device that never pauses
    // cannot hold it.
    TComTransport line(comm);
    if (const Integer waiting = line.Available(); waiting > 0)
        line.Read(std::size_t(waiting));
    TIOInterface::resetValues();
}

void TSerialInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Filled before the dialog check, so the list that SerialComRow hands out by reference is
    // ready even without a dialog.
    if (ComList.empty())
        ComList = BuildComList();
    if (!KonfigDialog)
        return;
    KonfigDialog->SetCaption(BiboName());
    // The COM row here, before the family's own rows.
    AddBaseFieldRows();
}

void TSerialInterface::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

std::span<const TDeviceField> TSerialInterface::BaseFields() const
{
    return SerialComRow;
}

// ---- The line's record

namespace {

const TDeviceField RepeatedComInteger[] = {{.Access = RepeatedCom, .Min = AnyInteger[0], .Max = AnyInteger[1]}};
// The limits cover what a byte can hold, not the table: 200 passes here, and SetComPort then
// ignores it, so the device keeps its number.
const TDeviceField RepeatedComByte[] = {{.Access = AsRawByte(RepeatedCom), .Min = 0, .Max = 255}};

} // namespace

std::span<const TDeviceField> RepeatedComFields(bool asInteger)
{
    if (asInteger)
        return RepeatedComInteger;
    return RepeatedComByte;
}
