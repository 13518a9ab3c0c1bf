// Every class's sheet as the program's registration gives them, for the
// sweeps over every sheet: each component class placed in the main window as
// the palette places it, its element's sheet, and the panel's own elements.
#pragma once

#include "dialogs/ModalForm.h"
#include "engine/Bauteil.h"
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Platine.h"
#include "engine/Segment.h"
#include "hardware/framework/IO_Interface.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/Frontplatte.h"
#include "platform/ClassRegistry.h"
#include "platform/FileHeader.h"
#include "platform/Stream.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"
#include "shell/MainForm.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The device a placed hardware component holds; none for another object.
inline TIOInterface* DeviceOf(TBauteil* object)
{
    auto* hardware = dynamic_cast<IHardwareComponent*>(object);
    return hardware ? dynamic_cast<TIOInterface*>(hardware->Driver()) : nullptr;
}

// A shown button of the form by its object name, else by one of its captions.
inline QAbstractButton* FormButton(TModalForm& form, const char* objectName, const std::vector<QString>& captions)
{
    if (auto* named = form.findChild<QAbstractButton*>(objectName); named && named->isVisible())
        return named;
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        if (button->isVisible() && std::find(captions.begin(), captions.end(), caption) != captions.end())
            return button;
    }
    return nullptr;
}

// Every class's sheet in the main window: each component class placed as
// the palette places it, with its own sheet and, the first time its
// element's class comes, the element's; a macro's name row on an object
// of its own; then the panel's own elements. With removeEach each
// component is deleted again after its sheets, so the board stays small.
using TOpenSheet = std::function<void(const std::string& name, TBauteil* object, TFP_Element* element)>;
inline void ForEverySheet(TForm1& form, const TOpenSheet& check, bool removeEach = false)
{
    std::set<std::string> elements;
    const TBauteil* previous = nullptr;
    for (const TClassInfo* info : ComponentClassTable()) {
        const AnsiString className = info->Name;
        std::unique_ptr<TBauteil> source(CreateLibraryObject(className));
        if (className == "TMakro") {   // a macro comes from its file, with its board: only its name row
            check(className, source.get(), nullptr);
            continue;
        }
        TMemoryStream stream;
        WritePlacingStream(*source, stream);
        form.MainBoard->PasteFromStream(stream, FileVersion);
        form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        // The object placed just now, a text label as well as a
        // component: the last of the list that is not a wire.
        TBauteil* placed = nullptr;
        for (auto it = form.MainBoard->Objects.rbegin(); !placed && it != form.MainBoard->Objects.rend(); ++it)
            if (!AsWire(*it))
                placed = *it;
        ASSERT_NE(placed, nullptr) << className;
        if (!removeEach) {
            ASSERT_NE(placed, previous) << className;
            previous = placed;
        }
        if (placed->HasPropertyDialog)
            check(className, placed, nullptr);
        const auto* component = dynamic_cast<TIOBauteil*>(placed);
        if (auto* element = component ? dynamic_cast<TFP_Element*>(component->PanelElement) : nullptr;
            element && elements.insert(element->ClassName()).second)
            check(element->ClassName(), nullptr, element);
        if (removeEach) {
            form.MainBoard->Objects.SelectAll(true);
            form.MainBoard->DeleteSelected();
        }
    }
    // The panel's own elements; another suite of this executable
    // registers an element class of its own.
    for (const TClassInfo* info : RegisteredClasses())
        if (info->Create && info->InheritsFrom(TFP_Element::StaticClass()) &&
            !info->InheritsFrom(TDesign::StaticClass()) && !elements.count(info->Name) &&
            std::string_view(info->Name) != "TStateElement") {
            auto* element =
                dynamic_cast<TFP_Element*>(static_cast<TFrontplatte&>(*form.Frontplatte).Root->AddElement(info->Name));
            ASSERT_NE(element, nullptr) << info->Name;
            check(info->Name, nullptr, element);
        }
}
