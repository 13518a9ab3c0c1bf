// Digital boards on a COM port with short binary commands: the USB I/O 24
// (24 lines in three 8-bit ports whose direction the user chooses, on a
// virtual COM port) and the K8056 relay card (eight relays on an addressed
// serial line; the card never answers).
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <string>
#include <vector>

class TSpinPropEditor;

// The K8056's frame setting all relays: 0Dh, address, "B", relay byte and
// the checksum that makes the five bytes add up to 0.
TDeviceBytes K8056Frame(Byte address, Byte relays);
// Relay n (channel n-1 of the mask) is bit 8-n of the relay byte.
Byte K8056RelayByte(Byte mask);

class TRavar_USB_IO24_Port : public TSerialPort {
    ZK_CLASS(TRavar_USB_IO24_Port, TSerialPort)
public:
    char Letter = 'A';
    Word LastMask = 0xFFFF;   // the byte last written; 0xFFFF none

    void SetPortLetter(char letter);
    // Writes the byte of an output port when it changed.
    void MachEsJetzt() override;
    // The line settings again, then the direction frame.
    void SimStart() override;
    // The channel values stay.
    void resetValues() override;
    void SendReadRequest();
    // The last waiting byte, when one came (those before it answered no
    // request of this port and are counted on wait).
    bool TakeReply(TReplyWait& wait);
};

class TRavar_USB_IO24 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TRavar_USB_IO24, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TRavar_USB_IO24();
    explicit TRavar_USB_IO24(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    Byte PollIndex = 0;   // the port whose input is being read
    // The read on the line (no time-out of its own: a slow answer is read as
    // its port's): a board that lost a request or its answer is asked again
    // after the patient wait, and its late answer is not taken for the next
    // port.
    TReplyWait ReplyWait = TReplyWait::Patient();

    TRavar_USB_IO24_Port& Port(std::size_t i) const { return static_cast<TRavar_USB_IO24_Port&>(*Ports[i]); }

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void SimStart() override;
    void getKonfigData() override;
    void applyKonfigData() override;
    // A direction changes the component's pins and reaches the board only
    // with the frames at start, so it changes only between runs.
    bool DirectionsLocked() const;
};

class TK8056OutPort : public TSerialPort {
    ZK_CLASS(TK8056OutPort, TSerialPort)
public:
    TK8056OutPort();
    Byte CardAddress = 1;
    Byte LastByte = 0;   // the relay byte last written; kept across runs
    void MachEsJetzt() override;
};

class TK8056 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TK8056, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TK8056();
    explicit TK8056(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    // The record: the address (a typed integer), the device record, the COM
    // number (a typed integer).
    Integer KartenAdresse = 1;

    TK8056OutPort& Port() const { return static_cast<TK8056OutPort&>(*Ports[0]); }
    // Limited to 1..255, copied to the port.
    void SetKartenAdresse(Integer address);

    void SimStart() override;
};

std::vector<const TDeviceRow*> ComBoardRows();
