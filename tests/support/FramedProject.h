// A project of elements whose background follows the panel while the frame
// has a colour of its own, as the look dialog leaves them: a label on the
// page shown, one on a second page and one in a macro's panel beside a
// transparent shape (the macro's panel paints its elements to take the
// shape's background). Written in the panel colour FramedFileColour after its
// first paint. The panel's, the decorations' and the macro's classes must be
// registered.
#pragma once

#include "support/ProjectRig.h"

#include "engine/Bauteil.h"
#include "engine/Makro.h"
#include "engine/Platine.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/PanelGlobals.h"

#include <vector>

inline constexpr TColor FramedFileColour = 0xC08040;
inline constexpr TColor FramedOwnFrame = 0x0000FF;

inline void WriteFramedProject(const AnsiString& fileName)
{
    TProjectRig project;
    PanelDefaultColor = FramedFileColour;
    TDesign& root = project.Root();
    root.FollowPanelColours();
    const auto add = [](TDesign& design, const char* className, Integer left, Integer top, Integer width,
                        Integer height) {
        TFP_Element* element = dynamic_cast<TFP_Element*>(design.AddElement(className));
        element->SetBounds(left, top, width, height);
        return element;
    };
    const auto framed = [&](TDesign& design, Integer left, Integer page) {
        TFP_Element* label = add(design, "TBeschriftung", left, 30, 120, 20);
        label->SetFrontplattenNR(page);
        label->BackgroundFollowsPanel = true;
        label->SetHintergrundFarbe(FramedFileColour);
        label->ColorFollowsPanel = false;
        label->BorderWidth = 1;
        // After the background, which takes the frame colour along.
        label->SetColor(FramedOwnFrame);
    };
    framed(root, 20, 0);
    framed(root, 200, 1);
    auto* macro = CreateBauteil<TMakro>();
    macro->SetInputCount(0);
    macro->SetOutputCount(0);
    project.links.Attach(*project.board->CreateInnerBoard(macro));
    auto* nested = dynamic_cast<TDesign*>(root.AddElement("TDesign"));
    nested->OwnerDesign = &root;
    macro->SubDesign = nested;
    macro->ParentDesign = &root;
    project.board->InsertObject(macro);
    framed(*nested, 6, 0);
    add(*nested, "TFlaeche", 10, 10, 30, 30)->SetBisteTransparent(true);
    nested->SetBounds(150, 150, 160, 70);
    root.RenumberZOrder();
    project.panel.CheckeFrontplattenNummern();
    project.panel.grab();
    project.Save(fileName);
}

// The labels of the project, in its macro's panel too.
inline std::vector<TBeschriftung*> FramedLabels(TDesign& design)
{
    std::vector<TBeschriftung*> labels;
    for (TFP_Element* element : design.Elements) {
        if (auto* nested = dynamic_cast<TDesign*>(element)) {
            const std::vector<TBeschriftung*> inner = FramedLabels(*nested);
            labels.insert(labels.end(), inner.begin(), inner.end());
        } else if (auto* label = dynamic_cast<TBeschriftung*>(element)) {
            labels.push_back(label);
        }
    }
    return labels;
}
