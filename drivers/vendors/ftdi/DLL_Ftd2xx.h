// The FTDI D2XX bindings the drivers call, every one over the one layer of
// D2xx.h: its loaders under the names the drivers know them by, the device
// count and description list shared by the FTDI boards, and the error box.
// The maker's library, when installed, is reached through its export list.
#pragma once

#include "drivers/vendors/ftdi/D2xx.h"
#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <memory>
#include <vector>

// The maker's library with the Linux signatures (its handle is a pointer,
// its strings and numbers go through untyped arguments), bound with the
// entries it has, in this order.
#define FTD2XX_EXPORTS(X)                                                                                  \
    X(FT_ListDevices, FT_STATUS, (void* arg1, void* arg2, DWORD flags))                                  \
    X(FT_Open, FT_STATUS, (int index, void** handle))                                                    \
    X(FT_OpenEx, FT_STATUS, (void* key, DWORD flags, void** handle))                                      \
    X(FT_Close, FT_STATUS, (void* handle))                                                               \
    X(FT_Read, FT_STATUS, (void* handle, void* buffer, DWORD length, DWORD* received))                  \
    X(FT_Write, FT_STATUS, (void* handle, void* buffer, DWORD length, DWORD* written))                  \
    X(FT_ResetDevice, FT_STATUS, (void* handle))                                                         \
    X(FT_SetBaudRate, FT_STATUS, (void* handle, ULONG baud))                                             \
    X(FT_SetDivisor, FT_STATUS, (void* handle, USHORT divisor))                                          \
    X(FT_SetDataCharacteristics, FT_STATUS, (void* handle, UCHAR bits, UCHAR stopBits, UCHAR parity))   \
    X(FT_SetFlowControl, FT_STATUS, (void* handle, USHORT flow, UCHAR xon, UCHAR xoff))                 \
    X(FT_SetDtr, FT_STATUS, (void* handle))                                                              \
    X(FT_ClrDtr, FT_STATUS, (void* handle))                                                              \
    X(FT_SetRts, FT_STATUS, (void* handle))                                                              \
    X(FT_ClrRts, FT_STATUS, (void* handle))                                                              \
    X(FT_GetModemStatus, FT_STATUS, (void* handle, ULONG* status))                                       \
    X(FT_SetChars, FT_STATUS,                                                                            \
      (void* handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar, UCHAR errorEnabled))          \
    X(FT_Purge, FT_STATUS, (void* handle, ULONG mask))                                                   \
    X(FT_SetTimeouts, FT_STATUS, (void* handle, ULONG readMs, ULONG writeMs))                            \
    X(FT_GetQueueStatus, FT_STATUS, (void* handle, DWORD* waiting))                                      \
    X(FT_SetBreakOn, FT_STATUS, (void* handle))                                                          \
    X(FT_SetBreakOff, FT_STATUS, (void* handle))                                                         \
    X(FT_GetStatus, FT_STATUS, (void* handle, DWORD* received, DWORD* toSend, DWORD* events))           \
    X(FT_SetEventNotification, FT_STATUS, (void* handle, DWORD mask, void* parameter))                  \
    X(FT_GetDeviceInfo, FT_STATUS,                                                                       \
      (void* handle, ULONG* type, DWORD* id, char* serialNumber, char* description, void* reserved))    \
    X(FT_SetResetPipeRetryCount, FT_STATUS, (void* handle, DWORD count))                                 \
    X(FT_StopInTask, FT_STATUS, (void* handle))                                                          \
    X(FT_RestartInTask, FT_STATUS, (void* handle))                                                       \
    X(FT_ResetPort, FT_STATUS, (void* handle))                                                           \
    X(FT_CyclePort, FT_STATUS, (void* handle))                                                           \
    X(FT_CreateDeviceInfoList, FT_STATUS, (DWORD* count))                                               \
    X(FT_GetDeviceInfoList, FT_STATUS, (void* nodes, DWORD* count))                                      \
    X(FT_GetDeviceInfoDetail, FT_STATUS,                                                                 \
      (DWORD index, DWORD* flags, DWORD* type, DWORD* id, DWORD* location, void* serialNumber,           \
       void* description, void** handle))                                                                \
    X(FT_GetDriverVersion, FT_STATUS, (void* handle, DWORD* version))                                    \
    X(FT_GetLibraryVersion, FT_STATUS, (DWORD* version))                                                \
    X(FT_EE_Read, FT_STATUS, (void* handle, void* data))                                                 \
    X(FT_EE_Program, FT_STATUS, (void* handle, void* data))                                              \
    X(FT_ReadEE, FT_STATUS, (void* handle, DWORD offset, USHORT* value))                                 \
    X(FT_WriteEE, FT_STATUS, (void* handle, DWORD offset, USHORT value))                                 \
    X(FT_EraseEE, FT_STATUS, (void* handle))                                                             \
    X(FT_EE_UARead, FT_STATUS, (void* handle, UCHAR* data, DWORD length, DWORD* read))                  \
    X(FT_EE_UAWrite, FT_STATUS, (void* handle, UCHAR* data, DWORD length))                              \
    X(FT_EE_UASize, FT_STATUS, (void* handle, DWORD* size))                                              \
    X(FT_GetLatencyTimer, FT_STATUS, (void* handle, UCHAR* ms))                                          \
    X(FT_SetLatencyTimer, FT_STATUS, (void* handle, UCHAR ms))                                           \
    X(FT_GetBitMode, FT_STATUS, (void* handle, UCHAR* pins))                                             \
    X(FT_SetBitMode, FT_STATUS, (void* handle, UCHAR mask, UCHAR mode))                                  \
    X(FT_SetUSBParameters, FT_STATUS, (void* handle, ULONG inSize, ULONG outSize))

// Lower case, so the system's libftd2xx.so is found as well.
ZK_VENDOR_EXPORTS_AS_FOUND(TFtd2xxExports, "ftd2xx.dll", FTD2XX_EXPORTS);
using TFtd2xx = TVendorLibrary<TFtd2xxExports>;

// The layer's backend over the maker's library when it binds; nullptr when
// it is not installed.
std::unique_ptr<TD2xxBackend> Ftd2xxBackend();

// The loader of the ELV converters' drivers: the layer, as LoadFtd2xxDll.
bool LoadElvUad8Dll();
// The loader of the ELV UIO88 driver, whose module came with its own copy of
// the D2XX library: the same layer, as LoadFtd2xxDll.
bool LoadUio88Dll();

// The number of attached FTDI devices as last counted.
extern Cardinal FtdiDeviceCount;
// The description of every attached FTDI device in D2XX index order, as
// last listed; emptied by every FTDI device made, refilled when needed.
extern std::vector<AnsiString> FtdiDeviceNames;

// Counts the attached devices into FtdiDeviceCount; a failed count is shown
// with ShowFtdiError("GetFTDeviceCount", status). Answers the status.
FT_STATUS GetFtdiDeviceCount();
// The text ShowFtdiError appends to the operation for a status.
AnsiString FtdiStatusText(FT_STATUS status);
// Nothing for FT_OK; otherwise an error box with the operation followed by
// the status text.
void ShowFtdiError(const AnsiString& operation, FT_STATUS status);
