/*
 * Turns a running count of refused bytes into at most one report per Start, worded in German,
 * English or French.
 */
#include "hardware/framework/RefusedBytes.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <string>

void TRefusedBytes::Start()
{
    count_ = 0;
    told_ = false;
}

std::optional<TRefusedReport> TRefusedBytes::Report(const char* record)
{
    // Asking at a count of zero leaves told_ false, so bytes added later can still be reported.
    if (count_ == 0 || told_)
        return std::nullopt;
    told_ = true;
    const AnsiString count = std::to_string(count_);
    // Source and Reason keep their defaults, Line and Damaged.
    return TRefusedReport{.Detail = ByLanguage<AnsiString>(
                              count + " Bytes waren kein ganzer Datensatz " + record + " und wurden verworfen.",
                              count + " bytes were no whole record " + record + " and were dropped.",
                              count + " octets ne formaient aucun enregistrement complet " + record +
                                  " et ont été rejetés."_ansi)};
}
