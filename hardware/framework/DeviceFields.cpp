/*
 * Drives both the record and the settings rows of a device or port from one list of field
 * descriptions. WriteFields and ReadFields walk the list in its own order, while TFieldRows sorts
 * it into row order and binds each row to an edit copy. AddUpTo may run several times and goes on
 * where it stopped. When the settings are accepted, Refused has to pass before Apply hands the
 * changed copies to the device's setters.
 */
#include "hardware/framework/DeviceFields.h"

#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/HexAddressField.h"
#include "hardware/framework/IO_Port.h"
#include "platform/AnsiChars.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <variant>

#include <QCheckBox>
#include <QComboBox>

namespace {

// Writing asks with the device's Version and reading with its LoadedVersion, so a field that a
// stored layout lacks is skipped without taking any bytes from the record.
bool InRecord(const TDeviceField& field, const TIOPort& device, TFieldPlace place, Integer version)
{
    return field.Place == place && (!field.Present || field.Present(device, version));
}

// Apply calls a format's setter only when this says the copies differ, so an edit that alters
// nothing but a member not compared here would not reach the device.
bool SameFormat(const TFormat& a, const TFormat& b)
{
    return a.Options == b.Options && a.Digits == b.Digits && a.Decimals == b.Decimals && a.Prefix == b.Prefix &&
           a.Suffix == b.Suffix && a.PlusSign == b.PlusSign;
}

// With an empty list every index is outside, 0 included.
bool OutsideChoices(Integer index, const std::vector<AnsiString>& choices)
{
    return index < 0 || index >= Integer(choices.size());
}

Integer ReadRawByte(TReader& reader)
{
    Byte value = 0;
    reader.Read(&value, 1);
    return value;
}

// The row is recognised by the address of its GetText function, so a field with another accessor
// that gives the same digits is not taken for a hexadecimal address.
bool IsHexAddressRow(const TDeviceField& field)
{
    return field.Access.GetText == HexAddressText.GetText && field.TextRow == TTextRow::Edit;
}

// Why a typed row's text cannot be taken: its reader's message, or the
// device's for an address beyond its highest.
std::optional<AnsiString> TypedRefusal(const TDeviceField& field, const TAddressRefusal& addressRefusal,
                                       const AnsiString& typed)
{
    // FromText is called only to see whether it throws; its number is dropped. HexToWord stands
    // inside the try as well, so a text that is no hexadecimal number is refused with the
    // converter's message before addressRefusal judges the value. Exceptions other than
    // EConvertError pass through.
    try {
        if (field.FromText)
            field.FromText(typed);
        else if (IsHexAddressRow(field) && addressRefusal)
            return addressRefusal(HexToWord(typed));
    } catch (const EConvertError& error) {
        return AnsiString(error.what());
    }
    return std::nullopt;
}

} // namespace

void WriteFields(const TIOPort& device, std::span<const TDeviceField> fields, TFieldPlace place,
                 TWriter& writer)
{
    // List order is the record's layout: moving a field in the list changes what is stored, while
    // RowOrder moves only its row.
    for (const TDeviceField& field : fields) {
        if (!InRecord(field, device, place, device.Version))
            continue;
        switch (field.Access.Kind) {
        case TFieldKind::Integer:
            writer.WriteInteger(field.Access.Get(device));
            break;
        case TFieldKind::Boolean:
            writer.WriteBoolean(field.Access.Get(device) != 0);
            break;
        case TFieldKind::Text:
            writer.WriteString(field.Access.GetText(device));
            break;
        case TFieldKind::RawByte: {
            // The cast keeps the low eight bits, so only 0..255 reads back unchanged; 256 would be
            // stored as 0.
            const Byte value = static_cast<Byte>(field.Access.Get(device));
            writer.Write(&value, 1);
            break;
        }
        case TFieldKind::Format:
            field.Access.GetFormat(device).WriteData(writer);
            break;
        }
    }
}

