// The Velleman K8055 USB experiment board through "K8055D.dll": two analogue
// and five digital inputs, two analogue and eight digital outputs, two pulse
// counters with their reset inputs. Each port makes its own library call and
// then gives the board 10 ms while the circuit steps on; outputs are written
// only when they changed.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <array>
#include <vector>

// The pause after each call to the board.
inline constexpr double K8055WaitMs = 10;

class TK8055_AInPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8055_AInPort, TIOPort)

public:
    TK8055_AInPort();
    void MachEsJetzt() override;
};

class TK8055_DInPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8055_DInPort, TIOPort)

public:
    TK8055_DInPort();
    void MachEsJetzt() override;
};

class TK8055_AOutPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8055_AOutPort, TIOPort)

public:
    TK8055_AOutPort();
    // The counts last written; -1: none in this run.
    std::array<Integer, 2> LastCounts{-1, -1};
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8055_DOutPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8055_DOutPort, TIOPort)

public:
    TK8055_DOutPort();
    Integer LastMask = -1;   // -1: none written in this run
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8055_CInPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8055_CInPort, TIOPort)

public:
    TK8055_CInPort();
    void MachEsJetzt() override;
};

// The counters' reset inputs, active low: a counter is reset each time its
// input falls below 2.5 V, also when it is low at the first step of a run.
class TK8055_CCPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8055_CCPort, TIOPort)

public:
    TK8055_CCPort();
    std::array<bool, 2> WasLow{};
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8055 : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TK8055, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TK8055();
    explicit TK8055(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;
    // Without the library the board does not start and nothing is said.
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
};

std::vector<const TDeviceRow*> K8055Rows();
