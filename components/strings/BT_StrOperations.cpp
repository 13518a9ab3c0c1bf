/*
 * Turns input texts into edited texts, positions, comparison levels or parts, working in
 * characters although the strings underneath are bytes. Where a position comes in, IndexOf makes
 * it a zero-based index, and a TAnsiGraphemes built from the current text maps that index to
 * bytes. Position and replace search through FindWhole, while the splitter looks for its separator
 * with AnsiFindText directly. Insert, delete, replace and split build their result in a member
 * string and leave the text behind InputText untouched. The splitter alone has a setting, changed
 * in its dialog and kept in its record.
 */
#include "components/strings/BT_StrOperations.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiGraphemes.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

// The order of the names in a pin list fixes the indices used in Calculate: "$,P,N" makes the text
// input 0, the position input 1 and the count input 2. Reordering names here means changing those
// indices too.
const TStrRow StrOperationRowTable[] = {
    {.Component = {.Class = RowClass<TBTStrCopy>("TBTStrCopy"), .TypeName = {"$Copy", "$Copy", "$Copy"},
                   .Designator = "$C", .HelpContext = TextHelp, .Inputs = FixedPins("$,P,N"),
                   .Outputs = FixedPins("$")},
     .Label = "COPY"},
    {.Component = {.Class = RowClass<TBTStrInsert>("TBTStrInsert"), .TypeName = {"$Insert", "$Insert", "$Insert"},
                   .Designator = "$INS", .HelpContext = TextHelp, .Inputs = FixedPins("$,$Ins,Pos"),
                   .Outputs = FixedPins("$")},
     .Label = "INS"},
    {.Component = {.Class = RowClass<TBTStrDelete>("TBTStrDelete"), .TypeName = {"$Delete", "$Delete", "$Delete"},
                   .Designator = "$DEL", .HelpContext = TextHelp, .Inputs = FixedPins("$,P,N"),
                   .Outputs = FixedPins("$")},
     .Label = "DEL"},
    {.Component = {.Class = RowClass<TBTStrIndex>("TBTStrIndex"), .TypeName = {"$Index", "$Index", "$Index"},
                   .Designator = "$Idx", .HelpContext = TextHelp, .Inputs = FixedPins("$,[i]"),
                   .Outputs = FixedPins("$Chr")},
     .Label = "INDX"},
    {.Component = {.Class = RowClass<TBTStrPos>("TBTStrPos"), .TypeName = {"$Position", "$Position", "$Position"},
                   .Designator = "$POS", .HelpContext = TextHelp, .Inputs = FixedPins("$M,$S"),
                   .Outputs = FixedPins("Pos")},
     .Label = "POS"},
    {.Component = {.Class = RowClass<TBTStrReplace>("TBTStrReplace"), .TypeName = {"$Replace", "$Replace", "$Replace"},
                   .Designator = "$RPL", .HelpContext = TextHelp, .Inputs = FixedPins("$,$Old,$New,All,CS"),
                   .Outputs = FixedPins("$")},
     .Label = "RPLCE"},
    {.Component = {.Class = RowClass<TBTStrCompare>("TBTStrCompare"), .TypeName = {"$Compare", "$Compare", "$Compare"},
                   .Designator = "$CMP", .HelpContext = TextHelp, .Inputs = FixedPins("$A,$B"),
                   .Outputs = FixedPins("A>B,A=B,A<B")},
     .Label = "CMP"},
    // 2 to 16 outputs, named by the class.
    {.Component = {.Class = RowClass<TBTStrParts>("TBTStrParts"), .TypeName = {"$Part", "$Part", "$Part"},
                   .Designator = "$Part", .HelpContext = TextHelp, .HasDialog = true, .Inputs = FixedPins("$"),
                   .Outputs = {.Count = 4, .Min = TStrBT::MinCount, .Max = TStrBT::MaxCount}},
     .Label = "PART"},
};

// A 1-based position as an index; 0 counts as 1.
std::size_t IndexOf(Integer position)
{
    // The maximum is taken before the subtraction, so 0 cannot wrap to a huge unsigned index: 0
    // and 1 give 0, 5 gives 4.
    return static_cast<std::size_t>(std::max<Integer>(position, 1) - 1);
}

