// Every element class of the program through the frame-and-background
// dialog, as a person opens it on a selected element: after OK the element and
// its inner parts lie as reading its record lays them out, and the project
// saved then and read again in a program that held another project saves the
// same bytes.
#include "shell/ShellFixture.h"
#include "support/FramedProject.h"

#include "dialogs/DLG_Frame.h"
#include "dialogs/ModalForm.h"
#include "engine/Bauteil.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "shell/ComponentClasses.h"
#include "ui/controls/UCLSpinEdit.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the dialog is given, and the page the element then goes to.
struct TLookCase {
    const char* Name;
    Integer Border;
    Integer Outer;
    Integer Inner;
    Integer Bevel;
    Integer Page;
};
const TLookCase LookCases[] = {
    {"a border", 3, bvNone, bvNone, 1, 0},
    {"two bevels", 0, bvLowered, bvRaised, 2, 0},
    {"a frame on the page not shown", 2, bvRaised, bvLowered, 1, 1},
};

// The element's size and where its inner parts lie in it.
std::vector<QRect> Parts(const TFP_Element& element)
{
    std::vector<QRect> parts{QRect(QPoint(), element.size())};
    for (const QWidget* part : element.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        parts.push_back(part->geometry());
    return parts;
}

class ElementLookTest : public TShellFixture {
protected:
    // The element of the class placed as a person places it: with the
    // component that owns it, or from the panel's menu for a decoration.
    static TFP_Element* Place(TForm1& form, TFrontplatte& panel, const std::string& elementClass,
                              const std::string& owner)
    {
        if (owner.empty()) {
            auto* element = dynamic_cast<TFP_Element*>(panel.Root->AddElement(elementClass));
            if (element)
                element->SetBounds(10, 10, 120, 60);
            return element;
        }
        TIOBauteil* component = Paste(*form.MainBoard, owner);
        return component ? dynamic_cast<TFP_Element*>(component->PanelElement) : nullptr;
    }
    // The dialog on the selected element, answered with OK.
    static void EditLook(TDesign& root, TFP_Element& element, const TLookCase& look)
    {
        const auto at = std::find(root.Elements.begin(), root.Elements.end(), &element);
        ASSERT_NE(at, root.Elements.end());
        root.DeselectIndex(-1);
        root.SelectElement(static_cast<Integer>(at - root.Elements.begin()));
        TFormHook dialog({[&](TModalForm& form) {
            auto& d = dynamic_cast<TPanelDlg&>(form);
            d.se_Border->SetValue(look.Border);
            d.cb_Outer->setCurrentIndex(look.Outer);
            d.cb_Inner->setCurrentIndex(look.Inner);
            d.se_Bevel->SetValue(look.Bevel);
            d.OKBtn->click();
        }});
        root.PopupPanelLook();
        EXPECT_EQ(dialog.Shown().size(), 1u);
    }
};

TEST_F(ElementLookTest, EveryElementSavesWhatItReadsBackAfterTheLookDialog)
{
    TForm1& form = Create();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The other project, in a panel colour of its own.
    const QString other = Path("Rahmen.prj");
    WriteFramedProject(QStringToAnsi(other));
    const QString file = Path("Rahmen und Hintergrund.prj");
    // Questions to save the project that is replaced are answered No.
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDNO); });

    // Each element class with the component that owns one; none for a
    // decoration. Element classes are named in either letter case.
    std::map<std::string, std::string> owners;
    for (const TClassInfo* info : ComponentClassTable()) {
        std::unique_ptr<TBauteil> sample(CreateLibraryObject(info->Name));
        const auto* component = dynamic_cast<const TIOBauteil*>(sample.get());
        if (component && !component->PanelElementClass.empty())
            owners.emplace(AnsiUpperCase(component->PanelElementClass), info->Name);
    }
    for (const TClassInfo* info : RegisteredClasses()) {
        if (!info->Create || !info->InheritsFrom(TFP_Element::StaticClass()) ||
            info->InheritsFrom(TDesign::StaticClass()))
            continue;
        const std::string elementClass = info->Name;
        const auto owner = owners.find(AnsiUpperCase(elementClass));
        std::unique_ptr<TFP_Element> sample(dynamic_cast<TFP_Element*>(info->Create(*info)));
        if (owner == owners.end() && !TDesign::IsDecoration(sample.get())) {
            ADD_FAILURE() << elementClass << ": neither a decoration nor the element of a component";
            continue;
        }
        SCOPED_TRACE(elementClass);
        form.DateiNeuBtnClick();
        // Each project has a panel window of its own.
        auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
        // Each element as the dialog left it, still selected.
        std::vector<std::vector<QRect>> edited;
        for (const TLookCase& look : LookCases) {
            SCOPED_TRACE(look.Name);
            TFP_Element* element = Place(form, panel, elementClass, owner == owners.end() ? "" : owner->second);
            ASSERT_NE(element, nullptr);
            EditLook(*panel.Root, *element, look);
            ASSERT_EQ(element->BorderWidth, look.Border);
            edited.push_back(Parts(*element));
            if (look.Page != 0) {
                element->SetFrontplattenNR(look.Page);
                panel.CheckeFrontplattenNummern();
            }
        }
        ASSERT_NO_THROW(form.SaveProject(QStringToAnsi(file)));
        const QByteArray saved = FileBytes(file);
        ASSERT_FALSE(saved.isEmpty());
        ASSERT_TRUE(form.OpenProject(QStringToAnsi(other)));
        ASSERT_TRUE(form.OpenProject(QStringToAnsi(file)));
        const TDesign& read = *dynamic_cast<TFrontplatte&>(*form.Frontplatte).Root;
        ASSERT_EQ(read.Elements.size(), edited.size());
        for (std::size_t i = 0; i < edited.size(); ++i)
            EXPECT_EQ(Parts(*read.Elements[i]), edited[i]) << LookCases[i].Name << ": read again, it lies otherwise";
        EXPECT_TRUE(form.ProjectBytes() == saved) << "read again, the project saves other bytes";
    }
}

} // namespace