void ReadFields(TIOPort& device, std::span<const TDeviceField> fields, TFieldPlace place, TReader& reader)
{
    // A field the record holds with what the device takes from it; none for
    // an integer kept as it is.
    std::vector<std::pair<const TDeviceField*, std::variant<std::monostate, Integer, AnsiString, TFormat>>> taken;
    for (const TDeviceField& field : fields) {
        if (!InRecord(field, device, place, device.LoadedVersion))
            continue;
        switch (field.Access.Kind) {
        case TFieldKind::Integer:
        case TFieldKind::RawByte: {
            const Integer value = field.Access.Kind == TFieldKind::RawByte ? ReadRawByte(reader) : reader.ReadInteger();
            // RecordMax widens the limit for stored values only. With Max 5 and RecordMax 8 a
            // stored 7 is within the limits although the spin ends at 5; with RecordMax left at 0
            // the limit stays 5.
            const Integer max = std::max(field.Max, field.RecordMax);
            // Kept outside its limits: the device keeps the value as it has it.
            if ((value < field.Min || value > max) && field.Outside == TOutside::Keep)
                taken.emplace_back(&field, std::monostate());
            else
                taken.emplace_back(&field, StoredWithin(value, field.Min, max, field.Outside,
                                                        [&field] { return RowText(field.Caption); }));
            break;
        }
        case TFieldKind::Boolean:
            taken.emplace_back(&field, Integer(reader.ReadBoolean()));
            break;
        case TFieldKind::Text: {
            AnsiString text = reader.ReadString();
            // The length counts characters, not bytes, and a MaxLength of 0 sets no limit. The
            // throw comes before any setter has run.
            if (field.MaxLength > 0 && AnsiCharCount(text) > std::size_t(field.MaxLength))
                throw EReadError(SInvalidPropertyValue);
            taken.emplace_back(&field, std::move(text));
            break;
        }
        case TFieldKind::Format: {
            // Reading goes into a copy of the device's present format, so a failure halfway leaves
            // the device's own format whole.
            TFormat format = field.Access.GetFormat(device);
            format.ReadData(reader);
            taken.emplace_back(&field, std::move(format));
            break;
        }
        }
    }
    // Only now does the device change, in list order, after the last read has succeeded. An entry
    // holding monostate matches none of the three types, so its setter is not called.
    for (const auto& [field, value] : taken) {
        if (const Integer* number = std::get_if<Integer>(&value))
            field->Access.Set(device, *number);
        else if (const AnsiString* text = std::get_if<AnsiString>(&value))
            field->Access.SetText(device, *text);
        else if (const TFormat* format = std::get_if<TFormat>(&value))
            field->Access.SetFormat(device, *format);
    }
}

const TDeviceField* AddressFieldOf(std::span<const TDeviceField> fields)
{
    // Only Get is compared, and its address does not depend on the setter, so an address field
    // with a setter of its own is found too. The default limits 0..0 and the unlimited AnyInteger
    // do not count as limits of its own. The first match wins.
    for (const TDeviceField& field : fields)
        if (field.Access.Get == FieldOf<TIOPort, &TIOPort::Address>.Get && !field.Choices && field.Min < field.Max &&
            !(field.Min == AnyInteger[0] && field.Max == AnyInteger[1]))
            return &field;
    return nullptr;
}

// Captions are compared as pointers, not letter by letter, which suits copies of one constant. A
// copy whose limits, caption or RowOrder were altered no longer matches, so rows are looked up by
// the list's own field and not by the copy made for the model.
bool SameField(const TDeviceField& field, const TDeviceField& named)
{
    const TFieldAccess& a = field.Access;
    const TFieldAccess& b = named.Access;
    return a.Get == b.Get && a.Set == b.Set && a.GetText == b.GetText && a.SetText == b.SetText &&
           a.GetFormat == b.GetFormat && a.SetFormat == b.SetFormat && a.Kind == b.Kind &&
           field.Place == named.Place &&
           std::equal(std::begin(field.Caption), std::end(field.Caption), std::begin(named.Caption)) &&
           field.Min == named.Min && field.Max == named.Max && field.RowOrder == named.RowOrder;
}

// Starting over also replaces alive_, which silences the Changed hooks of rows added before, and
// frees the edit copies those rows were bound to. The earlier rows must not be used after this.
void TFieldRows::Add(TIOPort& device, std::span<const TDeviceField> fields, TPropScrollbox& props, bool running)
{
    *this = {};
    AddUpTo(device, {}, fields, props, running, nullptr);
}

void TFieldRows::ConnectChanged(TIOPort& device, const TDeviceField& field, TPropEditor* editor) const
{
    // The hook holds these rows and the editor weakly: once either is gone
    // (the sheet closed, the page or the device freed) a late report of the
    // control calls nothing.
    const auto changed = [&device, hook = field.Changed, alive = std::weak_ptr<const bool>(alive_),
                          row = QPointer<TPropEditor>(editor)](Integer value) {
        if (!alive.expired() && row)
            hook(device, value);
    };
    // An editor that is none of these three kinds gets no connection, so a Changed hook on such a
    // row is not called.
    if (auto* combo = qobject_cast<TComboPropEditor*>(editor))
        QObject::connect(combo->Combo, &QComboBox::currentIndexChanged, combo, changed);
    else if (auto* spin = qobject_cast<TSpinPropEditor*>(editor))
        spin->Spin->OnChange = [changed, control = spin->Spin](TPersistent*) { changed(control->Value()); };
    else if (auto* check = qobject_cast<TCheckPropEditor*>(editor))
        QObject::connect(check->Check, &QCheckBox::toggled, check, [changed](bool on) { changed(on); });
}

