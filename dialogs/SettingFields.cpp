/*
 * Drives a component's settings from one list of fields: the rows of the sheet, the values in the
 * record and the limits of a number. The constructor of the rows binds most of them straight to
 * the component, while pin spins and flag combos are bound to numbers in shown_, which Take
 * carries over once the sheet has closed. Writing and reading walk the same list in its own order,
 * so both sides must use the same list. Place reorders only the sheet.
 */
#include "dialogs/SettingFields.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <algorithm>
#include <numeric>

namespace {

AnsiString Shown(const TSettingField& field, const char* text)
{
    return field.Literal ? AnsiString(text) : Translate(text);
}

Integer PinCount(const TSettingField& field, const TIOBauteil& component)
{
    // Without Pins this would count the outputs, so callers test field.Pins first.
    return field.Pins == &TComponentRow::Inputs ? component.InputCount : component.OutputCount;
}

void SetPinCount(const TSettingField& field, TIOBauteil& component, Integer n)
{
    if (field.Pins == &TComponentRow::Inputs)
        component.SetInputCount(n);
    else
        component.SetOutputCount(n);
}

// The row holds a number of its own, taken when the sheet closed.
bool RowHoldsItsOwn(const TSettingField& field)
{
    return field.Pins || (field.Flag && !field.Items.empty());
}

} // namespace

TSettingLimits SettingLimits(const TSettingField& field, const TIOBauteil& component)
{
    // The limits of a combo are its indexes: three entries give 0..2.
    if (!field.Items.empty())
        return {0, Integer(field.Items.size()) - 1};
    if (field.Pins && component.Row) {
        const TPinSide& side = component.Row->*field.Pins;
        // The side's counts less Offset. With a side of 2..8, Offset 1 and Min 3 the result is
        // 3..7. A component without a row falls through to Min..Max.
        return {std::max(side.Min - field.Offset, field.Min), side.Max - field.Offset};
    }
    return {field.Min, field.Max};
}

TSettingRows::TSettingRows(TSettingsSheet& sheet, TIOBauteil& component, std::span<const TSettingField> fields)
    : component_(component), fields_(fields), shown_(fields.size())
{
    // Indexes are sorted, not fields, so shown_[i] still belongs to fields_[i] in Take. The stable
    // sort keeps the list's order among equal places.
    std::vector<std::size_t> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [fields](std::size_t a, std::size_t b) { return fields[a].Place < fields[b].Place; });
    TPropScrollbox& props = sheet.Props();
    const bool stopped = !SimulationRunning && !RunOnlyMode;
    for (const std::size_t i : order) {
        const TSettingField& field = fields[i];
        // The sheet keeps a reference to this element, so shown_ has its full size from the start
        // and must not grow or move afterwards.
        Integer& own = shown_[i];
        if (field.Pins)
            own = PinCount(field, component) - field.Offset;
        else if (field.Flag)
            own = field.Flag(component) ? 1 : 0;
        // A pin field left off the sheet has its number set already: Take then sets the count the
        // component had.
        if (field.Pins && !stopped && !field.WhileRunning)
            continue;
        if (field.Heading)
            props.AddCaption(Shown(field, field.Heading));
        const AnsiString caption = Shown(field, field.Caption) + field.Unit;
        if (field.Text) {
            props.AddEdit(caption, field.Text(component), 0, field.Width);
        } else if (field.Flag && field.Items.empty()) {
            props.AddCheck(caption, field.Flag(component));
        } else if (!field.Items.empty()) {
            TPropScrollbox::TStrings items;
            for (const char* item : field.Items)
                items.push_back(Shown(field, item));
            // Both branches are Integer lvalues, so the row binds to the variable itself and not
            // to a copy.
            props.AddCombo(caption, field.Flag ? own : field.Value(component), items, field.Width);
        } else {
            const TSettingLimits limits = SettingLimits(field, component);
            props.AddSpin(caption, field.Pins ? own : field.Value(component), limits.Min, limits.Max, field.Width);
        }
    }
}

void TSettingRows::Take()
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const TSettingField& field = fields_[i];
        // The other rows wrote into the component themselves; their shown_ entries stay 0 and must
        // not be taken.
        if (!RowHoldsItsOwn(field))
            continue;
        if (field.Flag) {
            field.Flag(component_) = shown_[i] == 1;
            continue;
        }
        // The stored number takes the row's value and the pins that value plus Offset, which is
        // the match reading insists on: 3 shown with Offset 1 means 4 pins.
        if (field.Value)
            field.Value(component_) = shown_[i];
        SetPinCount(field, component_, shown_[i] + field.Offset);
    }
}

Integer ShowSettingRows(TSettingsSheet& sheet, TIOBauteil& component, std::span<const TSettingField> fields)
{
    // Declared before the sheet is shown because its rows write into shown_ while Show runs.
    TSettingRows rows(sheet, component, fields);
    const Integer result = sheet.Show();
    rows.Take();
    return result;
}

void WriteSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TWriter& writer)
{
    for (const TSettingField& field : fields) {
        // A field with Pins alone writes nothing here.
        if (field.Value)
            WriteNamedInteger(writer, field.Caption, field.Value(component));
        else if (field.Flag)
            writer.WriteBoolean(field.Flag(component));
        else if (field.Text)
            writer.WriteString(field.Text(component));
    }
}

void ReadSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TReader& reader)
{
    for (const TSettingField& field : fields) {
        if (field.Flag) {
            field.Flag(component) = reader.ReadBoolean();
        } else if (field.Text) {
            field.Text(component) = reader.ReadString();
        } else if (field.Value) {
            const TSettingLimits limits = SettingLimits(field, component);
            const Integer n = StoredWithin(reader.ReadInteger(), limits.Min, limits.Max, field.Outside,
                                           [&field] { return Shown(field, field.Caption) + field.Unit; });
            // The pins were read before: a number they do not match would
            // have the step read pins that are not there.
            if (field.Pins && PinCount(field, component) != n + field.Offset)
                throw EReadError(SInvalidPropertyValue);
            // Assigned only after the checks; if one throws, this field keeps its value, but the
            // fields before it are already changed.
            field.Value(component) = n;
        }
    }
}
