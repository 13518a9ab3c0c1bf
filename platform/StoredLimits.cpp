/*
 * Applies the limits rule to one stored number and builds the exception for a number that is
 * refused. StoredWithin hands back the number, a limit or the exception; the exception words its
 * whole message while it is constructed and keeps the parts, so that Of can later word it again
 * with a component in front.
 */
#include "platform/StoredLimits.h"

#include "platform/AnsiUtf8.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

#include <string>

namespace {

// With component R1, field Range, value 9 and limits 1 to 8 the English text reads: R1: "Range"
// holds the stored value 9, its limits are 1 to 8.
std::string RefusalText(const AnsiString& component, const AnsiString& field, Integer value, Integer min,
                        Integer max)
{
    // A value without a row of its own (kept in the record only) is named as such.
    const std::string name =
        field.empty() ? PlatformText<std::string>("Ein Wert ohne eigene Zeile", "A value without a row of its own",
                                                  "Une valeur sans ligne propre")
                      : PlatformText<std::string>("„"_utf8, "\"", "« "_utf8) + AnsiToUtf8(field) +
                            PlatformText<std::string>("“"_utf8, "\"", " »"_utf8);
    const std::string stored = std::to_string(value);
    const std::string limits =
        std::to_string(min) + PlatformText<std::string>(" bis ", " to ", " à "_utf8) + std::to_string(max);
    const std::string prefix =
        component.empty() ? std::string() : AnsiToUtf8(component) + PlatformText<std::string>(": ", ": ", " : ");
    return prefix + name +
           PlatformText<std::string>(" hat den gespeicherten Wert ", " holds the stored value ",
                                     " a la valeur enregistrée "_utf8) +
           stored + PlatformText<std::string>(", erlaubt sind ", ", its limits are ", ", ses limites sont ") + limits +
           ".";
}

} // namespace

EStoredOutside::EStoredOutside(const AnsiString& field, Integer value, Integer min, Integer max)
    : EStoredOutside(AnsiString(), field, value, min, max)
{
}

// The message is made from the parameters because the base class is initialised before the members
// exist.
EStoredOutside::EStoredOutside(const AnsiString& component, const AnsiString& field, Integer value, Integer min,
                               Integer max)
    : EReadError(RefusalText(component, field, value, min, max)), component_(component), field_(field),
      value_(value), min_(min), max_(max)
{
}

EStoredOutside EStoredOutside::Of(const AnsiString& component) const
{
    if (!component_.empty())
        return *this;
    // A new exception is built since the message of the present one can no longer change.
    return EStoredOutside(component, field_, value_, min_, max_);
}

Integer StoredWithin(Integer value, Integer min, Integer max, TOutside outside, const TStoredField& field)
{
    if (value >= min && value <= max)
        return value;
    switch (outside) {
    // With limits 1 to 8, a stored 0 becomes 1 and a stored 9 becomes 8.
    case TOutside::Clamp: return value < min ? min : max;
    case TOutside::Keep: return value;
    case TOutside::Refuse: break;
    }
    // A rule without a case of its own also ends here and refuses.
    throw EStoredOutside(field(), value, min, max);
}
