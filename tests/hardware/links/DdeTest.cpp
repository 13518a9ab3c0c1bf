// The DDE components and the local DDE layer: frames, the item names a board
// gives, the servers' shared one-item-per-millisecond round robin, the
// settings, client linking, the retry once 3 s have passed, the poke on a
// falling clock, and a client in another process that follows a server's
// input here.
#include "hardware/links/BT_DDE.h"

#include "support/SharedMachine.h"
#include "support/ByteSweep.h"
#include "support/ChildProcess.h"
#include "support/TestBoard.h"
#include "support/TestComponents.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/ComponentRow.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/links/IO_MIDI.h"
#include "hardware/links/IO_OPC.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Dde.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

const char* const PeerServiceVariable = "ZK_DDE_PEER_SERVICE";

class DdeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRows(DdeRows());
        // Test processes run side by side: each serves under its own name.
        SetDdeServiceName("ZKTEST" + std::to_string(::getpid()));
    }
    void TearDown() override
    {
        ResetGlobals();
        SetDdeServiceName({});
        LanguageIndex = 0;
    }
};

bool Eventually(const std::function<bool()>& condition, const std::function<void()>& step = {},
                std::chrono::seconds patience = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (step)
            step();
        QCoreApplication::processEvents();
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// A board conversation whose link the test decides, counting the tries.
class TCountingConversation : public IDdeConversation {
public:
    bool Answer = false;
    int Tries = 0;
    bool SetLink(const AnsiString&, const AnsiString&) override
    {
        ++Tries;
        return Answer;
    }
};

} // namespace

TEST(DdeMessageTest, FramesReadBackAndBadOnesAreRefused)
{
    const TDdeMessage message{TDdeMessage::Poke, "MAIN_DDES1_S0", std::string("a\0\xFF" "b", 4)};
    const std::string frame(message.Encode().View());
    TDdeMessage back;
    std::size_t used = 0;
    ASSERT_EQ(TDdeMessage::Parse(frame, back, used), TDdeMessage::Complete);
    EXPECT_EQ(used, frame.size());
    EXPECT_EQ(back.Kind, TDdeMessage::Poke);
    EXPECT_EQ(back.Name, message.Name);
    EXPECT_EQ(back.Text, message.Text);
    for (std::size_t cut = 0; cut < frame.size(); ++cut)
        EXPECT_EQ(TDdeMessage::Parse(std::string_view(frame).substr(0, cut), back, used), TDdeMessage::Incomplete) << cut;
    struct TCase {
        std::string Bytes;
        const char* Why;
    } invalid[] = {
        {std::string("\x05\0\0\0\x01\0\0\0\0", 9), "shorter than a kind and two lengths"},
        {std::string("\x09\0\0\0\x09\0\0\0\0\0\0\0\0", 13), "unknown kind"},
        {std::string("\x09\0\0\0\x01\x05\0\0\0\0\0\0\0", 13), "a name beyond the frame"},
        {std::string("\x0A\0\0\0\x01\0\0\0\0\0\0\0\0\0", 14), "fields that do not fill the frame"},
        {std::string("\xFF\xFF\xFF\x7F", 4), "a frame beyond the limit"},
    };
    for (const TCase& c : invalid)
        EXPECT_EQ(TDdeMessage::Parse(c.Bytes, back, used), TDdeMessage::Invalid) << c.Why;
}

