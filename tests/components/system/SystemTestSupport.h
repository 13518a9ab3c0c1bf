// The fixture of the system component tests: a program folder of its own
// with its "Data" folder, the system classes registered, a fake clock (the
// counter at 1000 s, the wall clock at 2024-03-05 14:07:09), a fixed German
// locale for the texts of numbers, times and dates, and inputs fed from
// free-standing output pins.
#pragma once

#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_Files.h"
#include "components/system/BT_FrontplatteAktivieren.h"
#include "components/system/BT_Hotkey.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_SendMessage.h"
#include "components/system/BT_Sound.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline void RegisterSystemClasses()
{
    for (const auto rows : {&FrontplatteAktivierenRows, &HotkeyRows, &MesswertrekorderRows, &SamplerRows, &FileRows,
                            &SoundRows, &SendMessageRows, &AudioTriggerRows, &ExeRows, &DllRows, &EmailRows})
        RegisterRows(rows());
}

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Data"));
        SetProgramFolder(Program());
        ResetGlobals();
        RegisterSystemClasses();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        SetProgramFolder("");
        ResetGlobals();
    }

    static constexpr Int64 Ms = 1'000'000;

    AnsiString Program() const { return folder_.path().toStdString() + "/"; }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& name) const { return QFile::exists(Path(name)); }

    template <class T>
    std::unique_ptr<T> Make(const char* className)
    {
        return std::unique_ptr<T>(dynamic_cast<T*>(CreateComponent(className)));
    }

    // Waits, with a bound, until no file is being written beside another in
    // the folder: a recorder's switch to UTF-8 there has taken the name or
    // given up. Events run meanwhile (the boxes told after a step).
    static bool NothingWrittenBeside(const QString& folder)
    {
        const QDir dir(folder);
        return QTest::qWaitFor([&] { return dir.entryList({"*.~*"}, QDir::Files | QDir::Hidden).isEmpty(); }, 60000);
    }
    // Input i reads pins[i]; only the inputs given are connected.
    void Feed(TIOBauteil& component, const std::map<Integer, Extended>& values)
    {
        for (const auto& [i, v] : values) {
            pins_[static_cast<std::size_t>(i)].SetValue(v);
            component.Inputs[static_cast<std::size_t>(i)].Source = &pins_[static_cast<std::size_t>(i)];
        }
    }
    void FeedText(TIOBauteil& component, Integer i, const AnsiString& text)
    {
        pins_[static_cast<std::size_t>(i)].Name = "$T";
        pins_[static_cast<std::size_t>(i)].SetText(text);
        component.Inputs[static_cast<std::size_t>(i)].Source = &pins_[static_cast<std::size_t>(i)];
    }
    // Advances the counter, then one step with these inputs.
    void Step(TIOBauteil& component, const std::map<Integer, Extended>& values = {}, Int64 ticks = Ms)
    {
        clock.Advance(ticks);
        Feed(component, values);
        component.Calculate();
    }
    static bool High(const TIOBauteil& component, Integer o) { return component.Outputs[o].Value >= 2.5L; }
    static Extended Out(const TIOBauteil& component, Integer o) { return component.Outputs[o].Value; }
    // One clock period of the byte reader: high, then low.
    void Clock(TIOBauteil& reader, bool reset = true)
    {
        Step(reader, {{0, 5.0L}, {1, reset ? 5.0L : 0.0L}});
        Step(reader, {{0, 0.0L}, {1, reset ? 5.0L : 0.0L}});
    }
    static Integer ByteShown(const TBTFileRead& reader)
    {
        Integer byte = 0;
        for (Integer i = 0; i < 8; ++i)
            byte |= High(reader, TBTFileRead::BitOutput(i)) << i;
        return byte;
    }

    // The component's record, and the component read back from it.
    static std::vector<Byte> Record(TIOBauteil& component)
    {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            component.WriteData(stream, writer);
        }
        return stream.Bytes();
    }
    template <class T>
    std::unique_ptr<T> ReadBack(const std::vector<Byte>& bytes, const char* className, Byte version = 46)
    {
        auto copy = Make<T>(className);
        TMemoryStream stream(bytes);
        TReader reader(stream);
        copy->ReadData(stream, reader, version);
        return copy;
    }

    // Opens the component's sheet; the script fills rows, then OK or Cancel.
    Integer Edit(TIOBauteil& component, bool ok, const std::function<void(TDefault_Dlg&)>& script = {})
    {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            Caption = dlg.Caption();
            HelpContext = dlg.HelpContext();
            RowCaptions.clear();
            for (const auto& row : dlg.Props->Rows)
                RowCaptions.push_back(row->Editor->NameLabel->text());
            if (script)
                script(dlg);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        return component.EditProperties();
    }

    AnsiString Caption;
    Integer HelpContext = 0;
    QStringList RowCaptions;
    TFakeClock clock{1'000'000 * Ms,
                     QDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))};
    TScopedClock installed{clock};

private:
    QTemporaryDir folder_;
    std::array<TBauteilPin, 24> pins_;
};
