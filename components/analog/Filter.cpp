/*
 * Steps the filter chain and carries its settings to and from the file and the settings sheet.
 * Filter measures the time since LastCount, so Reset belongs before a run: otherwise the first
 * step would span the whole pause. AddRows must come before Apply, which evaluates the text stored
 * there.
 */
#include "components/analog/Filter.h"

#include "components/analog/TimeBase.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {
constexpr Extended TwoPi = 2.0L * std::numbers::pi_v<Extended>;
}

Extended ClampOmega(Extended omega)
{
    // Only a NaN differs from itself; std::clamp would return it unchanged.
    if (omega != omega)
        return TFilter::DefaultOmega;
    return std::clamp(omega, -TFilter::OmegaLimit, TFilter::OmegaLimit);
}

Extended TFilter::Filter(Extended x)
{
    if (!Enabled)
        return x;
    const Int64 now = QueryPerformanceCounter();
    // At 10 Hz Omega is about 62.8, so a 1 ms step gives k = 0.063 and each stage moves 6.3 %
    // towards its input.
    const Extended k = CounterSeconds(LastCount, now) * Omega;
    LastCount = now;
    Extended in = x;
    for (std::size_t i = 1; i <= 4; ++i) {
        Extended s = k * (in - Stages[i]) + Stages[i];
        // The negated comparison also catches a NaN, which s > StageLimit would let through.
        if (!(s <= StageLimit))
            s = StageLimit;
        if (s < -StageLimit)
            s = -StageLimit;
        Stages[i] = s;
        in = s;
    }
    return Stages[4];
}

void TFilter::Reset()
{
    LastCount = QueryPerformanceCounter();
    for (std::size_t i = 1; i <= 4; ++i)
        Stages[i] = 0.0L;
}

void TFilter::WriteTo(TWriter& writer) const
{
    writer.WriteInteger(Reserved1);
    writer.WriteBoolean(Enabled);
    writer.WriteFloat(Omega);
    writer.WriteInteger(Reserved2);
    writer.WriteInteger(StageCount);
}

void TFilter::ReadFrom(TReader& reader)
{
    Reserved1 = reader.ReadInteger();
    Enabled = reader.ReadBoolean();
    Omega = ClampOmega(reader.ReadFloat());
    Reserved2 = static_cast<Byte>(reader.ReadIntegerWithin(0, 255, [] { return AnsiString(); }));
    StageCount = reader.ReadInteger();
}

void TFilter::AddRows(TPropScrollbox& props)
{
    props.AddCaption(Translate("Filter"));
    props.AddCheck(Translate("Aktivieren"), Enabled);
    frequencyText_ = ValueToStr(Omega / TwoPi);
    props.AddNumber(Translate("Filter") + " fo [Hz]", frequencyText_, 0, 64, IsValueText);
}

void TFilter::Apply()
{
    // The number the sheet checked the text with, so "1'234" is 1234 Hz.
    if (frequencyText_ == ValueToStr(Omega / TwoPi))
        return;
    if (const auto hertz = ReadValueText(frequencyText_))
        Omega = ClampOmega(*hertz * 2.0L * std::numbers::pi_v<Extended>);
}