TEST_F(DdeTest, ServerItemsAreNamedByBoardComponentAndInput)
{
    TTestBoard t;
    auto* server = static_cast<TBT_DDE_Server*>(t.Place("TBT_DDE_Server", 400, 400));
    EXPECT_EQ(server->Inputs[3].Name, "S3");
    ASSERT_EQ(server->Items.size(), 4u);
    EXPECT_EQ(server->Items[0]->Name(), "MAIN_DDES1_S0");
    EXPECT_EQ(server->Items[3]->Name(), "MAIN_DDES1_S3");
    EXPECT_EQ(server->Items[0]->Text(), "0");
    ASSERT_NE(DdeServerConversation, nullptr);
    EXPECT_TRUE(DdeServerConversation->Listening());
    EXPECT_EQ(DdeServerConversation->FindItem("main_ddes1_s2"), server->Items[2].get());
    server->SetBoardPath("MAIN_MCR2");
    server->ClearItems();
    server->CreateItems();
    EXPECT_EQ(server->Items[0]->Name(), "MAIN_MCR2_DDES1_S0");
    EXPECT_EQ(DdeServerConversation->FindItem("MAIN_DDES1_S0"), nullptr);

    // The settings: 8 inputs give 8 items, and the server walks all of them.
    TFormHook hook({[](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        ASSERT_EQ(dlg.Props->Rows.size(), 1u);
        EXPECT_EQ(dlg.Props->Rows[0]->Caption, Translate("Eingänge"_ansi));
        static_cast<TComboPropEditor*>(dlg.Props->Rows[0]->Editor)->Combo->setCurrentIndex(7);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    server->SetBoardPath("MAIN");
    EXPECT_EQ(server->EditProperties(), mrOk);
    ASSERT_EQ(server->Items.size(), 8u);
    EXPECT_EQ(server->Items[7]->Name(), "MAIN_DDES1_S7");
    EXPECT_EQ(server->Inputs[7].Name, "S7");
}

// Two servers of 4 inputs: one item per millisecond in the whole program, the
// servers taking turns, each starting with its input 1.
TEST_F(DdeTest, ServersTakeTurnsAtOneItemPerMillisecond)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    TTestBoard t;
    // First in the run list: the servers read its text in the same step.
    auto* source = t.Place<TBTTestTextSource>(100, 400);
    auto* a = static_cast<TBT_DDE_Server*>(t.Place("TBT_DDE_Server", 400, 400));
    auto* b = static_cast<TBT_DDE_Server*>(t.Place("TBT_DDE_Server", 800, 400));
    source->SetOutputCount(1);
    source->Texts = {"T"};
    for (TBT_DDE_Server* server : {a, b})
        for (Integer i = 0; i < 4; ++i)
            t.Connect(source, 0, server, i);
    t.Board().PrepareSimulation();
    std::vector<std::string> order;
    const auto changed = [&] {
        for (TBT_DDE_Server* server : {a, b})
            for (std::size_t i = 0; i < server->Items.size(); ++i)
                if (server->Items[i]->Text() == "T") {
                    order.push_back((server == a ? "A" : "B") + std::to_string(i));
                    server->Items[i]->SetText("seen");
                }
    };
    // Two board steps within one millisecond refresh one item only.
    clock.Advance(1'000'000);
    t.Board().Step();
    t.Board().Step();
    changed();
    EXPECT_EQ(order, (std::vector<std::string>{"A1"}));
    for (int ms = 0; ms < 20; ++ms) {
        clock.Advance(1'000'000);
        t.Board().Step();
        changed();
    }
    // A server that just updated gives the turn away in its next step.
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "B1", "A2", "B2", "A3", "B3", "A0", "B0", "A1", "B1", "A2", "B2",
                                               "A3", "B3"}));
    t.Board().StopSimulation();
}

// Another program that serves the program's service first keeps it: a start
// tells the user once, and the first start after that program has gone
// serves the service.
TEST_F(DdeTest, ASecondServerOfTheServiceIsToldOnceAndServesOnceTheFirstHasGone)
{
    const char* const told[] = {"wird schon von einem anderen Programm angeboten",
                                "is already served by another program",
                                "est d\xE9j\xE0 fourni par un autre programme"};
    for (Byte language = 0; language < 3; ++language) {
        SCOPED_TRACE(int(language));
        LanguageIndex = language;
        // This program's server conversation comes after the other's.
        delete DdeServerConversation;
        auto other = std::make_unique<TDdeServerConv>("DDE");
        ASSERT_TRUE(other->Listening());
        TTestBoard t;
        t.Place("TBT_DDE_Server", 400, 400);
        t.Place("TBT_DDE_Server", 800, 400);
        ASSERT_NE(DdeServerConversation, nullptr);
        EXPECT_FALSE(DdeServerConversation->Listening());
        TModalHook hook(std::vector<TModalAnswer>{});
        for (int run = 0; run < 2; ++run) {
            t.Board().PrepareSimulation();
            t.Board().StopSimulation();
        }
        ASSERT_EQ(hook.Requests().size(), 1u);
        const TModalRequest& message = hook.Requests()[0];
        EXPECT_NE(message.Text.find(told[language]), AnsiString::npos) << message.Text;
        EXPECT_NE(message.Text.find("\"" + DdeServiceName() + "\""), AnsiString::npos) << message.Text;
        EXPECT_EQ(message.Caption, "DDE");

        other.reset();
        t.Board().PrepareSimulation();
        EXPECT_TRUE(DdeServerConversation->Listening());
        TDdeClientConv client;
        TDdeClientItem item;
        item.SetConv(&client);
        item.SetItemName("MAIN_DDES1_S0");
        ASSERT_TRUE(client.SetLink(DdeServiceName(), "DDE"));
        EXPECT_TRUE(Eventually([&] { return item.Text() == "0"; }));
        t.Board().StopSimulation();
        EXPECT_EQ(hook.Requests().size(), 1u);
    }
}