// The first match of sought from the byte from on that is whole characters
// as the user sees them: "e" is not found in an "e" with a combining accent.
TAnsiMatch FindWhole(std::string_view text, const TAnsiGraphemes& characters, std::string_view sought,
                     std::size_t from, bool ignoreCase = false)
{
    for (;;) {
        const TAnsiMatch match = AnsiFindText(text, sought, from, ignoreCase);
        // Both ends must lie on a character boundary; a hit that starts or stops inside a seen
        // character is passed over.
        if (!match.Found() || (characters.BeginsAt(match.Start) && characters.BeginsAt(match.End)))
            return match;
        // Resumes one stored character after the rejected start, not after its end, so a match
        // overlapping the rejected one is still found.
        from = match.Start + AnsiCharBytes(text, match.Start);
    }
}

} // namespace

TRowList StrOperationRows()
{
    return RowList(StrOperationRowTable);
}

void TBTStrCopy::Calculate()
{
    const AnsiString& text = InputText(0);
    const TAnsiGraphemes characters(text);
    const Integer p = InputInteger(1);
    const Integer n = InputInteger(2);
    // With 5 characters, P = 5 still gives the last one and P = 6 gives an empty text. The cast
    // relies on InputInteger returning no negative value.
    if (static_cast<std::size_t>(p) > characters.Count() || n == 0)
        SetOutputString(0, AnsiString());
    else
        SetOutputString(0, AnsiString(characters.Mid(text, IndexOf(p), static_cast<std::size_t>(n))));
}

void TBTStrInsert::Calculate()
{
    result_ = InputText(0);
    // The offset is worked out before the insertion changes result_. With "abc", "X" and Pos 2,
    // the index is 1 and the result "aXbc".
    result_.insert(TAnsiGraphemes(result_).Offset(IndexOf(InputInteger(2))), InputText(1));
    SetOutputString(0, result_);
}

void TBTStrDelete::Calculate()
{
    result_ = InputText(0);
    const Integer p = InputInteger(1);
    // Unlike in copy and insert, position 0 is not taken as 1 here, so IndexOf must not see it.
    if (p != 0) {
        const TAnsiGraphemes characters(result_);
        // This view points into result_ and serves for its byte length, since a seen character can
        // take several bytes. It must not be read after the erase. "abcde" with P = 2 and N = 3
        // loses "bcd" and leaves "ae".
        const std::string_view gone = characters.Mid(result_, IndexOf(p), static_cast<std::size_t>(InputInteger(2)));
        result_.erase(characters.Offset(IndexOf(p)), gone.size());
    }
    SetOutputString(0, result_);
}

void TBTStrIndex::Calculate()
{
    const Integer i = InputInteger(1);
    const AnsiString& text = InputText(0);
    // Index 0 is caught here because IndexOf would turn it into the first character.
    SetOutputString(0, i >= 1 ? AnsiString(TAnsiGraphemes(text).Mid(text, IndexOf(i), 1)) : AnsiString());
}

void TBTStrPos::Calculate()
{
    const AnsiString& text = InputText(0);
    const TAnsiGraphemes characters(text);
    const TAnsiMatch match = FindWhole(text, characters, InputText(1), 0);
    // The match start is a byte offset; IndexAt makes it a character index, and the added 1 keeps
    // 0 free for "not found". "l" in "hello" starts at index 2 and gives 3.
    SetOutputValue(0, match.Found() ? static_cast<Extended>(characters.IndexAt(match.Start) + 1) : 0.0L);
}

