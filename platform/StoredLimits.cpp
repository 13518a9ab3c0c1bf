#include "platform/StoredLimits.h"

#include "platform/Stream.h"

Integer StoredWithin(Integer value, Integer min, Integer max, TOutside outside)
{
    if (value >= min && value <= max)
        return value;
    switch (outside) {
    case TOutside::Clamp: return value < min ? min : max;
    case TOutside::Keep: return value;
    case TOutside::Refuse: break;
    }
    throw EReadError(SInvalidPropertyValue);
}
