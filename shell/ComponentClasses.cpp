/*
 * Builds the list of component classes in one fixed order and registers them with the class
 * registry. The libraries hand over their classes through the functions in Families, Classes and
 * DeviceFamilies, in whatever order they keep them; ComponentClassTable pools these and then draws
 * them out again name by name as Order dictates. The match has to be one to one, so a name without
 * a class and a class without a name both end in a std::logic_error. RegisterComponentClasses
 * passes the finished table on, while RegisterBaseClasses registers four engine classes that have
 * no place in Order.
 */
#include "shell/ComponentClasses.h"

#include "components/analog/AnalogFamilies.h"
#include "components/digital/DigitalFamilies.h"
#include "components/strings/StringFamilies.h"
#include "components/system/SystemFamilies.h"
#include "drivers/daq/DaqFamilies.h"
#include "drivers/instruments/DriverInstrumentFamilies.h"
#include "drivers/modules/ModuleFamilies.h"
#include "drivers/quorin/QuorinFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "engine/Bauteil.h"
#include "engine/EngineFamilies.h"
#include "engine/GrundBT.h"
#include "engine/Segment.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/HardwareFrameworkFamilies.h"
#include "hardware/links/LinkFamilies.h"
#include "panel/elements/ElementFamilies.h"
#include "panel/framework/PanelFrameworkFamilies.h"
#include "panel/instruments/PanelInstrumentFamilies.h"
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
    "TQuancom_USBREL8",
    "TSuper4Rel",
    "TText",
    "TLCD",
    "TTCP",
    "TPureTCP",
    "TJoystick",
    "TGamePad",
    "T8255Interface",
    "TCOM_D",
    "TQuorinRelais",
    "TQUORIN_Qyr",
    "TQUORIN_Multi",
    "TQUORIN_Garlo_NET",
    "TCH341A",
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
    "TBMC_LIBADX",
    "TELV_CSI8",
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
    "TTop16",
    "TCompuLab",
    "TSios",
    "TPIO32",
    "TELVInterface",
    "TCSI7002",
    "TIO88",
    "TUIO88",
    "TBMCMEMPIO",
    "TBMCUSBPIO",
    "TRavar_USB_IO24",
    "TUSBTolva",
    "TPMD1024",
    "TME1000",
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
    "TBMC_PC20",
    "TBMC_AD25A",
    "TAD16f",
    "TM232",
    "TADS12_API",
    "TWettersensor",
    "TUAD8",
    "TUDA7",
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
    "TLabJack_U12",
    "TLabJack_UE9",
    "TLabJack_UE9_Timer_Counter",
    "TLabJack_U3",
    "TLabJack_U6",
    "TK8000",
    "TK8000N",
    "TK8055",
    "TK8061",
    "TAD12LC",
    "TADGVT",
    "TPCIAnalogkarte",
    "TPCIDigitalkarte",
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
    "TPMD1008",
    "TPMD1208LS",
    "TPMD1208FS",
    "TPMD1408FS",
    "TPMD1608",
    "TPMD_Temp",
    "TPMD_RLTempAI",
    "TPMD_RL5201",
    "TPMD_RL5203",
    "TPMD_31xx",
    "TME94",
    "TME95",
    "TME96",
    "TME630",
    "TME1400",
    "TME8100",
    "TME8254",
    "TME4600",
    "TIDSInterface",
    "TQUORIN_DAC",
    "TQUORIN_ADC",
    "TQUORIN_ADC_PT100",
    "TBTHardware",
};

// Each library's component families' rows, from the library's own header: a
// new family joins its library's list, a new library adds one line here.
constexpr TRowList (*Families[])() = {
    &PanelFrameworkComponentRows,
    &ElementComponentRows,
    &PanelInstrumentComponentRows,
    &StringComponentRows,
    &AnalogComponentRows,
    &SystemComponentRows,
    &DigitalComponentRows,
    &LinkComponentRows,
};

// Each library's classes that stand for themselves (no family's row).
constexpr std::vector<const TClassInfo*> (*Classes[])() = {
    &EngineOwnClasses,
    &HardwareFrameworkOwnClasses,
};

