// Float-to-integer conversions of values that come from pins, files or
// users: the value is limited to the target's range before it is converted,
// so NaN, the infinities and values like 1e300 never reach a conversion they
// do not fit (which C++ leaves undefined).
#pragma once

#include "platform/SysTypes.h"

#include <cmath>
#include <limits>
#include <type_traits>

// v limited to [lo, hi] and rounded half to even; NaN gives lo.
template <class I = Integer>
I SaturatedRound(Extended v, std::type_identity_t<I> lo, std::type_identity_t<I> hi)
{
    static_assert(std::is_integral_v<I>);
    if (!(v >= static_cast<Extended>(lo)))
        return lo;
    if (v >= static_cast<Extended>(hi))
        return hi;
    return static_cast<I>(std::nearbyint(v));
}

// v rounded half to even within the whole range of I; NaN gives 0.
template <class I>
I SaturatedRound(Extended v)
{
    if (std::isnan(v))
        return 0;
    return SaturatedRound<I>(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max());
}

// v cut toward zero, limited to [lo, hi]; NaN gives lo.
template <class I = Integer>
I SaturatedTrunc(Extended v, std::type_identity_t<I> lo, std::type_identity_t<I> hi)
{
    static_assert(std::is_integral_v<I>);
    if (!(v >= static_cast<Extended>(lo)))
        return lo;
    if (v >= static_cast<Extended>(hi))
        return hi;
    return static_cast<I>(v);
}