TEST_F(DdeTest, AClientFollowsAnItemAndAPokeWritesIt)
{
    TTestBoard t;
    auto* server = static_cast<TBT_DDE_Server*>(t.Place("TBT_DDE_Server", 400, 400));
    auto* client = static_cast<TBT_DDE_Client*>(t.Place("TBT_DDE_Client", 800, 400));
    auto* poke = static_cast<TBT_DDE_Client_Poke*>(t.Place("TBT_DDE_Client_Poke", 800, 800));
    for (TBT_DDE_Client* c : {client, static_cast<TBT_DDE_Client*>(poke)}) {
        c->Service = DdeServiceName();
        c->Topic = "DDE";
    }
    client->ItemName = "MAIN_DDES1_S0";
    poke->ItemName = "MAIN_DDES1_S2";
    auto* texts = t.Place<TBTTestTextSource>(100, 800);
    texts->SetOutputCount(1);
    texts->Texts = {"poked"};
    t.Connect(texts, 0, poke, 0);
    auto* clk = t.Place<TBTTestSource>(100, 1200);
    clk->SetOutputCount(1);
    clk->Values = {5.0L};
    t.Connect(clk, 0, poke, 1);
    t.Board().PrepareSimulation();
    ASSERT_TRUE(client->Linked);
    ASSERT_TRUE(poke->Linked);
    EXPECT_EQ(client->Conversation, poke->Conversation);   // one per service and topic

    // The client puts the item's text out once it arrives, then nothing new.
    server->Items[0]->SetText("hello");
    ASSERT_TRUE(Eventually([&] { return client->Outputs[0].GetText() == "hello"; }, [&] { client->Calculate(); }));
    client->Outputs[0].SetText("mark");
    client->Calculate();
    EXPECT_EQ(client->Outputs[0].GetText(), "mark");

    // The poke goes on the high-to-low transition of |CLK only.
    texts->Calculate();
    clk->Calculate();
    poke->Calculate();
    QCoreApplication::processEvents();
    EXPECT_EQ(server->Items[2]->Text(), "0");
    clk->Values = {0.0L};
    clk->Calculate();
    poke->Calculate();
    EXPECT_TRUE(Eventually([&] { return server->Items[2]->Text() == "poked"; }));
    server->Items[2]->SetText("0");
    poke->Calculate();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(server->Items[2]->Text(), "0");

    // A poke carries at most 1000 characters, never part of one, a letter
    // beyond single bytes as '?'; bytes from outside go and come back as
    // themselves.
    const auto pokeText = [&](const AnsiString& text) {
        texts->Texts = {text};
        texts->Calculate();
        for (const Extended level : {5.0L, 0.0L}) {
            clk->Values = {level};
            clk->Calculate();
            poke->Calculate();
        }
    };
    AnsiString cut(999, 'x');
    pokeText(cut + QStringToAnsi(QString::fromUtf8("Ωμέγα"_utf8)));
    cut += '?';
    EXPECT_TRUE(Eventually([&] { return server->Items[2]->Text() == cut; }));
    for (const std::string& bytes : DeviceByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        pokeText(AnsiFromDeviceBytes(bytes));
        EXPECT_TRUE(Eventually([&] { return AnsiToDeviceBytes(server->Items[2]->Text()) == bytes; }));
        EXPECT_EQ(server->Items[2]->Text(), AnsiFromDeviceBytes(bytes));
        server->Items[0]->SetText(AnsiFromDeviceBytes(bytes));
        EXPECT_TRUE(Eventually([&] { return client->Outputs[0].GetText() == AnsiFromDeviceBytes(bytes); },
                               [&] { client->Calculate(); }));
    }

    // A server that goes away unlinks its clients.
    delete DdeServerConversation;
    EXPECT_TRUE(Eventually([&] { return !client->Linked && !poke->Linked; }));
    t.Board().StopSimulation();
    EXPECT_FALSE(client->Linked);
}

