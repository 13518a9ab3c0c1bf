#include "shell/ComponentClasses.h"

#include "components/analog/BT_AnalogMux.h"
#include "components/analog/BT_Arithmetik.h"
#include "components/analog/BT_Formel.h"
#include "components/analog/BT_Generatoren.h"
#include "components/analog/BT_Inkretment.h"
#include "components/analog/BT_Integer.h"
#include "components/analog/BT_Integrierer.h"
#include "components/analog/BT_Jump_Target.h"
#include "components/analog/BT_Konstanten.h"
#include "components/analog/BT_Korrekturtabelle.h"
#include "components/analog/BT_Math.h"
#include "components/analog/BT_Mittelwert.h"
#include "components/analog/BT_PTGlieder.h"
#include "components/analog/BT_RangeCheck.h"
#include "components/analog/BT_Regler.h"
#include "components/analog/BT_Relais.h"
#include "components/analog/BT_SimStop.h"
#include "components/analog/BT_Spiel.h"
#include "components/analog/BT_SysTime.h"
#include "components/analog/BT_TestPunkt.h"
#include "components/analog/BT_Trigger.h"
#include "components/analog/BT_Wandler.h"
#include "components/digital/BT_Addierer.h"
#include "components/digital/BT_Bus.h"
#include "components/digital/BT_Dekoder.h"
#include "components/digital/BT_FlipFlop.h"
#include "components/digital/BT_Gatter.h"
#include "components/digital/BT_I2C.h"
#include "components/digital/BT_MonoFlop.h"
#include "components/digital/BT_Multiplexer.h"
#include "components/digital/BT_Register.h"
#include "components/digital/BT_Schieberegister.h"
#include "components/digital/BT_Speicher.h"
#include "components/digital/BT_Takt.h"
#include "components/digital/BT_Versorgung.h"
#include "components/digital/BT_Zaehler.h"
#include "components/strings/BT_StrCRC.h"
#include "components/strings/BT_StrConvert.h"
#include "components/strings/BT_StrInfo.h"
#include "components/strings/BT_StrMemory.h"
#include "components/strings/BT_StrOperations.h"
#include "components/strings/BT_StrPanel.h"
#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_Files.h"
#include "components/system/BT_FrontplatteAktivieren.h"
#include "components/system/BT_Hotkey.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_SendMessage.h"
#include "components/system/BT_Sound.h"
#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/IO_HID_DMM.h"
#include "drivers/modules/IO_ByteCommand.h"
#include "drivers/modules/IO_ELVInterface.h"
#include "drivers/modules/IO_IO88.h"
#include "drivers/modules/IO_M232.h"
#include "drivers/modules/IO_SerRelais.h"
#include "drivers/modules/IO_SerialMeters.h"
#include "drivers/modules/IO_Wettersensor.h"
#include "drivers/modules/IO_SensorSystems.h"
#include "drivers/modules/IO_LabInstruments.h"
#include "drivers/modules/IO_Intelligent.h"
#include "drivers/modules/IO_ComBoards.h"
#include "drivers/modules/IO_LineADC.h"
#include "drivers/modules/IO_VModul.h"
#include "drivers/modules/IO_KolterUSB.h"
#include "engine/Bauteil.h"
#include "engine/GrundBT.h"
#include "engine/Jump.h"
#include "engine/Makro.h"
#include "engine/Segment.h"
#include "engine/Text.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/COM_D.h"
#include "hardware/framework/ComInterface.h"
#include "hardware/framework/IO_Interface.h"
#include "hardware/framework/IO_Joystick.h"
#include "hardware/framework/LPT.h"
#include "hardware/framework/PortRegister.h"
#include "hardware/links/BT_DDE.h"
#include "hardware/links/IO_LCD.h"
#include "hardware/links/IO_MIDI.h"
#include "hardware/links/IO_Modbus.h"
#include "hardware/links/IO_ModbusList.h"
#include "hardware/links/IO_OPC.h"
#include "hardware/links/IO_PureTCP.h"
#include "hardware/links/IO_TCP.h"
#include "panel/elements/BT_7Segment.h"
#include "panel/elements/BT_Auswahlliste.h"
#include "panel/elements/BT_Balken.h"
#include "panel/elements/BT_Counter.h"
#include "panel/elements/BT_Joystick.h"
#include "panel/elements/BT_NumDisplay.h"
#include "panel/elements/BT_NumEingabe.h"
#include "panel/elements/BT_Poti.h"
#include "panel/elements/BT_Zeiger.h"
#include "panel/framework/BT_LED.h"
#include "panel/elements/BT_ASCII.h"
#include "panel/elements/BT_Hex.h"
#include "panel/elements/BT_Tabelle.h"
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/BT_XY.h"
#include "panel/instruments/BT_Browser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/BT_MediaPlayer.h"
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/BT_Projektor.h"
#include "panel/instruments/BT_Schaltuhr.h"
#include "panel/instruments/BT_Stiftplotter.h"
#include "panel/instruments/BT_Stoppuhr.h"
#include "panel/instruments/BT_WochenSchaltuhr.h"
#include "panel/framework/BT_Lampe.h"
#include "panel/framework/BT_Schalter.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Every component class in the program's registration order (TBT_DDE_Server,
// TBT_DDE_Client, TBT_DDE_Client_Poke, TBTLed, ... TETDL_WriteDO, TETDL_ReadAI);
// a new class goes in at its place in that order.
constexpr const char* Order[] = {
    "TBT_DDE_Server",
    "TBT_DDE_Client",
    "TBT_DDE_Client_Poke",
    "TBTLed",
    "TBTDuoLED",
    "TBTRGB_LED",
    "TBTLampe",
    "TBTLedBar",
    "TBTLeuchtbalken",
    "TBTNumDisplay",
    "TBTLEDDisplay",
    "TBTTextDisplay",
    "TBTHexDisplay",
    "TBT7Segment",
    "TBTCounter",
    "TBTZeiger",
    "TBTTabelle",
    "TBTGraf",
    "TBTXY",
    "TBT_Scope",
    "TBTProjektor",
    "TBTMediaPlayer",
    "TBTStiftplotter",
    "TBTBrowser",
    "TBTTaster",
    "TBTSchalter",
    "TBTDPoti",
    "TBTDSlider",
    "TBTHexInput",
    "TBTAuswahlliste",
    "TBTTastatur",
    "TBTRaendel",
    "TBTSetliste",
    "TBTPoti",
    "TBTSlider",
    "TBTNumEingabe",
    "TBTAnalogSchalter",
    "TBTAnalogSchalter2",
    "TBTAnalogTaster",
    "TBTAnalogTaster2",
    "TBTJoyst",
    "TBTStopUhr",
    "TBTSchaltUhr",
    "TBTTagesSchaltuhr",
    "TBTWochenSchaltuhr",
    "TBTSysTime",
    "TBTSysDate",
    "TBTInverter",
    "TBTAnd",
    "TBTOr",
    "TBTNand",
    "TBTNor",
    "TBTExor",
    "TBTTaktgeber",
    "TBTHiTakt",
    "TBTTaktgeber_ES",
    "TBTVCO",
    "TBTMonoFlop",
    "TBTMonoFlopDyn",
    "TBTOnOffDelay",
    "TBTPulse",
    "TBTVerzoegerung",
    "TBTRSFF",
    "TBTRSFFZ",
    "TBTRSFFF",
    "TBTJKFF",
    "TBTDFFZ",
    "TBTDFFF",
    "TBTADC",
    "TBTDAC",
    "TBTMasse",
    "TBTVcc",
    "TBTPowerOnReset",
    "TBTRandom",
    "TBTSound",
    "TBtSendMessage",
    "TBTStop",
    "TBTFPActivate",
    "TBTTestpunkt",
    "TBTJump",
    "TBTJumpTarget",
    "TBTRangeCheck",
    "TBTFest",
    "TSerRelais",
    "TLPTInterface",
    "TK8056",
    "TText",
    "TLCD",
    "TTCP",
    "TPureTCP",
    "TJoystick",
    "TGamePad",
    "TCOM_D",
    "TBTStrDisplay",
    "TBTStrPlus",
    "TBTStrCopy",
    "TBTStrReplace",
    "TBTStrCompare",
    "TBTStrChr",
    "TBTStrASCII",
    "TBTStrInsert",
    "TBTStrLength",
    "TBTStrPos",
    "TBTStrTrim",
    "TBTStrUpper",
    "TBTStrIndex",
    "TBTStrDelete",
    "TBTStrBuffer",
    "TBTStrMux",
    "TBTStrHold",
    "TBTStrEdit",
    "TBTStrInfo",
    "TBTStrFormat",
    "TBTStrParts",
    "TBTStrBytes",
    "TBTStrCSV",
    "TBT_Str_Fest",
    "TBT_Str_Value",
    "TBTStrCRC",
    "TBTHotkey_Senden",
    "TBTHotkey_Empfangen",
    "TBT_I2C_Master",
    "TBTVerstaerker",
    "TBTGain",
    "TBTOffset",
    "TBTKorrekturtabelle",
    "TBTTrigger",
    "TBTRelais",
    "TBTRelais_2",
    "TBTSample",
    "TBTAnalogVgl",
    "TBTMittelwert",
    "TBTFktGenerator",
    "TBTRampenGenerator",
    "TBTLimiter",
    "TBTAnalogMux",
    "TBTAnalogDemux",
    "TBTFormel",
    "TBTAdd",
    "TBTSub",
    "TBTMul",
    "TBTDiv",
    "TBTIntegrierer",
    "TBTDifferenzierer",
    "TBTPT1",
    "TBTPT2",
    "TBTDT1",
    "TBT_P_Regler",
    "TBT_PI_Regler",
    "TBT_PID_Regler",
    "TBT_PD_Regler",
    "TBT_2_Punkt_Regler",
    "TBT_Spiel",
    "TBT_Totzone",
    "TBT_Inkretment",
    "TBT_AnalogDelay",
    "TBTMath",
    "TBTPolynom",
    "TBTMesswertRecorder",
    "TBTSampler",
    "TDMMInterface",
    "TDMMStringInterface",
    "THID_DMM",
    "TLCR4080",
    "TAN80",
    "TMakro",
    "TBT_Analyser",
    "TBTASCII_Display",
    "TBTCNT4",
    "TBTCNT8",
    "TBTCNT16",
    "TBTCNT4D",
    "TBTCNTL",
    "TBTCNTL8",
    "TBTCNTL16",
    "TBTCNTLD",
    "TBTSREG",
    "TBTSREG8",
    "TBTSREG16",
    "TBTSREGL",
    "TBTSREGL8",
    "TBTSREGL16",
    "TBTMUX2",
    "TBTMUX4",
    "TBTMUX8",
    "TBTMUX16",
    "TBTDMUX2",
    "TBTDMUX4",
    "TBTDMUX8",
    "TBTDMUX16",
    "TBTBCDDekoder",
    "TBTSeg7Decoder",
    "TBTBustreiber",
    "TBTAdressdekoder",
    "TBTREG2",
    "TBTREG4",
    "TBTREG8",
    "TBTREG16",
    "TBTREG2_T",
    "TBTREG4_T",
    "TBTREG8_T",
    "TBTREG16_T",
    "TBTADD2",
    "TBTADD4",
    "TBTADD8",
    "TBTVGL4",
    "TBTVGL8",
    "TBTRAM",
    "TBTROM",
    "TBTPin",
    "TBTFileRead",
    "TBTFileReadLine",
    "TBTFileWrite",
    "TCompuLab",
    "TSios",
    "TELVInterface",
    "TCSI7002",
    "TIO88",
    "TRavar_USB_IO24",
    "TFT_Intelligent",
    "TFT_IntelligentExtension",
    "TBTIntConv",
    "TBTIntOp",
    "TBTIntToBytes",
    "TBTIntFromBytes",
    "TBTIntCheckBit",
    "TBTIntBit",
    "TBTFreqCount",
    "TBTEmailSenden",
    "TBTDLL",
    "TBTEXE",
    "TBTEXEPARAM",
    "TOPC_DA2_ReadClient",
    "TOPC_DA2_WriteClient",
    "TModbusList",
    "TModbusTCP",
    "TModbus_WriteSingleCoil",
    "TModbus_ReadCoils",
    "TModbus_ReadDiscreteInputs",
    "TModbus_ReadInputRegs",
    "TModbus_ReadRegs",
    "TModbus_WriteSingleReg",
    "TModbus_WriteRegs",
    "TModbus_WriteCoils",
    "TModbusRTU",
    "TModbusRTU_WriteSingleCoil",
    "TModbusRTU_ReadCoils",
    "TModbusRTU_ReadDiscreteInputs",
    "TModbusRTU_ReadInputRegs",
    "TModbusRTU_ReadRegs",
    "TModbusRTU_WriteSingleReg",
    "TModbusRTU_WriteRegs",
    "TModbusRTU_WriteCoils",
    "TMIDIInterface",
    "TMIDIReceiveInterface",
    "TMIDIThruInterface",
    "TBTAudioTrigger",
    "TwPort",
    "TrPort",
    "TrPort16",
    "TwPort16",
    "TComByteSenden",
    "TComBytefolgeSenden",
    "TComZahlSenden",
    "TComStringSenden",
    "TComStringEmpfangen",
    "TComByteEmpfangen",
    "TComZahlEmpfangen",
    "TComControl",
    "TComRequestResponse",
    "THygrotecInterface",
    "THT_Feuchte",
    "THT_Wetter",
    "THT_Temp16",
    "TM232",
    "TADS12_API",
    "TWettersensor",
    "TLTC2400",
    "TSerai18_API",
    "TSerai610_API",
    "TSerai812_API",
    "TSartoriusInterface",
    "T8KanalInterface_API",
    "TP500",
    "TMotech_LPS305",
    "TVoltcraft_MXG9810A",
    "TVoltcraft_Digi35CPU",
    "THTronic_USB_Modul",
    "TVModul",
    "TVModulUSB",
    "TVModulAD",
    "TVModulADUSB",
    "TxcomUSB",
    "TMini_Counter",
    "TMini_DAC",
    "TMini_IO",
    "TMini_Proto",
    "TMini_AD",
    "TOpto4Out",
    "TOpto4In",
    "TBTHardware",
};

