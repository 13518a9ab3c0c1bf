// The network modules' link against modules on loopback: the data frame and
// its exact-length reply rule, draining stale replies, the list file, the
// probe and the discovery with modules that misbehave as scripted.
#include "drivers/vendors/quorin/Ravlin.h"

#include "drivers/vendors/quorin/RavlinModels.h"
#include "engine/Globals.h"
#include "platform/AnsiText.h"
#include "support/ByteSweep.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <string>

namespace {

// The length is passed separately, so zero bytes inside a frame or a record take part in a
// comparison instead of ending the text.
std::string Str(const Byte* bytes, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

// A link to a peer that plays the module by hand, one datagram at a time.
class RavlinFrames : public ::testing::Test {
protected:
    // How long RavlinReceive may wait, in milliseconds. The tests send their reply before they
    // call it, so a reply that is to be taken is already under way when the wait begins.
    static constexpr Integer WaitMs = 300;

    void SetUp() override
    {
        // ASSERT stops the set-up here: without a bound module port or an open client the frames
        // below would fail for a reason that has nothing to do with the link.
        ASSERT_TRUE(module_.Bound());
        ASSERT_TRUE(client_.Open());
    }
    void TearDown() override { ResetGlobals(); }

    // The frame the module got, after the client's frame went out.
    std::string FrameSent(const std::string& payload, Byte expected)
    {
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return and this method has to
        // return a string. Pointer and size go in separately, so a payload may hold zero bytes or
        // be empty.
        EXPECT_TRUE(RavlinSendFrame(client_, reinterpret_cast<const Byte*>(payload.data()), Integer(payload.size()),
                                    expected));
        auto frame = module_.Receive(2000);
        // No frame within two seconds gives an empty string, and clientAddress_ stays as it was.
        if (!frame)
            return {};
        // The sender's address is where the tests aim their replies, so FrameSent has to run
        // before the first SendTo to the client.
        clientAddress_ = frame->From;
        return frame->Bytes;
    }

    // Must be declared before client_: members are initialised in the order of their declaration,
    // and client_ takes its port from module_.Port().
    TUdpPeer module_;
    TUdpTransport client_{"127.0.0.1", module_.Port(), 0};
    // All zero until the first FrameSent has received a frame.
    sockaddr_in clientAddress_{};
};

TEST_F(RavlinFrames, AFrameCarriesThePayloadTheExpectedLengthAndAZero)
{
    // The explicit counts keep the zero bytes, which a plain literal would end at. The frame is 6
    // bytes of TXDATA, the 7 of the payload, the expected length 24 as 0x18 and a closing zero: 6
    // + 7 + 1 + 1 = 15.
    EXPECT_EQ(FrameSent(std::string("\x83\0\0\0\0\0\0", 7), 24), std::string("TXDATA\x83\0\0\0\0\0\0\x18\0", 15));
    // An empty payload is still a frame: 6 + 0 + 1 + 1 = 8 bytes, with 255 as the expected length.
    EXPECT_EQ(FrameSent("", 255), std::string("TXDATA\xff\0", 8));
    // A payload of 256 bytes is refused by the return value. The client is open and the expected
    // length is an ordinary 15, so the size is what differs from the frames above.
    Byte big[256] = {};
    EXPECT_FALSE(RavlinSendFrame(client_, big, 256, 15));
}

TEST_F(RavlinFrames, OnlyAReplyOfExactlyTheExpectedLengthIsTaken)
{
    struct TCase {
        const char* Name;
        // The length the request announces, and 255 stands for any length up to 255.
        Byte Expected;
        std::size_t Reply;   // 0: the module stays silent
        bool Taken;
    };
    // With 15 expected, a reply of 15 is taken while 14 and 24 are refused, so neither a cut reply
    // nor one to another request passes. With 255 expected, 3 and 255 bytes are taken, but 256 are
    // not.
    const TCase cases[] = {
        {"Exact", 15, 15, true},
        {"LongerIsRefused", 15, 24, false},
        {"ShorterIsRefused", 15, 14, false},
        {"ReadBackLength", 24, 24, true},
        {"Silence", 15, 0, false},
        {"AnyLengthTakesThree", 255, 3, true},
        {"AnyLengthTakesAFullOne", 255, 255, true},
        {"AnyLengthButSilence", 255, 0, false},
        {"AnyLengthButLongerThanAFrame", 255, 256, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh request for each case, since sending drains what is still queued: a refused
        // reply of one case can't turn up in the next.
        FrameSent("\x03", c.Expected);
        const std::string reply(c.Reply, 'r');
        // Zero sends nothing at all. An empty datagram would be a different case, which has its
        // own test below.
        if (c.Reply)
            module_.SendTo(clientAddress_, reply);
        // Larger than the longest reply of 256 bytes, so a copy that went too far would still land
        // inside the array. The fill 0xEE differs from the reply's 'r' and so shows which bytes
        // were written.
        std::array<Byte, 300> into;
        into.fill(0xEE);
        EXPECT_EQ(RavlinReceive(client_, into.data(), c.Expected, WaitMs), c.Taken);
        // Exactly the reply's bytes are copied, and nothing without one.
        const std::size_t copied = c.Taken ? c.Reply : 0;
        EXPECT_EQ(Str(into.data(), copied), reply.substr(0, copied));
        // The first byte after the copy is untouched. For a refused or missing reply copied is 0,
        // so this looks at the very first byte; for the 255-byte reply it is into[255], still
        // within the array.
        EXPECT_EQ(into[copied], 0xEE);
    }
}

TEST_F(RavlinFrames, StaleRepliesOfAnyLengthAreDrainedBeforeTheNextRequest)
{
    // Two late replies of earlier requests wait, the first longer than
    // anything the drain would otherwise take.
    FrameSent("\x83", 24);
    module_.SendTo(clientAddress_, std::string(24, 'o'));
    // This one has exactly the 15 bytes the next request expects, so the length check could not
    // tell it from the real reply. Without the drain it would be returned in place of the 'n'
    // reply.
    module_.SendTo(clientAddress_, std::string(15, 's'));
    module_.SendTo(clientAddress_, "tiny");
    // FrameSent returns after the module has received the frame, so the drain is over by then and
    // can't swallow the reply sent next.
    FrameSent("\x03", 15);
    module_.SendTo(clientAddress_, std::string(15, 'n'));
    Byte reply[15] = {};
    ASSERT_TRUE(RavlinReceive(client_, reply, 15, WaitMs));
    EXPECT_EQ(Str(reply, 15), std::string(15, 'n'));
}

// An empty datagram carries nothing: the reply after it is the reply.
TEST_F(RavlinFrames, AnEmptyDatagramDoesNotHideTheReply)
{
    FrameSent("\x03", 15);
    // UDP allows a datagram without any bytes. It is neither the end of the waiting nor a reply of
    // the wrong length, so RavlinReceive has to go on to the next one.
    module_.SendTo(clientAddress_, "");
    module_.SendTo(clientAddress_, std::string(15, 'n'));
    Byte reply[15] = {};
    ASSERT_TRUE(RavlinReceive(client_, reply, 15, WaitMs));
    EXPECT_EQ(Str(reply, 15), std::string(15, 'n'));
}

TEST(RavlinText, ListFileLinesGiveHostAndPort)
{
    struct TCase {
        const char* Line;
        const char* Host;
        Integer Port;
    };
    const TCase cases[] = {
        {"Lab, rack 4,10.0.0.7,37155", "10.0.0.7", 37155},
        {"10.0.0.7;37155", "invalid", 0},
        {"", "invalid", 0},
        {"hall.example,4000", "hall.example", 4000},
        {"37155", "37155", 37155},                       // no comma: the whole line for both
        {"a,b, 10.0.0.7 ,37155", " 10.0.0.7 ", 37155},   // taken as written
        {"a,10.0.0.7,37155 ", "invalid", 0},
        {"a,10.0.0.7,", "invalid", 0},
        {"a,10.0.0.7,99999999999", "invalid", 0},
    };
    for (const TCase& c : cases) {
        const TRavlinListed listed = ParseRavlinListLine(c.Line);
        // The line is added to the message because several cases share the same expected host and
        // port.
        EXPECT_EQ(listed.Host, c.Host) << c.Line;
        EXPECT_EQ(listed.Port, c.Port) << c.Line;
    }
    // A host of 150 characters is cut to its first 100, and the line is not refused for it.
    const TRavlinListed longHost = ParseRavlinListLine(std::string(150, 'h') + ",1");
    EXPECT_EQ(longHost.Host, std::string(100, 'h'));
}

TEST(RavlinText, HexTextAddressesAndTypeNames)
{
    // 1 * 16 + 15 = 31, with a lower-case digit accepted.
    EXPECT_EQ(ParseHexText("1f"), 31u);
    // A character that is no hex digit adds nothing to the value, so "G1" is 1 and not an error.
    EXPECT_EQ(ParseHexText("G1"), 1u);
    // Eight digits fill the 32 bits, as the next line shows. A ninth gives 0, not a value cut to
    // its last digits.
    EXPECT_EQ(ParseHexText("123456789"), 0u);
    EXPECT_EQ(ParseHexText("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseHexText(""), 0u);
    // The lowest byte is the first part of the address: 0xC0 is 192, 0xA8 is 168, 0x02 is 2 and
    // 0xDD is 221.
    EXPECT_EQ(RavlinAddressText(0xDD02A8C0), "192.168.2.221");

    // Bit 7 does not count for the name: 0x82 without it is 2 and so GARLO, while 0xFF without it
    // is 0x7F, which has no name.
    const std::pair<Byte, const char*> names[] = {
        {0, "CLEAR"}, {1, "KALVO"}, {2, "GARLO"},    {3, "FREQ"},     {4, "PINDLE"},
        {5, "MARDO"}, {6, "UNKNOWN"}, {0x7F, "UNKNOWN"}, {0x82, "GARLO"}, {0xFF, "UNKNOWN"},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(RavlinTypeName(type), name) << int(type);
}

class RavlinDiscovery : public RavlinNetTest {
protected:
    // Each call runs a whole discovery with its waits and asks the modules again, so what the
    // models recorded grows with every call. The lines keep the order in which the modules were
    // found.
    std::vector<std::string> Lines(Byte wanted)
    {
        std::vector<std::string> lines;
        for (const auto& module : RavlinDiscover(wanted))
            lines.push_back(RavlinListLine(*module));
        return lines;
    }
};

TEST_F(RavlinDiscovery, AnsweringModulesAreProbedAndOfferedByType)
{
    TRavlinModuleModel garlo("127.0.0.11", port_, "Hall 2", rmtDigitalIO);
    TRavlinModuleModel named("127.0.0.12", port_, "EighteenCharacters", rmtDigitalIO);
    TRavlinModuleModel freq("127.0.0.13", port_, "Gate", rmtFrequency);
    // Answers the probe but not the request for its version, so its type stays unknown.
    TRavlinModuleModel noVersion("127.0.0.14", port_, "Old", rmtDigitalIO, {.Version = false});
    // 0x80 together with the type is not equal to the wanted type, though the name shown for it is
    // the same.
    TRavlinModuleModel flagged("127.0.0.15", port_, "Flag", 0x80 | rmtDigitalIO);
    // One responder speaks for the five modules. What is probed is therefore the address inside an
    // answer, not the address the answer came from.
    TUdpResponder discovery("127.0.0.10", port_, [](const std::string& request) {
        if (request != "Ravlin?")
            return std::vector<std::string>{};
        // The two texts that are no answers stand between real ones: they are skipped, and the
        // collection goes on to the modules after them.
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.11"), "junk", DiscoveryAnswer("127.0.0.12"),
                                        std::string(11, 'x'),           DiscoveryAnswer("127.0.0.13"),
                                        DiscoveryAnswer("127.0.0.14"),  DiscoveryAnswer("127.0.0.15")};
    });
    // Each model binds its own loopback address with the same port. If one of them could not, its
    // module would just be missing from the lists below.
    ASSERT_TRUE(garlo.Bound() && named.Bound() && freq.Bound() && noVersion.Bound() && flagged.Bound() &&
                discovery.Bound());
    RavlinNet().DiscoveryAddress = "127.0.0.10";

    // A type byte with bit 7 set and a missing version match only "any type";
    // an 18-character name fills its field and is shown whole.
    EXPECT_EQ(Lines(rmtDigitalIO),
              (std::vector<std::string>{"Ravln /GARLO: Hall 2 (" + Listed("127.0.0.11") + ")",
                                        "Ravln /GARLO: EighteenCharacters (" + Listed("127.0.0.12") + ")"}));
    // The lines follow the order of the answers, not that of type or name.
    EXPECT_EQ(Lines(rmtAny), (std::vector<std::string>{
                                 "Ravln /GARLO: Hall 2 (" + Listed("127.0.0.11") + ")",
                                 "Ravln /GARLO: EighteenCharacters (" + Listed("127.0.0.12") + ")",
                                 "Ravln /FREQ: Gate (" + Listed("127.0.0.13") + ")",
                                 "Ravln /UNKNOWN: Old (" + Listed("127.0.0.14") + ")",
                                 "Ravln /GARLO: Flag (" + Listed("127.0.0.15") + ")",
                             }));
    // The version is the last thing a probe asks for, after the answer and the configuration.
    EXPECT_EQ(garlo.Requests().back(), "VERSINFO");
}

// A module's name is its record's bytes: in the selection list each is one
// character, a 0x81 and the bytes after it too.
TEST_F(RavlinDiscovery, AModulesNameIsListedByteForByte)
{
    const struct {
        std::string Record;   // the name's bytes in the module's record
        const char* Listed;   // UTF-8
    } cases[] = {
        {"Halle " + HexBytes("81 C4 9B"), "Halle \u0081\u00C4\u203A"},
        // All 18 bytes of the field, no zero byte after them.
        {"Kesselhaus Nord" + HexBytes("81 C4 9B"), "Kesselhaus Nord\u0081\u00C4\u203A"},
        {HexBytes("EF BB BF") + "A " + HexBytes("FF 80 9F"), "\u00EF\u00BB\u00BFA \u00FF\u20AC\u0178"},
        {"Halle" + HexBytes("00") + "Nord", "Halle"},
    };
    TUdpResponder discovery("127.0.0.60", port_, [](const std::string& request) {
        return request == "Ravlin?" ? std::vector<std::string>{DiscoveryAnswer("127.0.0.61")} : std::vector<std::string>{};
    });
    ASSERT_TRUE(discovery.Bound());
    RavlinNet().DiscoveryAddress = "127.0.0.60";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Listed);
        // Made anew in each round and gone at its end, which frees the address and port for the
        // next record.
        TRavlinModuleModel module("127.0.0.61", port_, c.Record, rmtDigitalIO);
        ASSERT_TRUE(module.Bound());
        const std::vector<std::string> lines = Lines(rmtAny);
        ASSERT_EQ(lines.size(), 1u);
        // The line is converted from the program's own form first, so the comparison is between
        // characters and not between two encodings.
        EXPECT_EQ(AnsiToQString(lines[0]),
                  QString::fromUtf8(std::string("Ravln /GARLO: ") + c.Listed + " (" + Listed("127.0.0.61") + ")"));
    }
}

TEST_F(RavlinDiscovery, ADuplicateAnswerIsProbedTwiceAndALongOneEndsTheCollection)
{
    TRavlinModuleModel garlo("127.0.0.21", port_, "Twice", rmtDigitalIO);
    TRavlinModuleModel late("127.0.0.22", port_, "Late", rmtDigitalIO);
    TUdpResponder discovery("127.0.0.20", port_, [](const std::string&) {
        // The same address twice, then an answer with one byte too many. The long one ends the
        // collection, so its module is not probed, although the address in it is readable.
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.21"), DiscoveryAnswer("127.0.0.21"),
                                        DiscoveryAnswer("127.0.0.22") + "!"};
    });
    ASSERT_TRUE(garlo.Bound() && late.Bound() && discovery.Bound());
    RavlinNet().DiscoveryAddress = "127.0.0.20";
    const std::string line = "Ravln /GARLO: Twice (" + Listed("127.0.0.21") + ")";
    EXPECT_EQ(Lines(rmtAny), (std::vector<std::string>{line, line}));
    // Missing from the lines alone could also mean that it was probed and rejected. No request at
    // all shows that it was left out before that.
    EXPECT_TRUE(late.Requests().empty());
}

TEST_F(RavlinDiscovery, AModuleWithAWrongConfigurationIsOfferedOnlyFromTheListAsClear)
{
    // A configuration record has 40 bytes, so these two miss it by one in either direction.
    TRavlinModuleModel shortConfig("127.0.0.31", port_, "Short", rmtDigitalIO, {.ConfigSize = 39});
    TRavlinModuleModel longConfig("127.0.0.32", port_, "Long", rmtDigitalIO, {.ConfigSize = 41});
    TRavlinModuleModel listed("127.0.0.33", port_, "Listed", rmtDigitalIO);
    TUdpResponder discovery("127.0.0.30", port_, [](const std::string&) {
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.31"), DiscoveryAnswer("127.0.0.32")};
    });
    ASSERT_TRUE(shortConfig.Bound() && longConfig.Bound() && listed.Bound() && discovery.Bound());
    RavlinNet().DiscoveryAddress = "127.0.0.30";
    const std::string port = std::to_string(port_);
    // The first module is both discovered and listed, the second discovered but not listed, the
    // third listed alone. The line ends are mixed, with and without a carriage return.
    WriteList("Lab, rack 4,127.0.0.31," + port + "\r\n10.0.0.7;37155\nmine,127.0.0.33," + port + "\n");

    const TRavlinList found = RavlinDiscover(rmtAny);
    // Three entries for three list lines: discovery added neither of the modules with a wrong
    // configuration.
    ASSERT_EQ(found.size(), 3u);
    // The name is empty, hence the two spaces, but host and port are those of the list line.
    EXPECT_EQ(RavlinListLine(*found[0]), "Ravln /CLEAR:  (" + Listed("127.0.0.31") + ")");
    EXPECT_FALSE(RavlinIsUsable(found[0].get()));
    // The line without a comma: nothing answers at "invalid".
    EXPECT_EQ(RavlinListLine(*found[1]), "Ravln /CLEAR:  (invalid - 0)");
    EXPECT_EQ(RavlinListLine(*found[2]), "Ravln /GARLO: Listed (" + Listed("127.0.0.33") + ")");
    EXPECT_TRUE(RavlinIsUsable(found[2].get()));
    // A wanted type also filters the list: the two CLEAR entries drop out.
    EXPECT_EQ(Lines(rmtDigitalIO), (std::vector<std::string>{RavlinListLine(*found[2])}));
}

TEST_F(RavlinDiscovery, SilenceEndsTheDiscoveryAndASilentModuleIsNotOffered)
{
    TRavlinModuleModel silent("127.0.0.41", port_, "Mute", rmtDigitalIO, {.Silent = true});
    // Its answer is as long as the request's seven bytes but has another last character.
    TRavlinModuleModel stranger("127.0.0.42", port_, "Who", rmtDigitalIO, {.ProbeAnswer = "Ravlin."});
    TUdpResponder discovery("127.0.0.40", port_, [](const std::string&) {
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.41"), DiscoveryAnswer("127.0.0.42")};
    });
    ASSERT_TRUE(silent.Bound() && stranger.Bound() && discovery.Bound());
    RavlinNet().DiscoveryAddress = "127.0.0.40";
    // Seven bytes that are not the answer: offered all zero.
    EXPECT_EQ(Lines(rmtAny), (std::vector<std::string>{"Ravln /CLEAR:  (0.0.0.0 - 0)"}));
    // A single request: after the silence the module is asked neither for its configuration nor
    // for its version.
    EXPECT_EQ(silent.Requests(), (std::vector<std::string>{"Ravlin?"}));

    // Nobody at the discovery address, no list file: nothing, after the silence.
    RavlinNet().DiscoveryAddress = "127.0.0.49";
    EXPECT_TRUE(RavlinDiscover(rmtAny).empty());
}

// The user's list of modules is a text file the user wrote, in UTF-8 or in
// Windows-1252: a host named in it is offered as written, in either, and
// bytes that are no UTF-8 are each one character, never a letter two of
// them would spell in the program's own form.
TEST_F(RavlinDiscovery, AHostOfTheUsersListIsOfferedAsWritten)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // RavlinConfigFolder lies below this folder and creates its own one when called, so the list
    // can be opened for writing further down.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    RavlinNet().DiscoveryAddress = "127.0.0.49";   // nobody answers there: only the list offers
    const struct {
        std::string File;
        const char* Host;   // UTF-8
    } cases[] = {
        {"Kotelna,kotelna-" + HexBytes("C4 8D") + ".invalid,37155\r\n", "kotelna-\u010D.invalid"},
        {"Kessel,kessel" + HexBytes("81 C4 9B") + ".invalid,37155\r\n", "kessel\u0081\u00C4\u203A.invalid"},
        {"Halle,halle-" + HexBytes("E4") + ".invalid,37155\r\n", "halle-\u00E4.invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        // Truncate replaces the list of the round before, so one entry is expected each time.
        QFile list(AnsiToQString(RavlinConfigFolder() + RavlinListFileName));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(c.File.data(), qint64(c.File.size()));
        list.close();
        const TRavlinList found = RavlinDiscover(rmtAny);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(AnsiToQString(RavlinHost(*found[0])).toStdString(), c.Host);
        // Names under .invalid never resolve, so no module is reached and the entry is CLEAR, yet
        // it keeps the host and port of its line.
        EXPECT_EQ(AnsiToQString(RavlinListLine(*found[0])).toStdString(),
                  std::string("Ravln /CLEAR:  (") + c.Host + " - 37155)");
    }
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(RavlinDiscovery, AListedModuleKeepsItsListedHostAndGetsVersionFFWithoutAnAnswer)
{
    TRavlinModuleModel module("127.0.0.51", port_, "Kept", rmtDigitalIO, {.Version = false});
    ASSERT_TRUE(module.Bound());
    // With true the module counts as one from the user's list: it comes back even without an
    // answer, as the last lines of this test show.
    auto probed = RavlinProbe("127.0.0.51", port_, true);
    ASSERT_TRUE(probed);
    EXPECT_EQ(RavlinHost(*probed), "127.0.0.51");
    EXPECT_EQ(RavlinPort(*probed), port_);
    EXPECT_EQ(Str(probed->Config.Bytes.data(), 40), module.ConfigRecord());
    // The version that did not come is filled with 0xFF, so its type byte has no name and is shown
    // as UNKNOWN.
    EXPECT_EQ(Str(probed->Version.Bytes.data(), 8), std::string(8, '\xff'));
    // The probe's connection is not kept: the result holds the records alone.
    EXPECT_EQ(probed->Client, nullptr);
    EXPECT_TRUE(RavlinIsUsable(probed.get()));
    EXPECT_FALSE(RavlinIsUsable(nullptr));

    // A host that can't be resolved gives nothing for a discovered module, but an entry with a
    // zero configuration for a listed one.
    EXPECT_FALSE(RavlinProbe("bad name", port_, false));
    const auto unresolved = RavlinProbe("bad name", port_, true);
    ASSERT_TRUE(unresolved);
    EXPECT_EQ(Str(unresolved->Config.Bytes.data(), 40), std::string(40, '\0'));
}

TEST(RavlinFolder, TheListFolderIsMadeInTheUsersDataFolder)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const AnsiString folder = RavlinConfigFolder();
    // The variable is needed just for the call above, which reads it and makes the folder.
    qunsetenv("XDG_DATA_HOME");
    // The closing slash is part of the result, so a file name can be appended directly.
    EXPECT_EQ(folder, data.path().toStdString() + "/RAVLIN_CONFIG/");
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
}

} // namespace