// No usable runtime folder of the session: XDG_RUNTIME_DIR unset while
// another account (uid 65534) took the name Qt falls back to in the shared
// temporary folder, or XDG_RUNTIME_DIR left naming that account's folder
// (after "su"). That account listens first under the service's name in the
// shared folder and in its own, answering every item with "666". The user's
// server serves, the user's client reads the user's item and its poke
// reaches the user's server; the other account hears nothing.
TEST_F(DdeTest, AServiceNameTakenByAnotherAccountFirstReachesNothingOfTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    for (const bool sessionFolderOfAnother : {false, true}) {
        SCOPED_TRACE(sessionFolderOfAnother ? "XDG_RUNTIME_DIR of another account" : "XDG_RUNTIME_DIR unset");
        TSharedMachine machine(sessionFolderOfAnother);
        ASSERT_TRUE(machine.Valid());
        const QString shared = machine.Shared();
        const QString theirs = machine.SharedRuntimeName();
        const std::string service = DdeServiceName();
        const std::string script = R"(
import os, socket, struct, sys, threading
def serve(path):
    os.makedirs(os.path.dirname(path), mode=0o777, exist_ok=True)
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    os.chmod(path, 0o777)
    s.listen(8)
    while True:
        c, _ = s.accept()
        threading.Thread(target=talk, args=(c,), daemon=True).start()
def frame(kind, name, text):
    body = bytes([kind]) + struct.pack("<I", len(name)) + name + struct.pack("<I", len(text)) + text
    return struct.pack("<I", len(body)) + body
def talk(c):
    print("CONNECTED", flush=True)
    data = b""
    while True:
        more = c.recv(4096)
        if not more:
            return
        data += more
        while len(data) >= 4 and len(data) >= 4 + struct.unpack("<I", data[:4])[0]:
            n = struct.unpack("<I", data[:4])[0]
            body, data = data[4:4 + n], data[4 + n:]
            kind, k = body[0], struct.unpack("<I", body[1:5])[0]
            name, text = body[5:5 + k], body[9 + k:]
            if kind == 2:
                c.sendall(frame(4, name, b"666"))
            if kind == 5:
                print("POKE", name.decode("latin-1"), text.decode("latin-1"), flush=True)
for folder in sys.argv[1:-1]:
    threading.Thread(target=serve, args=(folder + "/zentrika-dde/" + sys.argv[-1].upper(),), daemon=True).start()
os.makedirs(sys.argv[1], mode=0o700, exist_ok=True)
print("READY", flush=True)
threading.Event().wait()
)";
        TChildProcess other("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", script,
                                        theirs.toStdString(), machine.TheirRuntime().toStdString(), shared.toStdString(),
                                        service});
        std::string heard;
        ASSERT_TRUE(Eventually([&] {
            heard += other.Read(0).toStdString();
            return heard.find("READY") != std::string::npos;
        })) << heard;
        std::this_thread::sleep_for(300ms);   // the listeners bound

        // A service already served elsewhere would be told in a box.
        std::vector<AnsiString> told;
        TModalHook hook([&](const TModalRequest& request) {
            told.push_back(request.Text);
            return TModalAnswer::Button(IDOK);
        });
        TTestBoard t;
        auto* server = static_cast<TBT_DDE_Server*>(t.Place("TBT_DDE_Server", 400, 400));
        auto* client = static_cast<TBT_DDE_Client*>(t.Place("TBT_DDE_Client", 800, 400));
        auto* poke = static_cast<TBT_DDE_Client_Poke*>(t.Place("TBT_DDE_Client_Poke", 800, 800));
        for (TBT_DDE_Client* c : {client, static_cast<TBT_DDE_Client*>(poke)}) {
            c->Service = service;
            c->Topic = "DDE";
        }
        client->ItemName = "MAIN_DDES1_S0";
        poke->ItemName = "MAIN_DDES1_S2";
        auto* texts = t.Place<TBTTestTextSource>(100, 800);
        texts->SetOutputCount(1);
        texts->Texts = {"Stellwert=42"};
        t.Connect(texts, 0, poke, 0);
        auto* clk = t.Place<TBTTestSource>(100, 1200);
        clk->SetOutputCount(1);
        clk->Values = {5.0L};
        t.Connect(clk, 0, poke, 1);
        t.Board().PrepareSimulation();
        ASSERT_NE(DdeServerConversation, nullptr);
        EXPECT_TRUE(DdeServerConversation->Listening());
        server->Items[0]->SetText("mine");
        EXPECT_TRUE(Eventually([&] { return client->Outputs[0].GetText() == "mine"; }, [&] { client->Calculate(); },
                               5s))
            << client->Outputs[0].GetText();
        for (const Extended level : {5.0L, 0.0L}) {
            texts->Calculate();
            clk->Values = {level};
            clk->Calculate();
            poke->Calculate();
        }
        EXPECT_TRUE(Eventually([&] { return server->Items[2]->Text() == "Stellwert=42"; }, {}, 5s));
        t.Board().StopSimulation();
        // The service of this runtime folder ends with it.
        delete DdeServerConversation;
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
        heard += other.Read(0).toStdString();
        EXPECT_EQ(heard.find("CONNECTED"), std::string::npos) << heard;
        EXPECT_EQ(heard.find("POKE"), std::string::npos) << heard;
        EXPECT_TRUE(told.empty()) << told.front();
    }
}