// The component families: each gives its rows.
constexpr TRowList (*Families[])() = {
    &GateRows,
    &LedRows,
    &LampRows,
    &BalkenRows,
    &NumDisplayRows,
    &SevenSegmentRows,
    &CounterRows,
    &ZeigerRows,
    &GrafRows,
    &XYRows,
    &ScopeRows,
    &AnalyserRows,
    &ProjektorRows,
    &MediaPlayerRows,
    &BrowserRows,
    &HexRows,
    &AsciiRows,
    &TabelleRows,
    &SwitchRows,
    &PotiRows,
    &NumEingabeRows,
    &AuswahllisteRows,
    &JoystRows,
    &StrPanelRows,
    &StrConvertRows,
    &StrOperationRows,
    &StrMemoryRows,
    &StrInfoRows,
    &StrCrcRows,
    &AnalogMuxRows,
    &ArithmetikRows,
    &FormelRows,
    &GeneratorRows,
    &InkretmentRows,
    &IntegerRows,
    &IntegriererRows,
    &JumpTargetRows,
    &KonstantenRows,
    &KorrekturtabelleRows,
    &MathRows,
    &MittelwertRows,
    &PTGliederRows,
    &RangeCheckRows,
    &ReglerRows,
    &RelaisRows,
    &SimStopRows,
    &SpielRows,
    &SysTimeRows,
    &TestpunktRows,
    &WandlerRows,
    &FrontplatteAktivierenRows,
    &HotkeyRows,
    &MesswertrekorderRows,
    &SamplerRows,
    &FileRows,
    &SoundRows,
    &SendMessageRows,
    &AudioTriggerRows,
    &ExeRows,
    &DllRows,
    &EmailRows,
    &TaktRows,
    &MonoFlopRows,
    &FlipFlopRows,
    &VersorgungRows,
    &I2cRows,
    &ZaehlerRows,
    &SchieberegisterRows,
    &MultiplexerRows,
    &DekoderRows,
    &BusRows,
    &ParallelRegisterRows,
    &AddiererRows,
    &SpeicherRows,
    &TriggerRows,
    &StopUhrRows,
    &SchaltUhrRows,
    &WochenSchaltuhrRows,
    &StiftplotterRows,
    &DdeRows,
};

