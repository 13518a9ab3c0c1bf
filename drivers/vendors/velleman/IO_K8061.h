// The Velleman K8061 USB interface card through "K8061.dll": 8 analogue and 8
// digital inputs, 8 analogue and 8 digital outputs and a PWM output, on card
// address 0..7. The library is bound at every start and freed at every stop;
// the first card to stop closes the cards and frees it for all. Outputs are
// written only when they changed, each write followed by a 2 ms pause.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <array>
#include <vector>

inline constexpr double K8061WaitMs = 2;

class TK8061_AInPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8061_AInPort, TIOPort)

public:
    TK8061_AInPort();
    void MachEsJetzt() override;
};

class TK8061_DInPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8061_DInPort, TIOPort)

public:
    TK8061_DInPort();
    void MachEsJetzt() override;
};

// All eight outputs go out in one call when any of them changed.
class TK8061_AOutPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8061_AOutPort, TIOPort)

public:
    TK8061_AOutPort();
    std::array<Integer, 8> LastCounts{};   // -1: none written in this run
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8061_DOutPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8061_DOutPort, TIOPort)

public:
    TK8061_DOutPort();
    Integer LastMask = -1;   // -1: none written in this run
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8061_PWMPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8061_PWMPort, TIOPort)

public:
    TK8061_PWMPort();
    Integer LastCount = -1;   // -1: none written in this run
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8061 : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TK8061, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer CardAddresses = 8;

    TK8061();
    explicit TK8061(const TDeviceRow& row);

    // The card address 0..7: one beyond comes from a damaged file.
    std::span<const TDeviceField> Fields() const override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // Without the library the start ends silently and the card stays idle.
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
};

std::vector<const TDeviceRow*> K8061Rows();