// The device classes, each placed inside a hardware component: each library
// gives its device families' rows (TDeviceRow) from its own header, and the
// order list places them.
constexpr std::vector<const TDeviceRow*> (*DeviceFamilies[])() = {
    &HardwareFrameworkDeviceRows,
    &LinkDeviceRows,
    &DriverInstrumentDeviceRows,
    &ModuleDeviceRows,
    &QuorinDeviceRows,
    &DaqDeviceRows,
    &VendorDeviceRows,
};

} // namespace

// Returns one entry for each name in Order, at the same index: "TBTLed" is the fourth name, so its
// class is at table[3] whichever library supplied it. The table is built anew on each call, and
// the pointers in it are not owned by the caller; they refer to the libraries' own class infos,
// which must outlive any use of the table. Throws std::logic_error when Order and the libraries
// disagree, so adding a class takes both a row or list entry in its library and a name in Order.
std::vector<const TClassInfo*> ComponentClassTable()
{
    // The pool of classes not yet placed. It is filled from all three lists first and then shrinks
    // by one with each name found, so what remains at the end is what Order forgot.
    std::vector<const TClassInfo*> known;
    // The sequence of gathering has no effect on a successful result, since Order alone decides
    // the positions. It only settles which of several leftover classes the error below names.
    for (const auto rows : Families) {
        // The list returned by rows() lives just for this loop. What is kept is the address of the
        // class info reached through the row, so that info must not be a temporary belonging to
        // the list.
        for (const TComponentRow* row : rows())
            known.push_back(&row->Class);
    }
    // These functions give the class infos directly, without a row around them, so the pointers go
    // into the pool as they are.
    for (const auto classes : Classes) {
        for (const TClassInfo* info : classes())
            known.push_back(info);
    }
    // Device classes share the pool with the component classes, and so also share one set of
    // names: a device class named like a component class would be left over and rejected below.
    for (const auto rows : DeviceFamilies) {
        for (const TDeviceRow* row : rows())
            known.push_back(&row->Class);
    }
    std::vector<const TClassInfo*> table;
    // Each name takes exactly one class out of the pool. The search is linear, which is acceptable
    // for a few hundred names but makes the whole build quadratic in their number.
    for (const char* name : Order) {
        const auto it = std::find_if(known.begin(), known.end(), [name](const TClassInfo* info) {
            // The string_view makes this a comparison of characters; two plain char pointers would
            // be compared by address. The match is exact and case-sensitive, so "TBTStop" does not
            // pick up "TBTStopUhr", and "TBtSendMessage" needs its small t in both places.
            return std::string_view(info->Name) == name;
        });
        // Reached when no library supplies the name, and also when Order lists a name twice but
        // only one class bears it, because the first occurrence has already taken that class out
        // of the pool.
        if (it == known.end())
            throw std::logic_error(std::string("no component class ") + name);
        table.push_back(*it);
        // The entry is copied into the table before this, as erase invalidates the iterator.
        // Removing it is what exposes duplicates: if two libraries supply the same name, the first
        // one gathered is placed and the second stays in the pool.
        known.erase(it);
    }
    // Whatever is left has no free name in Order: a new class not yet entered there, or a second
    // class of a name already used. Just the first leftover is reported, so several missing names
    // show up one at a time, run by run.
    if (!known.empty())
        throw std::logic_error(std::string("component class out of the order: ") + known.front()->Name);
    return table;
}

// Registers the classes in the sequence of Order. A mismatch between Order and the libraries
// leaves this function as the std::logic_error of ComponentClassTable.
void RegisterComponentClasses()
{
    // The range expression is evaluated once, before the first pass, so the table is complete and
    // checked before any class is registered; a mismatch therefore registers none of them rather
    // than a part.
    for (const TClassInfo* info : ComponentClassTable())
        RegisterClass(*info);
}

// Registers the engine's classes that are named directly here instead of coming from a library
// list. They are absent from Order, so handing one of them over through a library list as well
// would make ComponentClassTable throw unless its name were added there.
void RegisterBaseClasses()
{
    RegisterClass(TBauteil::StaticClass());
    RegisterClass(TIOBauteil::StaticClass());
    RegisterClass(TSegment::StaticClass());
    RegisterClass(TGrundBT::StaticClass());
}