// The classes that stand for themselves (no family's row).
constexpr const TClassInfo& (*Classes[])() = {
    &TBTJump::StaticClass,
    &TText::StaticClass,
    &TMakro::StaticClass,
    &TBTPin::StaticClass,
    &TBTHardware::StaticClass,
};

// The device classes, each placed inside a hardware component: every driver
// gives its rows (TDeviceRow) here, and the order list places them.
using TDeviceRowList = std::vector<const TDeviceRow*>;
const std::vector<TDeviceRowList (*)()> DeviceFamilies = {
    &LptRows,
    &PortRegisterRows,
    &JoystickRows,
    &ComDeviceRows,
    &ComDirectRows,
    &LinkTcpRows,
    &PureTcpRows,
    &DMMRows,
    &HidDMMRows,
    &ModbusListRows,
    &ModbusDeviceRows,
    &SerRelaisRows,
    &FramedIORows,
    &ByteCommandRows,
    &IO88Rows,
    &M232Rows,
    &SerialMeterRows,
    &WettersensorRows,
    &SensorSystemRows,
    &LabInstrumentRows,
    &IntelligentRows,
    &ComBoardRows,
    &LcdRows,
    &LineADCRows,
    &VModulRows,
    &KolterUSBRows,
    &MidiRows,
    &OpcRows,
};

} // namespace