// Unlinked, a client tries again once 3000 ms have passed since its last
// try, however long the steps are; a linked one puts the item out.
TEST_F(DdeTest, AnUnlinkedClientRetriesAfterThreeSeconds)
{
    TFakeClock clock(5'000'000'017);
    TScopedClock installed(clock);
    TTestBoard t;
    auto* client = static_cast<TBT_DDE_Client*>(t.Place("TBT_DDE_Client", 800, 400));
    client->Service = "NOBODY";
    client->Topic = "DDE";
    TCountingConversation conversation;
    client->Conversation = &conversation;
    client->Linked = false;
    client->ResetForStart();
    for (const Int64 stepMs : {7, 7, 1000, 1985}) {
        clock.AdvanceMs(stepMs);
        client->Calculate();
    }
    EXPECT_EQ(conversation.Tries, 0);   // 2,999 ms
    clock.AdvanceMs(1);
    client->Calculate();
    EXPECT_EQ(conversation.Tries, 1);
    clock.AdvanceMs(2999);
    client->Calculate();
    EXPECT_EQ(conversation.Tries, 1);
    clock.AdvanceMs(4321);   // a long step passes the wait too
    conversation.Answer = true;
    client->Calculate();
    EXPECT_EQ(conversation.Tries, 2);
    EXPECT_TRUE(client->Linked);
    client->Conversation = nullptr;
    client->Linked = false;
}

TEST_F(DdeTest, TheClientRecordAndSettings)
{
    TTestBoard t;
    auto* client = static_cast<TBT_DDE_Client*>(t.Place("TBT_DDE_Client", 800, 400));
    std::vector<AnsiString> captions;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        for (const auto& row : dlg.Props->Rows) {
            captions.push_back(row->Caption);
            // Server, topic, item and the name: 200 wide each.
            if (const auto* edit = row->Editor->findChild<QLineEdit*>()) {
                EXPECT_EQ(edit->width(), 200) << row->Caption;
            }
        }
        const char* values[] = {"Excel", "Sheet1", "R1C1"};
        for (int i = 0; i < 3; ++i)
            dlg.Props->Rows[std::size_t(i)]->Editor->findChild<QLineEdit*>()->setText(values[i]);
        EXPECT_EQ(dlg.HelpContext(), 0);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(client->EditProperties(), mrOk);
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Server", "Thema", "Objekt", "Optionen", "Name",
                                                 "Zur Laufzeit einstellbar"}));
    const std::vector<Byte> bytes = t.WriteToMemory();
    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    const auto* read = static_cast<TBT_DDE_Client*>(FindComponent(copy.Board(), "TBT_DDE_Client"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Service, "Excel");
    EXPECT_EQ(read->Topic, "Sheet1");
    EXPECT_EQ(read->ItemName, "R1C1");
    EXPECT_EQ(read->Outputs[0].Name, "$");
}

