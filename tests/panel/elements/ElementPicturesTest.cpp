// The picture a transparent element keeps of what lies beneath it, over an
// element of every class: what the container itself shows there.
#include "engine/Globals.h"
#include "panel/elements/ElementClasses.h"
#include "panel/framework/Design.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/ClassRegistry.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

bool IsElementClass(const TClassInfo& info)
{
    if (!info.Create)
        return false;
    std::unique_ptr<TPersistent> object(info.Create(info));
    return dynamic_cast<TFP_Element*>(object.get()) && !dynamic_cast<TDesign*>(object.get());
}

// Each element lies at an offset under the transparent one, which reaches
// beyond it to the right and below; the picture is compared with the
// container drawn by the window system with the transparent one hidden.
TEST(ElementPictures, EachClassBeneathATransparentElementIsPicturedAsTheContainerShowsIt)
{
    ResetGlobals();
    ResetPanelGlobals();
    RegisterPanelClasses();
    RegisterElementClasses();
    int checked = 0;
    for (const TClassInfo* info : RegisteredClasses()) {
        if (!IsElementClass(*info))
            continue;
        SCOPED_TRACE(info->Name);
        QWidget window;
        window.resize(300, 200);
        auto* root = new TDesign;
        root->setParent(&window);
        root->setGeometry(0, 0, 300, 200);
        TFP_Element* element = root->AddElement(info->Name);
        element->move(20, 20);
        TFP_Element* glass = root->AddElement("TPLED");
        glass->SetBounds(element->x() + 7, element->y() + 5, element->width(), element->height());
        glass->SetBisteTransparent(true);
        window.show();
        QApplication::processEvents();
        root->RefreshTransparency(nullptr);
        glass->hide();
        const QImage expected = root->grab(glass->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(glass->Snapshot.toImage().convertToFormat(QImage::Format_RGB32), expected);
        ++checked;
    }
    EXPECT_GT(checked, 30);
    ResetGlobals();
}

} // namespace
