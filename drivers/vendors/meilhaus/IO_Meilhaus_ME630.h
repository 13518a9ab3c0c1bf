// The Meilhaus ME-630 through "ME630.dll": 16 relays, 8 TTL inputs and 8
// opto-isolated inputs. The relays are compared with the card's own relay
// word, so a relay switched by another program is switched back in the next
// step. Each port pauses after its transfer while the circuit steps on.
#pragma once

#include "drivers/vendors/meilhaus/MeilhausCard.h"

class TME630Relais : public TDOutPort {
    ZK_CLASS(TME630Relais, TDOutPort)

public:
    TME630Relais();
    void MachEsJetzt() override;
};

// The TTL or the opto inputs, by the entry that reads them.
class TME630InPort : public TDInPort {
    ZK_CLASS(TME630InPort, TDInPort)

public:
    TME630InPort() = default;
    TME630InPort(const char* name, const char* description, char letter, bool opto);
    bool Opto = false;
    void MachEsJetzt() override;
};

class TME630 : public TMeilhausCard {
    ZK_ROW_BASE_CLASS(TME630, TMeilhausCard, Row() ? &Row()->Class : nullptr)

public:
    TME630();
    explicit TME630(const TDeviceRow& row);

    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> ME630Rows();
