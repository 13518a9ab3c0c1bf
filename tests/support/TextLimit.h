// The typing limit of an edit in characters (dialogs/TextLengthValidator.h);
// Qt's own limit where it has none of ours.
#pragma once

#include "dialogs/TextLengthValidator.h"

#include <QLineEdit>

inline int TextLimit(const QLineEdit& edit)
{
    const auto* limit = dynamic_cast<const TTextLengthValidator*>(edit.validator());
    return limit ? static_cast<int>(limit->MaxChars()) : edit.maxLength();
}