void TFieldRows::Order(std::span<const TDeviceField> base, std::span<const TDeviceField> fields)
{
    // The order is fixed by the first call, and later lists are not looked at. Each AddUpTo must
    // therefore pass the same two lists, and they must outlive these rows, because order_ and
    // edited_ point into them.
    if (!order_.empty())
        return;
    // Reserved before the first row binds its copy: the rows keep references.
    edited_.reserve(base.size() + fields.size());
    for (const TDeviceField& field : base)
        order_.push_back({&field, true});
    for (const TDeviceField& field : fields)
        order_.push_back({&field, false});
    // The sort has to be stable: at equal RowOrder the base's rows stay before the family's and
    // each list keeps its order. With a base row at 0 and family rows at 0 and -1, the result is
    // family -1, base 0, family 0.
    std::stable_sort(order_.begin(), order_.end(),
                     [](const TPlace& a, const TPlace& b) { return a.Field->RowOrder < b.Field->RowOrder; });
}

const TDeviceField* TFieldRows::FirstFamilyRow(std::span<const TDeviceField> base,
                                               std::span<const TDeviceField> fields) const
{
    // Sorting in a scratch object leaves this one's order_ and next_ untouched. Fields without a
    // caption are not filtered out, so the field returned may have no row, yet it still works as
    // an anchor for AddUpTo.
    TFieldRows rows;
    rows.Order(base, fields);
    for (const TPlace& place : rows.order_)
        if (!place.Base)
            return place.Field;
    return nullptr;
}

bool TFieldRows::IsTyped(const TDeviceField& field) const
{
    // Without an address refusal a hexadecimal address row is a plain edit whose text is not
    // checked here.
    return field.FromText || (IsHexAddressRow(field) && addressRefusal_);
}

void TFieldRows::AddUpTo(TIOPort& device, std::span<const TDeviceField> base, std::span<const TDeviceField> fields,
                         TPropScrollbox& props, bool running, const TDeviceField* anchor,
                         TAddressRefusal addressRefusal)
{
    Order(base, fields);
    // An empty argument keeps the refusal of an earlier call. It has to be known before the
    // address row is added, since that decides whether the row is made as a typed one.
    if (addressRefusal)
        addressRefusal_ = std::move(addressRefusal);
    // A typed row's text is checked at the sheet's OK, as every number row's.
    // shown: the field's row for the device's model; field: the list's own.
    const auto addTyped = [&props, this](const AnsiString& caption, TEdit& edit, const TDeviceField& shown) {
        // The checks below outlive this call, so they refer to the list's field; shown is the
        // loop's copy and is gone after its turn.
        const TDeviceField& field = *edit.Field;
        edit.Shown = edit.Text;
        if (!IsTyped(field)) {
            props.AddEdit(caption, edit.Text, shown.MaxLength, shown.Width);
            return;
        }
        props.AddNumber(
            caption, edit.Text, shown.MaxLength, shown.Width,
            [&field, refusal = addressRefusal_](const AnsiString& typed) {
                return !TypedRefusal(field, refusal, typed);
            },
            [&field, refusal = addressRefusal_](const AnsiString& typed) {
                return TypedRefusal(field, refusal, typed).value_or(RefusedNumberText(typed));
            });
    };
    std::size_t end = order_.size();
    if (anchor) {
        const auto at = std::find_if(order_.begin(), order_.end(),
                                     [anchor](const TPlace& place) { return SameField(*place.Field, *anchor); });
        if (at == order_.end())
            throw std::logic_error("a row placed before a field that is not in the device's lists");
        // An anchor that was already passed adds nothing: with next_ at 4 and the anchor at 2, the
        // loop does not run and next_ stays 4.
        end = std::size_t(at - order_.begin());
    }
    for (; next_ < end; ++next_) {
        const TDeviceField* original = order_[next_].Field;
        // ForModel alters this copy only, so the list's limits go on governing the record.
        TDeviceField field = *original;
        if (field.ForModel)
            field.ForModel(device, field);
        // A field skipped here gets no edit copy, so Apply leaves its value alone and Editor
        // returns nullptr for it.
        if (!field.Caption[0] || (running && field.StoppedOnly))
            continue;
        const AnsiString caption = RowText(field.Caption);
        TEdit& edit = edited_.emplace_back(TEdit{.Field = original});
        if (field.Place == TFieldPlace::Heading) {
            props.AddCaption(caption);
            edit.Editor = props.Rows.back()->Editor;
            continue;
        }
        switch (field.Access.Kind) {
        case TFieldKind::Integer:
        case TFieldKind::RawByte:
            edit.Number = field.Access.Get(device);
            if (field.FromText) {
                // The row opens with decimal digits, so FromText has to accept those as well as
                // what the user may type.
                edit.Text = std::to_string(edit.Number);
                addTyped(caption, edit, field);
            } else if (field.Choices) {
                const std::vector<AnsiString>& choices = field.Choices(device);
                // A stored 7 with three choices shows entry 0. Apply finds the copy still at 0 and
                // the device's 7 still outside the list, and leaves the 7 in place.
                if (field.OutsideShowsFirst && OutsideChoices(edit.Number, choices))
                    edit.Number = 0;
                props.AddCombo(caption, edit.Number, choices, field.Width);
            } else
                props.AddSpin(caption, edit.Number, field.Min, field.Max, field.Width);
            break;
        case TFieldKind::Boolean:
            // With Choices a choice between its two texts (0 and 1) instead of a check box.
            edit.Checked = field.Access.Get(device) != 0;
            // Both copies are filled because the row edits just one of them: the choice changes
            // Number, the check box Checked. Apply picks by the same test of Choices.
            edit.Number = edit.Checked;
            if (field.Choices)
                props.AddCombo(caption, edit.Number, field.Choices(device), field.Width);
            else
                props.AddCheck(caption, edit.Checked);
            break;
        case TFieldKind::Text:
            edit.Text = field.Access.GetText(device);
            if (field.TextRow == TTextRow::Sync)
                props.AddSync(caption, edit.Text);
            else if (field.TextRow == TTextRow::Frame) {
                edit.Suffix = field.FrameSuffix.GetText(device);
                props.AddFrame(caption, edit.Text, edit.Suffix);
            } else
                addTyped(caption, edit, field);
            break;
        case TFieldKind::Format:
            edit.Format = field.Access.GetFormat(device);
            props.AddFormat(caption, edit.Format);
            break;
        }
        // The last row of the page is the one just added, so nothing may add another row between
        // the switch and this line.
        edit.Editor = props.Rows.back()->Editor;
        // The hook is connected after the row has been made, so creating the row with its first
        // value does not call it.
        if (field.Changed)
            ConnectChanged(device, field, props.Rows.back()->Editor);
    }
}