void TBTStrReplace::Calculate()
{
    const AnsiString& text = InputText(0);
    const AnsiString& old = InputText(1);
    const AnsiString& replacement = InputText(2);
    const bool all = InputLogic(3);
    const bool ignoreCase = !InputLogic(4);
    result_.clear();
    const TAnsiGraphemes characters(text);
    std::size_t from = 0;
    // Copies the gap before each match, then the replacement, and goes on behind the match. "aXbX"
    // with "X" to "YY" grows as "aYY", then "aYYbYY". The boundaries in characters stay valid
    // because the search runs over the unchanged input. A match must not be empty, or from would
    // stand still.
    for (TAnsiMatch match; (match = FindWhole(text, characters, old, from, ignoreCase)).Found();) {
        result_.append(text, from, match.Start - from);
        result_ += replacement;
        from = match.End;
        if (!all)
            break;
    }
    // Adds what follows the last match; without a match from is still 0 and the whole text passes.
    result_.append(text, from, AnsiString::npos);
    SetOutputString(0, result_);
}

void TBTStrCompare::Calculate()
{
    // One three-way result feeds all three outputs, so they cannot contradict each other.
    const int order = AnsiCompareSeen(InputText(0), InputText(1));
    SetOutputLogic(0, order > 0);
    SetOutputLogic(1, order == 0);
    SetOutputLogic(2, order < 0);
}

// The names run against the pin indices: with 4 outputs, "$1" is Outputs[3] and "$4" is
// Outputs[0]. Calculate uses the same n - k, so both must change together.
void TBTStrParts::OutputsCreated()
{
    const std::size_t n = Outputs.size();
    for (std::size_t k = 1; k <= n; ++k)
        Outputs[n - k].Name = "$" + std::to_string(k);
}

void TBTStrParts::Calculate()
{
    const AnsiString& text = InputText(0);
    const AnsiString separator = SeparatorText(Separator);
    const std::size_t n = Outputs.size();
    std::size_t from = 0;   // where the rest begins; text.size() when it is empty
    for (std::size_t k = 1; k <= n; ++k) {
        // Only a separator of its own, never a byte of a letter's stored form.
        const TAnsiMatch at = AnsiFindText(text, separator, from);
        if (!at.Found()) {
            part_.assign(text, from, AnsiString::npos);
            // Moves to the end of the text, so the outputs still to come find no separator and get
            // empty texts.
            from = text.size();
        } else {
            part_.assign(text, from, at.Start - from);
            from = at.End;
        }
        // With 2 outputs, "a;b;c" first gives "a". The second pass cuts out "b" and leaves from at
        // "c", so the separator and the rest are put back to make "b;c".
        if (k == n && from < text.size()) {
            // The last output takes everything after the (n-1)-th separator.
            part_ += separator;
            part_.append(text, from, AnsiString::npos);
        }
        // Outputs beyond the last part are written as well, which clears texts left from an
        // earlier step.
        SetOutputString(static_cast<Integer>(n - k), part_);
    }
}

// Whatever the result, the count and the separator are set from the entries
// (Cancel leaves them as they were).
Integer TBTStrParts::EditProperties()
{
    TSettingsSheet sheet(*this);
    Integer separator = Separator;
    // The combo works with list positions, and CountChoices begins at MinCount: 4 outputs are
    // entry 2.
    Integer entry = OutputCount - MinCount;
    sheet.Props().AddCombo(Translate("Trennzeichen"), separator, SeparatorChoices(), 64);
    // The count is offered only while no simulation runs and editing is allowed, as it changes the
    // pins. When it is not offered, entry keeps its starting value and the count below stays the
    // same.
    if (!SimulationRunning && !RunOnlyMode)
        sheet.Props().AddCombo(Translate("Ausgänge"_ansi), entry, CountChoices(), 64);
    const Integer result = sheet.Show();
    if (entry >= 0 && entry <= MaxCount - MinCount)
        SetOutputCount(entry + MinCount);
    // The list holds one choice per code in ascending order, so the chosen position is the
    // separator code itself. A negative position keeps the old separator.
    if (separator >= 0)
        Separator = ClampSeparator(separator);
    return result;
}

void TBTStrParts::WriteData(TStream& stream, TWriter& writer)
{
    TStrBT::WriteData(stream, writer);
    // Follows the base record; ReadData must read in the same order.
    writer.WriteInteger(Separator);
}

void TBTStrParts::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TStrBT::ReadData(stream, reader, version);
    Separator = reader.ReadIntegerWithin(0, 255, [] { return Translate("Trennzeichen"); });
}