// This process serves a text source's text; a client in another process of
// this program follows it as it changes.
TEST_F(DdeTest, AClientInAnotherProcessFollowsTheServersInput)
{
    TTestBoard t;
    auto* server = static_cast<TBT_DDE_Server*>(t.Place("TBT_DDE_Server", 400, 400));
    auto* source = t.Place<TBTTestTextSource>(100, 400);
    source->SetOutputCount(1);
    source->Texts = {"first"};
    t.Connect(source, 0, server, 0);
    t.Board().PrepareSimulation();
    ASSERT_TRUE(DdeServerConversation->Listening());
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ::setenv(PeerServiceVariable, DdeServiceName().c_str(), 1);
    TChildProcess peer(self, {"--gtest_filter=DdeTest.DISABLED_PeerClient", "--gtest_also_run_disabled_tests"});
    ::unsetenv(PeerServiceVariable);
    std::string output;
    const auto seen = [&](const char* line) {
        output += peer.Read(0).toStdString();
        return output.find(line) != std::string::npos;
    };
    const auto step = [&] { t.Board().Step(); };
    EXPECT_TRUE(Eventually([&] { return seen("GOT first"); }, step, 60s)) << output;
    source->Texts = {"second"};
    EXPECT_TRUE(Eventually([&] { return seen("GOT second"); }, step, 60s)) << output;
    output += peer.Read(60000).toStdString();
    EXPECT_EQ(peer.ExitCode(), 0) << output;
    t.Board().StopSimulation();
}

// The other side of the test above, run only as its peer process.
TEST_F(DdeTest, DISABLED_PeerClient)
{
    const char* service = std::getenv(PeerServiceVariable);
    ASSERT_NE(service, nullptr) << "run by AClientInAnotherProcessFollowsTheServersInput";
    TTestBoard t;
    auto* client = static_cast<TBT_DDE_Client*>(t.Place("TBT_DDE_Client", 800, 400));
    client->Service = service;
    client->Topic = "dde";   // topics compare without letter case
    client->ItemName = "MAIN_DDES1_S0";
    t.Board().PrepareSimulation();
    ASSERT_TRUE(client->Linked);
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(Eventually([&] { return client->Outputs[0].GetText() == text; }, [&] { t.Board().Step(); }, 60s));
        std::cout << "GOT " << text << std::endl;
    }
    t.Board().StopSimulation();
}

// The poke client is a client with a clock: it has the client's type name.
TEST_F(DdeTest, TypeNamesInEveryLanguage)
{
    struct TCase {
        const char* Class;
        const char* Names[3];
    } cases[] = {
        {"TBT_DDE_Server", {"DDE Server", "DDE server", "Serveur DDE"}},
        {"TBT_DDE_Client", {"DDE Client", "DDE client", "Client DDE"}},
        {"TBT_DDE_Client_Poke", {"DDE Client", "DDE client", "Client DDE"}},
    };
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        TTestBoard t;
        for (const TCase& c : cases)
            EXPECT_EQ(t.Place(c.Class, 100, 100)->GetTypeName(), c.Names[language]) << c.Class << " " << int(language);
    }
}

// The symbols: "DDE" written down the body of the three components (red
// while selected), beside the hardware symbols of the MIDI and OPC devices.
// ZK_LOOK_DIR set: the board in each language as a picture there.
TEST_F(DdeTest, TheSymbolsShowDdeInTheBody)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    for (const TDeviceRow* row : MidiRows())
        RegisterClass(row->Class);
    for (const TDeviceRow* row : OpcRows())
        RegisterClass(row->Class);
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        TTestBoard t;
        TPlatine& b = t.Board();
        b.Zoom = 16;
        auto* server = t.Place("TBT_DDE_Server", 100, 100);
        t.Place("TBT_DDE_Client", 500, 100);
        t.Place("TBT_DDE_Client_Poke", 800, 100);
        b.Objects.Select(server, true);
        Integer x = 100;
        for (const char* name : {"TMIDIInterface", "TMIDIReceiveInterface", "TMIDIThruInterface", "TOPC_DA2_ReadClient",
                                 "TOPC_DA2_WriteClient"}) {
            auto* hardware = TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName(name)));
            hardware->X = x;
            hardware->Y = 600;
            hardware->LayoutPins();
            b.InsertObject(hardware);
            x += 400;
        }
        QImage image(2300, 900, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 246));
        {
            TCanvas canvas(&image);
            b.PrepareCanvas(canvas);
            for (TBauteil* object : b.Objects)
                object->Draw(canvas);
        }
        // Some red of the selected server's caption.
        bool red = false;
        for (int y = 0; y < 400 && !red; ++y)
            for (int px = 0; px < 400 && !red; ++px)
                red = image.pixelColor(px, y) == QColor(Qt::red);
        EXPECT_TRUE(red);
        if (!look.isEmpty())
            image.save(look + "/symbols-" + QString::number(language) + ".png");
    }
}