std::vector<const TClassInfo*> ComponentClassTable()
{
    std::vector<const TClassInfo*> known;
    for (const auto rows : Families) {
        for (const TComponentRow* row : rows())
            known.push_back(&row->Class);
    }
    for (const auto staticClass : Classes)
        known.push_back(&staticClass());
    for (const auto rows : DeviceFamilies) {
        for (const TDeviceRow* row : rows())
            known.push_back(&row->Class);
    }
    std::vector<const TClassInfo*> table;
    for (const char* name : Order) {
        const auto it = std::find_if(known.begin(), known.end(), [name](const TClassInfo* info) {
            return std::string_view(info->Name) == name;
        });
        if (it == known.end())
            throw std::logic_error(std::string("no component class ") + name);
        table.push_back(*it);
        known.erase(it);
    }
    if (!known.empty())
        throw std::logic_error(std::string("component class out of the order: ") + known.front()->Name);
    return table;
}

void RegisterComponentClasses()
{
    for (const TClassInfo* info : ComponentClassTable())
        RegisterClass(*info);
}

void RegisterBaseClasses()
{
    RegisterClass(TBauteil::StaticClass());
    RegisterClass(TIOBauteil::StaticClass());
    RegisterClass(TSegment::StaticClass());
    RegisterClass(TGrundBT::StaticClass());
}
