// The program starters: a falling edge of "|E" hands a file to the desktop
// with a verb, parameters and a window state, set in the sheet (TBTEXE) or
// read from text inputs at the edge (TBTEXEPARAM). Fire and forget: nothing
// comes back to the circuit.
#pragma once

#include "components/analog/AnalogBT.h"

class TExeBT : public TAnalogBT {
public:
    bool LastLevel = false;

    void Draw(TCanvas& canvas) override;
    void ResetForStart() override { LastLevel = false; }

protected:
    explicit TExeBT(const TComponentRow& row) : TAnalogBT(row) {}
    // True once per fall of the input from high to low.
    bool FallingEdge(Integer input);
};

class TBTEXE : public TExeBT {
public:
    // The data's history: 5 brought file name, parameters and window state
    // as fields of their own (before, one entry), 6 the action.
    static constexpr Integer SeparateFieldsVersion = 5;
    static constexpr Integer ActionVersion = 6;
    static constexpr Integer ClassDataVersion = ActionVersion;
    // The window-state codes; the sheet lists them maximised, normal, minimised.
    enum : Integer { WindowNormal = 0, WindowMinimized = 1, WindowMaximized = 2 };

    explicit TBTEXE(const TComponentRow& row);
    AnsiString FileName;
    AnsiString Parameters;
    AnsiString Action;
    Integer WindowState = WindowNormal;

    // The show command of a window-state code; -1 for a code that starts nothing.
    static Integer ShowCommand(Integer code);

    AnsiString GetHintText() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void Calculate() override;
};

class TBTEXEPARAM : public TExeBT {
public:
    explicit TBTEXEPARAM(const TComponentRow& row) : TExeBT(row) {}
    void Calculate() override;
};

// The rows of TBTEXE and TBTEXEPARAM.
TRowList ExeRows();
