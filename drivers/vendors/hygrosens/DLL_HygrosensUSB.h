// The HYGROSENS USB cards' libraries, one per card kind, kept beside the
// program: "USB8IO.DLL" (relay card), "USB32IO.DLL" (IN32-OUT32) and
// "USB8IOADD.DLL" (OUT8-IN8-AD4-DA). All three see their cards in slots
// 0..31; opening a slot answers the card's identification word (kind in the
// high byte, card number in the low byte) and every transfer names the slot.
// Each library is bound with the entries it has: a missing one makes its
// calls failed calls, and a card searched through it is not found.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <optional>

// The entries every one of the three has.
#define HYGROSENS_SLOT_EXPORTS(X)                                                                   \
    X(OpenDevice, Integer, (Integer slot, const char* deviceName, Integer reserved1, Integer reserved2)) \
    X(CloseDevice, Integer, (Integer slot))                                                         \
    X(SetDeviceEnabled, Integer, (Integer slot, Integer enabled))                                   \
    X(SetDeviceDisabled, Integer, (Integer slot))                                                   \
    X(GetDeviceError, Integer, (Integer slot))
// Writes the output byte and answers the input byte in one call.
#define HYGROSENS_BYTE_EXPORTS(X) X(PB_ReadByte, Integer, (Integer slot, Integer outputs))
#define HYGROSENS_BLOCK_EXPORTS(X)                                                                  \
    X(PB_WriteBlockInc, Integer, (Integer slot, Integer address, const Byte* buffer, Integer length)) \
    X(PB_ReadBlockInc, Integer, (Integer slot, Integer address, Byte* buffer, Integer length))
#define HYGROSENS_I2C_EXPORTS(X)                                                                    \
    X(I2C_ReadBlock, Integer, (Integer slot, Integer address, Byte* buffer, Integer length))         \
    X(I2C_WriteBlock, Integer, (Integer slot, Integer address, const Byte* buffer, Integer length))

#define USB8IO_EXPORTS(X) HYGROSENS_SLOT_EXPORTS(X) HYGROSENS_BYTE_EXPORTS(X)
#define USB32IO_EXPORTS(X) HYGROSENS_SLOT_EXPORTS(X) HYGROSENS_BLOCK_EXPORTS(X)
#define USB8IOADD_EXPORTS(X) HYGROSENS_SLOT_EXPORTS(X) HYGROSENS_BYTE_EXPORTS(X) HYGROSENS_I2C_EXPORTS(X)

ZK_VENDOR_EXPORTS_AS_FOUND(TUsb8IoExports, "USB8IO.DLL", USB8IO_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TUsb32IoExports, "USB32IO.DLL", USB32IO_EXPORTS);
ZK_VENDOR_EXPORTS_AS_FOUND(TUsb8IoAddExports, "USB8IOADD.DLL", USB8IOADD_EXPORTS);
// The relay card's and the 32-in/32-out card's libraries go first at the end.
template <> inline constexpr std::size_t ReleasePlace<TUsb8IoExports> = ReleaseUsbRelayCard;
template <> inline constexpr std::size_t ReleasePlace<TUsb32IoExports> = ReleaseUsb32Io;
using TUsb8Io = TVendorLibrary<TUsb8IoExports>;
using TUsb32Io = TVendorLibrary<TUsb32IoExports>;
using TUsb8IoAdd = TVendorLibrary<TUsb8IoAddExports>;

// Bind their library once; false while it is missing (the next call tries
// again). The end of the program frees "USB8IO.DLL" and "USB32IO.DLL" first,
// as the main window did by name.
bool LoadUsb8IoDll();
bool LoadUsb32IoDll();
bool LoadUsb8IoAddDll();

// The slot of a card: 255 while none is found.
inline constexpr Byte NoHygrosensSlot = 255;

// The slot in which the card of that number answers with its library's
// kind: each slot is opened in turn and closed again where the library
// reports no error. NoHygrosensSlot when no slot answers so.
Byte FindUsb8IoCard(Byte cardNumber);
Byte FindUsb32IoCard(Byte cardNumber);
Byte FindUsb8IoAddCard(Byte cardNumber);

// What a card's device does with its library, whichever of the three it is.
struct THygrosensLibrary {
    bool (*Load)();
    Byte (*Find)(Byte cardNumber);
    // Opens the slot for a run and enables the card.
    void (*Open)(Byte slot);
    void (*Close)(Byte slot);
    // The library reports no error for the last call on the slot.
    bool (*Succeeded)(Byte slot);
    // What a compiled program takes along: the library and the maker's
    // memory manager that each of the three loads beside it.
    std::span<const char* const> Files;
};
extern const THygrosensLibrary Usb8IoLibrary;
extern const THygrosensLibrary Usb32IoLibrary;
extern const THygrosensLibrary Usb8IoAddLibrary;

// The output byte written and the input byte answered (PB_ReadByte) through
// either library that has it; no value when the call failed.
using THygrosensByteExchange = std::optional<Integer> (*)(Byte slot, Byte outputs);
extern const THygrosensByteExchange Usb8IoExchange;
extern const THygrosensByteExchange Usb8IoAddExchange;