std::optional<AnsiString> TFieldRows::Refused() const
{
    // A text left as the page showed it is not checked, so an address the device already holds
    // does not block OK until the user edits it.
    for (const TEdit& edit : edited_)
        if (IsTyped(*edit.Field) && edit.Text != edit.Shown)
            if (std::optional<AnsiString> refused = TypedRefusal(*edit.Field, addressRefusal_, edit.Text))
                return refused;
    return std::nullopt;
}

void TFieldRows::Apply(TIOPort& device) const
{
    // Each copy is compared with what the device holds at that moment. If one setter changes the
    // value of a later row's field, that row's copy is set over it.
    for (const TEdit& edit : edited_) {
        const TDeviceField& field = *edit.Field;
        const TFieldAccess& access = field.Access;
        if (field.Place == TFieldPlace::Heading)
            continue;
        switch (access.Kind) {
        case TFieldKind::Integer:
        case TFieldKind::RawByte: {
            // A choice opened on a value outside its list and left as shown
            // keeps the value where the field keeps one outside its limits
            // (TOutside::Keep) or chooses among what is found now (a device
            // that is not plugged in stays chosen).
            if (field.Choices && !field.FromText && (field.Outside == TOutside::Keep || field.OutsideShowsFirst) &&
                edit.Number == (field.OutsideShowsFirst ? 0 : -1) &&
                OutsideChoices(access.Get(device), field.Choices(device)))
                break;
            // FromText can throw here, when the rows before this one have already been handed
            // over; a typed text must have passed Refused to keep the device from being half
            // changed.
            const Integer number = field.FromText ? field.FromText(edit.Text) : edit.Number;
            if (number != access.Get(device))
                access.Set(device, number);
            break;
        }
        case TFieldKind::Boolean: {
            const bool on = field.Choices ? edit.Number != 0 : edit.Checked;
            if (Integer(on) != access.Get(device))
                access.Set(device, on);
            break;
        }
        case TFieldKind::Text:
            if (edit.Text != access.GetText(device))
                access.SetText(device, edit.Text);
            // Prefix and suffix are compared separately, so changing one calls only its own
            // setter.
            if (field.TextRow == TTextRow::Frame && edit.Suffix != field.FrameSuffix.GetText(device))
                field.FrameSuffix.SetText(device, edit.Suffix);
            break;
        case TFieldKind::Format:
            if (!SameFormat(edit.Format, access.GetFormat(device)))
                access.SetFormat(device, edit.Format);
            break;
        }
    }
}

TPropEditor* TFieldRows::Editor(const TDeviceField& field) const
{
    // The result is also nullptr when the row existed but its page has since freed the editor,
    // because the entry holds it by QPointer.
    for (const TEdit& edit : edited_)
        if (SameField(*edit.Field, field))
            return edit.Editor;
    return nullptr;
}
