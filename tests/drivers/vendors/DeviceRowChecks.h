// Checks every serial device family's rows share: the record read back
// equal (and cut short, the stream error and nothing else), the older
// component names, and the settings page (pictures of the page and the
// symbol under ZK_LOOK_DIR).
#pragma once

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "engine/Platine.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/SerialInterface.h"
#include "platform/Canvas.h"
#include "platform/ClassRegistry.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>


// Each row's device on COM 12 writes a record that a fresh device reads
// back to the same bytes and the same COM number.
inline void CheckRecordsReadBack(const std::vector<const TDeviceRow*>& rows)
{
    const auto make = [](const char* name) {
        return std::unique_ptr<TSerialInterface>(dynamic_cast<TSerialInterface*>(CreateObjectByName(name)));
    };
    for (const TDeviceRow* row : rows) {
        SCOPED_TRACE(row->Class.Name);
        auto device = make(row->Class.Name);
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->ClassName(), row->Class.Name);
        device->SetComPort(12);
        const std::vector<Byte> bytes = DeviceRecord(*device);
        auto copy = make(row->Class.Name);
        TMemoryStream stream(bytes);
        {
            TReader reader(stream);
            copy->readFromStream(stream, reader);
        }
        EXPECT_EQ(copy->ComNumber, 12);
        EXPECT_EQ(DeviceRecord(*copy), bytes);
        for (std::size_t cut : {std::size_t(0), bytes.size() / 2, bytes.size() - 1}) {
            auto cutCopy = make(row->Class.Name);
            TMemoryStream shortStream(std::vector<Byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
            TReader reader(shortStream);
            EXPECT_THROW(cutCopy->readFromStream(shortStream, reader), EReadError) << cut;
        }
    }
}

// An older file's component name (first) opens the holder with its device
// class (second).
inline void CheckOlderNames(std::initializer_list<std::pair<const char*, const char*>> names)
{
    for (const auto& [legacy, device] : names) {
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateByLegacyName(legacy));
        ASSERT_NE(hardware, nullptr) << legacy;
        ASSERT_NE(hardware->Device(), nullptr) << legacy;
        EXPECT_STREQ(hardware->Device()->ClassName(), device);
    }
}

// The settings page of a device (its row captions) and, with ZK_LOOK_DIR,
// pictures of the page and of the symbol.
inline std::vector<AnsiString> SettingsCaptions(TIOInterface* device, const char* name)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(device));
    std::vector<AnsiString> captions;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        for (const auto& r : dlg.Props->Rows)
            captions.push_back(r->Caption);
        LookAtSettings(dlg, name);
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    }});
    hardware->EditProperties();
    LookAtSymbol(*hardware, name);
    return captions;
}
