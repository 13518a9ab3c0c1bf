// The fixture of the operating elements' tests (knob, slider, numeric
// input): an element operated in a shown window as at run time, so real
// mouse and key events reach it; its record written and read; the settings
// sheet's rows found by caption; and a front-panel window in run mode whose
// key handling fires the elements' hotkeys.
#pragma once

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/elements/ElementClasses.h"
#include "panel/framework/Design.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/PanelClasses.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "support/StreamBytes.h"
#include "panel/framework/ElementRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class OperatingElementTest : public ::testing::Test, protected TElementRecords {
protected:
    void SetUp() override
    {
        ResetGlobals();
        Host.resize(400, 300);
    }
    void TearDown() override
    {
        Panel.reset();
        SetProgramFolder("");
        ResetGlobals();
    }

    // The element in the shown host window, operated (not edited).
    template <class T>
    T& Operated(T& element)
    {
        element.setParent(&Host);
        element.move(20, 20);
        element.userEdit = false;
        element.SetMouseTransparent(false);
        element.show();
        if (!Host.isVisible()) {
            Host.show();
            Host.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&Host));
        }
        element.setFocus();
        return element;
    }


    // The settings sheet shown by open(): each row's editor is handed to
    // fill with its caption; then OK or Cancel. The result is open()'s.
    using TRowFill = std::function<void(const AnsiString& caption, TPropEditor* editor)>;
    static Integer Sheet(const std::function<Integer()>& open, const TRowFill& fill, bool ok,
                         std::vector<AnsiString>* captions = nullptr, Integer* helpContext = nullptr)
    {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            if (helpContext)
                *helpContext = dlg.HelpContext();
            for (const auto& row : dlg.Props->Rows) {
                if (captions)
                    captions->push_back(row->Caption);
                fill(row->Caption, row->Editor);
            }
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        return open();
    }

    // A front-panel window in run mode holding an element of the class,
    // with the focus; its key handling fires the hotkeys.
    template <class T>
    T* OnRunningPanel(const char* className)
    {
        if (!Panel) {
            EXPECT_TRUE(folder_.isValid());
            SetProgramFolder(folder_.path().toStdString() + "/");
            RegisterPanelClasses();
            RegisterElementClasses();
            Panel = std::make_unique<TFrontplatte>();
            Panel->ResetToNewProject();
            Panel->resize(500, 400);
            Panel->show();
            Panel->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        }
        auto* element = dynamic_cast<T*>(Panel->Root->AddElement(className));
        EXPECT_NE(element, nullptr);
        Panel->SetRunMode(true);
        element->setFocus();
        return element;
    }
    // A hotkey of the element on key H with the action, pressed and released
    // as the keyboard sends it to the focused widget.
    static void PressHotkey(TFP_Element& element, Integer action)
    {
        THotkey& hotkey = *element.Hotkeys.back();
        hotkey.Key = 'H';
        hotkey.Shift = 0;
        hotkey.ActionIndex = action;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &element, Qt::Key_H);
    }

    QWidget Host;
    std::unique_ptr<TFrontplatte> Panel;

private:
    QTemporaryDir folder_;
};
