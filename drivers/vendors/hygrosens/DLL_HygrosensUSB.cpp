/*
 * Puts three card libraries behind common tables of function pointers, so that a caller can work
 * with a card without naming its library's exports. The templates hold the shared steps, and each
 * table binds them to one library. A find function turns a card number into a slot, which the
 * open, close, error and exchange functions then take. The search closes each slot it has opened,
 * so a found card must be opened again before use.
 */
#include "drivers/vendors/hygrosens/DLL_HygrosensUSB.h"

namespace {

// The name under which the libraries open a slot.
constexpr const char* HygrosensDeviceName = "EZUSB";
constexpr Integer HygrosensSlots = 32;

// The card kinds in the identification word's high byte.
constexpr Integer RelayCardKind = 0x100;
constexpr Integer In32Out32Kind = 0x200;
constexpr Integer AddaCardKind = 0x400;

template <class Exports>
bool HygrosensSucceeded(Byte slot)
{
    // An empty result, from a call that gave no value, differs from 0 and so counts as failure.
    return TVendorLibrary<Exports>::Call(&Exports::GetDeviceError, slot) == std::optional<Integer>(0);
}

// The kind and the card number add up to the word sought: card 3 of kind 0x200 is 0x203, and a
// returned 0x10203 matches once masked. The first matching slot wins.
template <class Exports, Integer Kind>
Byte FindHygrosensCard(Byte cardNumber)
{
    using TLib = TVendorLibrary<Exports>;
    for (Integer slot = 0; slot < HygrosensSlots; ++slot) {
        const auto word = TLib::Call(&Exports::OpenDevice, slot, HygrosensDeviceName, 0, 0);
        if (!word || !HygrosensSucceeded<Exports>(Byte(slot)))
            continue;
        // Closed before the comparison, so that a match and a mismatch alike leave the slot
        // closed.
        TLib::Call(&Exports::CloseDevice, slot);
        // The word is 16 bits; whatever the library puts above them is not the card's.
        if ((*word & 0xFFFF) == Kind + cardNumber)
            return Byte(slot);
    }
    return NoHygrosensSlot;
}

template <class Exports>
void OpenHygrosensSlot(Byte slot)
{
    TVendorLibrary<Exports>::Call(&Exports::OpenDevice, slot, HygrosensDeviceName, 0, 0);
    // Neither call's result is handed on; the caller has to ask HygrosensSucceeded.
    TVendorLibrary<Exports>::Call(&Exports::SetDeviceEnabled, slot, 1);
}

template <class Exports>
void CloseHygrosensSlot(Byte slot)
{
    TVendorLibrary<Exports>::Call(&Exports::CloseDevice, slot);
}

template <class Exports>
std::optional<Integer> ExchangeHygrosensByte(Byte slot, Byte outputs)
{
    // One call carries both directions, so even a caller that only wants to read must pass the
    // outputs it means to keep.
    return TVendorLibrary<Exports>::Call(&Exports::PB_ReadByte, slot, outputs);
}

} // namespace

bool LoadUsb8IoDll()
{
    return TUsb8Io::Load();
}

bool LoadUsb32IoDll()
{
    return TUsb32Io::Load();
}

bool LoadUsb8IoAddDll()
{
    return TUsb8IoAdd::Load();
}

Byte FindUsb8IoCard(Byte cardNumber)
{
    return FindHygrosensCard<TUsb8IoExports, RelayCardKind>(cardNumber);
}

Byte FindUsb32IoCard(Byte cardNumber)
{
    return FindHygrosensCard<TUsb32IoExports, In32Out32Kind>(cardNumber);
}

Byte FindUsb8IoAddCard(Byte cardNumber)
{
    return FindHygrosensCard<TUsb8IoAddExports, AddaCardKind>(cardNumber);
}

// Each library with the maker's memory manager beside it.
template <class Exports>
constexpr const char* HygrosensFiles[] = {Exports::DllName, "MEMMGR.DLL"};

// Filled by position. Open and close have the same signature, so swapping them would still
// compile.
const THygrosensLibrary Usb8IoLibrary = {&LoadUsb8IoDll, &FindUsb8IoCard, &OpenHygrosensSlot<TUsb8IoExports>,
                                         &CloseHygrosensSlot<TUsb8IoExports>, &HygrosensSucceeded<TUsb8IoExports>,
                                         HygrosensFiles<TUsb8IoExports>};
const THygrosensLibrary Usb32IoLibrary = {&LoadUsb32IoDll, &FindUsb32IoCard, &OpenHygrosensSlot<TUsb32IoExports>,
                                          &CloseHygrosensSlot<TUsb32IoExports>,
                                          &HygrosensSucceeded<TUsb32IoExports>, HygrosensFiles<TUsb32IoExports>};
const THygrosensLibrary Usb8IoAddLibrary = {&LoadUsb8IoAddDll, &FindUsb8IoAddCard,
                                            &OpenHygrosensSlot<TUsb8IoAddExports>,
                                            &CloseHygrosensSlot<TUsb8IoAddExports>,
                                            &HygrosensSucceeded<TUsb8IoAddExports>, HygrosensFiles<TUsb8IoAddExports>};
const THygrosensByteExchange Usb8IoExchange = &ExchangeHygrosensByte<TUsb8IoExports>;
const THygrosensByteExchange Usb8IoAddExchange = &ExchangeHygrosensByte<TUsb8IoAddExports>;
