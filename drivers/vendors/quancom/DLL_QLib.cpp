/*
 * Binds the maker's library on request and answers two questions about its card types from fixed
 * tables: what an id is called, and which id belongs to a USB box type. The lookups read only
 * their tables, so they work whether or not the library is bound. Both take out-of-range input:
 * the name lookup answers with a placeholder, the box lookup with its nearest entry.
 */
#include "drivers/vendors/quancom/DLL_QLib.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// By card-type id; the ids after the last name are reserved.
constexpr const char* QuancomCardTypes[] = {
    "PAR8DA",        "UNITIMER",     "PAR12AD",      "PDAC4",         "PAD12",         "sPAD16",
    "PAD12DAC4",     "PAD16DAC4",    "PUNIREL",      "ADGVT12",       "ADGVT16",       "PAR16AD",
    "PREL8",         "PREL16",       "POPTOREL16",   "POPTO16IN",     "PWDOG",         "POPTOLCA",
    "WATCHDOG",      "PTTL24IO",     "PROTO1",       "PROTO2",        "PAR8R",         "PAR8O",
    "PAR48IO",       "PAR2DA",       "DAC4",         "OPTORELTTL",    "OPTOREL16",     "OPTOMOS",
    "OPTOLCALC",     "OPTOLCA",      "OPTO16IN",     "DAC4UI",        "DAC16BITDUAL",  "ADI1",
    "ADI2",          "AD12BIT",      "C3X32BIT",     "R220V",         "REL16",         "REL8",
    "REL8UM",        "TIMER9",       "TIMER9LCA",    "TTL24IO",       "WATCHDOG3",     "MFB51",
    "TAP13PCI",      "TAP13ISA",     "USBWDOG1",     "USBWDOG2",      "USBWDOG3",      "GPIB",
    "PCIGPIB",       "USBGPIB",      "PCITTL32",     "PCIOPTOREL16",  "PCIOPTO16IO",   "PCIOPTO16IOLC",
    "PCIREL16",      "PCIPROTO",     "USBOPTOREL16", "USBOPTO16IO",   "USBREL8",       "USBOPTO8",
    "PCIAD16DAC4",   "USBREL8LC",    "USBOPTO8LC",   "LOGICANALYZER", "TASTMAUS1",     "PCIWDOG3",
    "PCIWDOG4",      "USBOPTOREL32", "USBOPTOIO32",  "PCIEXT64",      "PCITTL64",      "USBFLASH",
    "USBAD8LC",      "USBOPTOIN64",  "USBOPTOOUT64", "USBREL64",      "PCITTL64FIFO",  "PCIDAC416",
    "USBAD8DAC2",    "SEROPTOREL32", "SERREL64",     "ETHOPTOREL32",  "ETHREL64",      "USBOPTOREL8",
    "USBOPTOIO8",    "USBAD8DAC214", "USBTTL24",     "ETHOPTO64IN",   "ETHOPTO64OUT",  "ETHOPTO32IO",
    "ETHOPTOREL16",  "ETHOPTO16IO",  "ETHOPTOREL8",  "ETHOPTO8IO",    "SEROPTO64IN",   "SEROPTO64OUT",
    "SEROPTO32IO",   "SEROPTOREL16", "SEROPTO16IO",  "SEROPTOREL8",   "SEROPTO8IO",    "USBPROTO1",
    "USBCAN1",       "USBSPIMON",    "USBSPIANA",    "USBCOUNTER1",   "PCIEXPTTL128",  "PCIEXPPROTO1",
};
// A name's position is its id, so one dropped or added by accident would shift the ids after it;
// the count catches that, but not two names swapped.
static_assert(std::size(QuancomCardTypes) == 114);

// The card-type ids of the USB boxes USBREL8, USBREL8LC, USBOPTO8, USBOPTO8LC.
constexpr std::array<Cardinal, 4> UsbBoxCardIds = {64, 67, 65, 68};

} // namespace

bool LoadQLibDll()
{
    return TQLib::Load();
}

AnsiString QuancomCardTypeName(Integer id)
{
    // The size is cast to Integer to keep the comparison signed. The last name has id 113; -1 and
    // 114 both give "RESERVED".
    return id >= 0 && id < Integer(std::size(QuancomCardTypes)) ? QuancomCardTypes[id] : "RESERVED";
}

Cardinal QuancomUsbCardId(Integer boxType)
{
    // Clamped before the cast, since a negative type would become a huge index: -1 gives entry 0
    // (id 64), 7 gives entry 3 (id 68).
    return UsbBoxCardIds[std::size_t(std::clamp<Integer>(boxType, 0, Integer(UsbBoxCardIds.size()) - 1))];
}
