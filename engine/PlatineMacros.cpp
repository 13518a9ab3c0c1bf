// The board's side of macros: the inner board, the macro pin components on
// it, and the macro's part of the object stream.
#include "engine/Platine.h"

#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "platform/Stream.h"

namespace {

// Marks of the macro record layouts.
constexpr Integer LayoutWithPage = -2;
constexpr Integer LayoutWithoutPage = -1;

} // namespace

TPlatine* TPlatine::CreateInnerBoard(TMakro* macro)
{
    if (TPlatine* inner = macro->InnerBoard())
        return inner;
    auto* inner = new TPlatine();
    inner->ownerMacro_ = macro;
    inner->ParentBoard = this;
    inner->BoardPalette = BoardPalette;
    inner->ClipboardStream = ClipboardStream;
    inner->Zoom = Zoom;
    macro->Board = inner;
    return inner;
}

void TPlatine::MacroPinEdited(TBTPin* pin)
{
    InvalidateObject(pin);
    if (ownerMacro_)
        ownerMacro_->SetPinName(pin->Number, pin->Label);
}

void TPlatine::WriteMacroRecord(TMakro* macro, TStream& stream, TWriter& writer)
{
    TPlatine* inner = macro->InnerBoard();
    IDesign* design = macro->SubDesign;
    // Without its inner board or its panel design the record would be cut
    // short and the file unreadable; refuse to write it.
    if (!inner || !design)
        throw EFilerError("Makro ohne Platine oder Frontplatte");
    if (macro->ParentDesign && macro->ParentDesign->IsSelected(design))
        macro->ParentDesign->DeselectElement(design);
    design->RenumberZOrder();
    writer.WriteInteger(LayoutWithPage);
    writer.WriteInteger(design->ZOrder());
    writer.WriteBoolean(design->GetBisteTransparent());
    writer.WriteInteger(design->Left());
    writer.WriteInteger(design->Top());
    writer.WriteInteger(design->Width());
    writer.WriteInteger(design->Height());
    writer.WriteInteger(design->FrontplattenNR());
    // A library is read without element data anywhere, inner boards included.
    const bool innerLibrary = inner->WritingLibrary;
    inner->WritingLibrary = WritingLibrary;
    try {
        inner->WriteObjects(stream, writer, false);
    } catch (...) {
        inner->WritingLibrary = innerLibrary;
        throw;
    }
    inner->WritingLibrary = innerLibrary;
    design->WriteToStream(stream, writer);
}

void TPlatine::ReadMacroRecord(TMakro* macro, TStream& stream, TReader& reader, Byte version)
{
    Integer zOrder = 0;
    bool transparent = false;
    Integer page = 0;
    const Integer mark = reader.ReadInteger();
    const bool marked = mark == LayoutWithPage || mark == LayoutWithoutPage;
    Integer left = mark;
    if (marked) {
        zOrder = reader.ReadInteger();
        transparent = reader.ReadBoolean();
        left = reader.ReadInteger();
    }
    const Integer top = reader.ReadInteger();
    const Integer width = reader.ReadInteger();
    const Integer height = reader.ReadInteger();
    if (mark == LayoutWithPage)
        page = reader.ReadInteger();

    if (!OnNeuesMakro)
        throw EReadError("Makro ohne Platine");
    OnNeuesMakro(macro, stream, this, reader, version);

    IDesign* design = macro->SubDesign;
    if (!design)
        return;
    if (marked) {
        design->SetZOrder(zOrder);
        // Sorted once when the whole read is done, not per macro.
        if (macro->ParentDesign &&
            std::find(designsToSort_.begin(), designsToSort_.end(), macro->ParentDesign) == designsToSort_.end())
            designsToSort_.push_back(macro->ParentDesign);
        design->SetBisteTransparent(transparent);
        if (dynamic_cast<TFileStream*>(&stream))
            design->SetFrontplattenNR(page);
    }
    design->SetBounds(left, top, width, height);
    design->RefreshTransparency(nullptr);
}
