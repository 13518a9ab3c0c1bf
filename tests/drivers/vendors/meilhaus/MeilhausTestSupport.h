// What the Meilhaus driver tests share: the bench on the rows of the vendor
// library devices, the calls of one fake library, and the pin editor's
// configure button on a channel.
#pragma once

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/DaqFamilies.h"
#include "hardware/framework/DLG_PinPort.h"
#include "support/DriverBench.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TMeilhausCalls = std::vector<std::string>;

class MeilhausTest : public ::testing::Test {
protected:
    // As in the program: the end of any settings page clears the pin editor.
    void SetUp() override
    {
        TDriverBench::RegisterRows(DaqDeviceRows());
    }

    static TPin& PinOf(TDriverBench& bench, Integer port, Integer pin)
    {
        return *bench.Device().Ports[std::size_t(port)]->Pins[std::size_t(pin)];
    }
    // Inside open settings: the pin editor shows the channel, its configure
    // button is pressed, page fills the channel's page and OK closes it.
    // The page's rows; none when no page was shown.
    static std::vector<TSettingsRow> ConfigurePin(TDriverBench& bench, Integer port, Integer pin,
                                                  const std::function<void(TSettingsPage&)>& page)
    {
        std::vector<TSettingsRow> rows;
        TPinEdit& editor = *PinPortDlg().PinEdit;
        editor.ShowPort(port);
        editor.ShowPin(&PinOf(bench, port, pin));
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            TSettingsPage shown(dialog);
            if (page)
                page(shown);
            rows = shown.Rows();
            QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
        return rows;
    }
    // The component's output that shows the device's channel of that short
    // name (the component lists them bottom up).
    static Extended OutputOf(TDriverBench& bench, const AnsiString& shortName)
    {
        const Integer count = bench.Hardware().OutputCount;
        for (Integer i = 0; i < count; ++i)
            if (bench.Device().getOutputShortName(i) == shortName)
                return bench.Hardware().Outputs[std::size_t(count - 1 - i)].Value;
        ADD_FAILURE() << shortName << " is no output";
        return -1;
    }
    static std::vector<AnsiString> Shorts(const TIOPort& port)
    {
        std::vector<AnsiString> names;
        for (const auto& pin : port.Pins)
            names.push_back(pin->ShortName);
        return names;
    }
};
