// Modbus requests and request lists: the write-value encoding and the result
// texts written by hand from the tables, requests executed against a
// libmodbus server over TCP and RTU and against a scripted ASCII peer on a
// pseudo-terminal, the worker thread, and the request-list file byte for
// byte, with damaged files refused and nothing appended.
#include "hardware/links/ModbusRequest.h"

#include "ModbusPeer.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Shared base of the tests. It puts the globals and the language back after each one, since
// several tests switch the language that the result texts are written in.
class ModbusRequestTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }
    // Builds a request with everything not named here left at its default. The function is an
    // index and not the Modbus code: 0 to 3 read with codes 1 to 4, and 4 to 7 write with codes 5,
    // 6, 15 and 16. The timeout of 500 ms keeps the tests with silent peers short.
    static std::unique_ptr<TModbusRequest> Request(Byte function, Byte varType, Integer count, const AnsiString& write = "")
    {
        auto request = std::make_unique<TModbusRequest>();
        request->FunctionIndex = function;
        request->VarType = varType;
        request->VarCount = count;
        request->WriteText = write;
        request->ResponseTimeout = 500;
        return request;
    }
};

// ---- Encoding and result texts

TEST_F(ModbusRequestTest, WriteValuesAreEncodedAsTheVariableTypeSays)
{
    // Numbers are decimal, hexadecimal after "$" or binary after "%", and lists are split at ";".
    // Registers are limited to their range and lose the fraction, so "-5;70000;2.5" gives 0000,
    // FFFF and 0002. Items that are missing or are no number count as 0. For coils a list sets one
    // bit an item, so "1;0;1" gives 05, while a single number is taken as the mask, so "255" sets
    // all 8.
    struct TCase {
        const char* Name;
        Byte Function;   // index: 4 code 5, 5 code 6, 6 code 15, 7 code 16
        Byte VarType;
        Integer Count;
        const char* Write;
        // Puts the low word of a 32-bit value first: 1.5 is 3FC0 0000 and goes out as 0000 3FC0.
        bool SwapWords;
        // Exchanges the two bytes within a register, so $1234 goes out as 3412.
        bool SwapBytes;
        // The expected bytes from the function code on, without unit or checksum. Two floats fill
        // four registers, hence the count 0004 and the byte count 08.
        std::string Pdu;
    } cases[] = {
        {"floats", 7, TModbusRequest::Float, 2, "1.5;-2", false, false, Hex("10 0000 0004 08 3FC0 0000 C000 0000")},
        {"floats swapped", 7, TModbusRequest::Float, 2, "1.5;-2", true, false, Hex("10 0000 0004 08 0000 3FC0 0000 C000")},
        {"coil list", 6, TModbusRequest::UInt16, 10, "1;0;1", false, false, Hex("0F 0000 000A 02 05 00")},
        {"coil mask", 6, TModbusRequest::UInt16, 8, "255", false, false, Hex("0F 0000 0008 01 FF")},
        {"int16", 5, TModbusRequest::Int16, 1, "-2", false, false, Hex("06 0000 FFFE")},
        {"bytes swapped", 5, TModbusRequest::UInt16, 1, "$1234", false, true, Hex("06 0000 3412")},
        {"clamped", 7, TModbusRequest::UInt16, 3, "-5;70000;2.5", false, false, Hex("10 0000 0003 06 0000 FFFF 0002")},
        {"int32", 7, TModbusRequest::Int32, 1, "-2", false, false, Hex("10 0000 0002 04 FFFF FFFE")},
        {"missing items", 7, TModbusRequest::UInt16, 3, "7;", false, false, Hex("10 0000 0003 06 0007 0000 0000")},
        {"coil on", 4, TModbusRequest::UInt16, 1, "TRUE", false, false, Hex("05 0000 FF00")},
        {"no number", 4, TModbusRequest::UInt16, 1, "abc", false, false, Hex("05 0000 0000")},
        {"binary", 5, TModbusRequest::UInt16, 1, "%101", false, false, Hex("06 0000 0005")},
        {"no binary digit", 5, TModbusRequest::Int16, 1, "%-7", false, false, Hex("06 0000 0000")},
    };
    for (const TCase& c : cases) {
        auto request = Request(c.Function, c.VarType, c.Count, c.Write);
        request->SwapWords = c.SwapWords;
        request->SwapBytes = c.SwapBytes;
        EXPECT_EQ(request->Pdu(), c.Pdu) << c.Name;
    }
    // The default value when no channel text is given.
    auto request = Request(5, TModbusRequest::UInt16, 1);
    // 17 is hexadecimal 11. The default applies here because WriteText is empty.
    request->DefaultWriteValue = "17";
    EXPECT_EQ(request->Pdu(), Hex("06 0000 0011"));
}

TEST_F(ModbusRequestTest, AddressesCountFromOneWhenOneBased)
{
    // A new request is one-based with address 1, which is 0 on the wire. Counting from zero, the
    // same address goes out as 1.
    auto request = Request(2, TModbusRequest::UInt16, 1);
    EXPECT_EQ(request->Pdu(), Hex("03 0000 0001"));
    request->OneBased = false;
    EXPECT_EQ(request->Pdu(), Hex("03 0001 0001"));
    request->OneBased = true;
    // Address 0 has no one-based meaning. It stays 0 and does not wrap round to FFFF.
    request->RegisterAddress = 0;
    EXPECT_EQ(request->Pdu(), Hex("03 0000 0001"));
    request->VarType = TModbusRequest::Float;
    // The count is in variables, while the PDU counts registers: 3 floats of 2 registers each make
    // 6.
    request->VarCount = 3;
    EXPECT_EQ(request->Pdu(), Hex("03 0000 0006"));
}

TEST_F(ModbusRequestTest, RepliesBecomeTextsInTheOutputFormat)
{
    // Coil replies carry the first coil in the lowest bit of the first byte, so 01 00 08 sets
    // coils 0 and 19. They are shown as one number, whatever the variable type: the float request
    // gives a plain 5. Hexadecimal and binary texts are padded to 16 bits and grow when the value
    // needs more, so 20 coils print 16 binary digits for 05 00 00 but 20 once coil 19 is on.
    struct TCase {
        const char* Name;
        Byte Function;
        Byte VarType;
        Integer Count;
        // The format applies to the raw bits where it shows them: an Int16 of FFFE is -2 in
        // decimal but sixteen binary digits, and the float 1.5 shown in decimal is its pattern
        // 3FC00000, or 1069547520.
        Byte Format;
        std::string Reply;
        const char* Text;
    } cases[] = {
        {"dec", 2, TModbusRequest::UInt16, 2, TModbusRequest::Dec, Hex("03 04 0012 FFFF"), "18;65535"},
        {"hex", 2, TModbusRequest::UInt16, 2, TModbusRequest::Hex, Hex("03 04 0012 FFFF"), "$0012;$FFFF"},
        {"bool", 2, TModbusRequest::UInt16, 2, TModbusRequest::Bool, Hex("03 04 0012 FFFF"), "True;True"},
        {"int16", 3, TModbusRequest::Int16, 1, TModbusRequest::Dec, Hex("04 02 FFFE"), "-2"},
        {"int16 bin", 3, TModbusRequest::Int16, 1, TModbusRequest::Bin, Hex("04 02 FFFE"), "%1111111111111110"},
        {"coils", 0, TModbusRequest::UInt16, 3, TModbusRequest::Dec, Hex("01 01 05"), "5"},
        {"coils hex", 0, TModbusRequest::UInt16, 3, TModbusRequest::Hex, Hex("01 01 05"), "$0005"},
        {"coils of a float request", 0, TModbusRequest::Float, 3, TModbusRequest::FloatFormat, Hex("01 01 05"), "5"},
        {"20 coils dec", 0, TModbusRequest::UInt16, 20, TModbusRequest::Dec, Hex("01 03 FF FF 0F"), "1048575"},
        {"20 coils hex", 0, TModbusRequest::UInt16, 20, TModbusRequest::Hex, Hex("01 03 FF FF 0F"), "$FFFFF"},
        {"20 coils bin", 0, TModbusRequest::UInt16, 20, TModbusRequest::Bin, Hex("01 03 01 00 08"),
         "%10000000000000000001"},
        {"20 coils, low ones", 0, TModbusRequest::UInt16, 20, TModbusRequest::Bin, Hex("01 03 05 00 00"),
         "%0000000000000101"},
        {"32 coils hex", 1, TModbusRequest::UInt16, 32, TModbusRequest::Hex, Hex("02 04 00 00 00 80"), "$80000000"},
        {"uint32", 2, TModbusRequest::UInt32, 1, TModbusRequest::Hex, Hex("03 04 0001 0002"), "$00010002"},
        {"int32", 2, TModbusRequest::Int32, 1, TModbusRequest::Dec, Hex("03 04 FFFF FFFE"), "-2"},
        {"float", 2, TModbusRequest::Float, 2, TModbusRequest::FloatFormat, Hex("03 08 3FC0 0000 C000 0000"), "1.5;-2"},
        {"float bits", 2, TModbusRequest::Float, 1, TModbusRequest::Dec, Hex("03 04 3FC0 0000"), "1069547520"},
        {"registers written", 7, TModbusRequest::UInt16, 4, TModbusRequest::Dec, Hex("10 0000 0004"), "4 register(s) written."},
        {"coils written", 6, TModbusRequest::UInt16, 10, TModbusRequest::Dec, Hex("0F 0000 000A"), "10 coil(s) written."},
        {"register echo", 5, TModbusRequest::UInt16, 1, TModbusRequest::Hex, Hex("06 0000 00FF"), "$00FF"},
    };
    for (const TCase& c : cases) {
        auto request = Request(c.Function, c.VarType, c.Count);
        request->OutputFormat = c.Format;
        ASSERT_EQ(request->Decode(c.Reply), 0) << c.Name;
        EXPECT_EQ(request->FormatResult(), c.Text) << c.Name;
    }
    auto swapped = Request(2, TModbusRequest::UInt32, 1);
    // Both swaps together reverse all four bytes: 0201 0403 becomes 0102 0304 within the
    // registers, then 0304 0102 across them.
    swapped->SwapWords = swapped->SwapBytes = true;
    swapped->OutputFormat = TModbusRequest::Hex;
    ASSERT_EQ(swapped->Decode(Hex("03 04 0201 0403")), 0);
    EXPECT_EQ(swapped->FormatResult(), "$03040102");
    // An exception, and a reply that does not fit the request.
    auto request = Request(2, TModbusRequest::UInt16, 2);
    // An exception sets the top bit of the function code, 03 becoming 83. Decode returns 256 plus
    // the exception code, here 256 + 2, which keeps it apart from 0 for success and -1 for a
    // misfit.
    EXPECT_EQ(request->Decode(Hex("83 02")), 258);
    // Two registers need 4 data bytes and the reply has 2. No values may remain after a failed
    // decode.
    EXPECT_EQ(request->Decode(Hex("03 02 0012")), -1);
    EXPECT_TRUE(request->Values.empty());
}

TEST_F(ModbusRequestTest, ExceptionTextsInEveryLanguage)
{
    // Index 0 is German, 1 English and 2 French. The texts are in a single-byte encoding, where
    // \x96 is a dash and \xE9 an accented e.
    LanguageIndex = 1;
    EXPECT_EQ(ModbusExceptionText(2), "Illegal Data Address");
    EXPECT_EQ(ModbusExceptionText(7), "NAK \x96 Negative Acknowledgement");
    // A code without an entry in the table still gets a text.
    EXPECT_EQ(ModbusExceptionText(99), "Unknown Error");
    LanguageIndex = 0;
    EXPECT_EQ(ModbusExceptionText(2), "Adresse nicht erlaubt");
    LanguageIndex = 2;
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows, and the next letter is an "e".
    EXPECT_EQ(ModbusExceptionText(2), "Adresse non autoris\xE9" "e");
}

// ---- Execution against peers

TEST_F(ModbusRequestTest, RequestsRunAgainstALibmodbusServerOverTcp)
{
    LanguageIndex = 1;
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) {
        // The server's tables count from 0, so the request's one-based address 10 reads entry 9.
        m.tab_registers[9] = 0x0012;
        m.tab_registers[10] = 0xFFFF;
    });
    auto read = Request(2, TModbusRequest::UInt16, 2);
    read->Connection->Port = peer.Port();
    read->RegisterAddress = 10;
    EXPECT_EQ(read->Execute(), "18;65535");
    // Execute opens the connection for the one request and closes it again, so the same request
    // object can be run repeatedly below.
    EXPECT_FALSE(read->Connection->IsOpen());

    auto write = Request(7, TModbusRequest::Float, 1, "1.5");
    write->Connection->Port = peer.Port();
    // Address 21 is entry 20. The float 1.5 fills entries 20 and 21 with 3FC0 and 0000.
    write->RegisterAddress = 21;
    EXPECT_EQ(write->Execute(), "2 register(s) written.");
    peer.WithMemory([](modbus_mapping_t& m) {
        EXPECT_EQ(m.tab_registers[20], 0x3FC0);
        EXPECT_EQ(m.tab_registers[21], 0);
    });

    peer.SetMode(TModbusPeer::TMode::Exception);
    EXPECT_EQ(read->Execute(), "Modbus Error: Illegal Data Address");
    // A reply that does not fit the request is reported just as silence is. The request wants 4
    // data bytes: Short announces 4 and brings 2, while WrongCount announces and brings 3.
    for (const auto mode : {TModbusPeer::TMode::Silent, TModbusPeer::TMode::WrongCount, TModbusPeer::TMode::Short}) {
        peer.SetMode(mode);
        EXPECT_EQ(read->Execute(), "Error: No Response Modbus Device (127.0.0.1:" + std::to_string(peer.Port()) + ")");
    }
    // With the listener closed the connection itself fails, which has a text of its own. Port()
    // still gives the old number.
    peer.Stop();
    EXPECT_EQ(read->Execute(), "Error: No Connection! Modbus Device (127.0.0.1:" + std::to_string(peer.Port()) + ")");
}

TEST_F(ModbusRequestTest, RequestsRunOverRtuAndAscii)
{
    LanguageIndex = 1;
    TComPortFolder folder;
    TPtyPair rtuLine;
    TPtyPair asciiLine;
    // Makes COM3 and COM4 lead to the two pseudo-terminals, so the requests open them by number as
    // they would real ports.
    folder.Map({{3, rtuLine.PortName()}, {4, asciiLine.PortName()}});

    // Declared after the line it serves, so it is destroyed first and its threads end while the
    // descriptor still exists.
    TModbusPeer peer(rtuLine.Device.Fd(), 1);
    // Function index 3 reads input registers, a table apart from the holding registers used over
    // TCP. FFFE read as Int16 is -2.
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_input_registers[0] = 0xFFFE; });
    auto rtu = Request(3, TModbusRequest::Int16, 1);
    rtu->Connection->Kind = TModbusConnectData::Rtu;
    rtu->Connection->ComNumber = 3;
    EXPECT_EQ(rtu->Execute(), "-2");
    EXPECT_EQ(rtu->Connection->Describe(), "COM3");

    // The ASCII peer answers every line with the next scripted reply.
    std::vector<std::string> replies = {":010302000AF0\r\n", ":010302000AF1\r\n", ":010302000AF1\r\n", ":018302\x37\x41\r\n"};
    // The scripted replies are a good one, two whose LRC is F1 where F0 is right, and an
    // exception. For the good one 01 + 03 + 02 + 00 + 0A is 10 hexadecimal, whose negative is F0.
    std::vector<std::string> requests;
    // Sends one reply for each request line, so the number of Execute calls below must match the
    // number of replies or the join would keep waiting.
    std::thread asciiPeer([&] {
        std::string line;
        for (const std::string& reply : replies) {
            while (line.find("\r\n") == std::string::npos)
                line += asciiLine.Device.Read(1, 5000);
            requests.push_back(line);
            line.clear();
            asciiLine.Device.Write(reply);
        }
    });
    auto ascii = Request(2, TModbusRequest::UInt16, 1);
    ascii->Connection->Kind = TModbusConnectData::Ascii;
    ascii->Connection->ComNumber = 4;
    EXPECT_EQ(ascii->Execute(), "10");
    // The wrong LRC makes the reply count as none.
    EXPECT_EQ(ascii->Execute(), "Error: No Response Modbus Device (COM4)");
    // With the check off, the same bytes are accepted and give the value 10.
    ascii->Connection->CheckChecksum = false;
    EXPECT_EQ(ascii->Execute(), "10");
    EXPECT_EQ(ascii->Execute(), "Modbus Error: Illegal Data Address");
    asciiPeer.join();
    // The thread fills the list without a lock, so it is read only after the join. Four requests
    // for four calls also show that the failed one was not repeated.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], ":010300000001FB\r\n");
}

TEST_F(ModbusRequestTest, WorkersDeliverTheirResultsAndCountTransactionsOfTheirOwn)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_registers[0] = 42; });
    std::vector<std::unique_ptr<TModbusThread>> workers;
    for (int i = 0; i < 4; ++i) {
        // The "x" is a write text on a read request. It is there to show, once the worker has
        // finished, that the text has been emptied.
        auto request = Request(2, TModbusRequest::UInt16, 1, "x");
        request->Connection->Port = peer.Port();
        workers.push_back(std::make_unique<TModbusThread>(std::move(request)));
    }
    for (auto& worker : workers) {
        // Each worker gets up to ten seconds, so a hanging one fails the test and does not block
        // it.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!worker->Finished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(worker->Finished());
        EXPECT_EQ(worker->ResultText(), "42");
        EXPECT_TRUE(worker->Request().WriteText.empty());
    }
    // One transaction for each of the four workers, taken from the counter that requests have to
    // themselves.
    EXPECT_EQ(ModbusRequestTransactionCounter().Current(), 4);
}

TEST_F(ModbusRequestTest, FreeingAWorkerEndsItsWaitsSoon)
{
    TModbusPeer peer;
    peer.SetMode(TModbusPeer::TMode::Silent);
    auto request = Request(2, TModbusRequest::UInt16, 1);
    request->Connection->Port = peer.Port();
    // Both the wait for the reply and the pause after it would last a minute if destroying the
    // worker did not cut them short.
    request->ResponseTimeout = 60000;
    request->PauseAfter = 60000;
    auto worker = std::make_unique<TModbusThread>(std::move(request));
    // Once the peer has recorded the function code the request has surely been sent, and no reply
    // will come, so the worker is destroyed in the middle of its exchange.
    while (peer.Functions().empty())
        std::this_thread::sleep_for(1ms);
    const auto before = std::chrono::steady_clock::now();
    worker.reset();
    // Not a timing assertion of the work: only that a minute-long wait was cut.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
}

// ---- The file

TEST_F(ModbusRequestTest, TheFileIsTheTablesValuesAndReadsBack)
{
    TModbusConnectDataList devices;
    TModbusRequestList presets;
    TModbusRequestList sequence;
    devices.push_back(std::make_unique<TModbusConnectData>());
    // Differs from the default, so the flag read back below must have come from the file.
    devices[0]->CheckChecksum = false;
    devices[0]->Name = "Z\xE4hler";
    presets.push_back(std::make_unique<TPreset>());
    sequence.push_back(std::make_unique<TModbusRequest>());
    sequence[0]->ChannelId = "$R1";
    sequence[0]->Connection->Kind = TModbusConnectData::Ascii;

    TMemoryStream stream;
    {
        // The inner scope ends the writer before the stream's bytes are looked at.
        TWriter writer(stream);
        WriteModbusLists(writer, devices, {}, {});
    }
    // One device, no presets, no requests. The name is not ASCII: tag 20, UTF-8.
    const std::string expected = Hex("02 01") + Hex("14 07000000") + "Z\xC3\xA4hler"_utf8 + Hex("02 00") + "\x06\x09" +
                                 "127.0.0.1" + Hex("03 F601 02 00 02 06 02 04 02 00 02 00 02 00 03 8813 02 01 08") +
                                 Hex("02 00 02 00");
    // In the expected bytes, tag 02 leads a one-byte integer, 03 a two-byte one with the low byte
    // first (F6 01 is 502, 88 13 is 5000) and 06 a short string with its length. The name has 6
    // letters but 7 bytes in UTF-8. The device ends with version 1 and the tag 08, which is False,
    // for the checksum flag.
    const std::vector<Byte> bytes = stream.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    QTemporaryDir folder;
    const AnsiString file = folder.path().toStdString() + "/list.mbdef";
    SaveModbusListFile(file, devices, presets, sequence);
    TModbusConnectDataList readDevices;
    TModbusRequestList readPresets;
    TModbusRequestList readSequence;
    LoadModbusListFile(file, readDevices, readPresets, readSequence);
    ASSERT_EQ(readDevices.size(), 1u);
    EXPECT_EQ(readDevices[0]->Name, "Z\xE4hler");
    EXPECT_FALSE(readDevices[0]->CheckChecksum);
    ASSERT_EQ(readPresets.size(), 1u);
    // A preset must come back as its own type and not as a plain request.
    EXPECT_TRUE(readPresets[0]->IsPreset());
    ASSERT_EQ(readSequence.size(), 1u);
    EXPECT_EQ(readSequence[0]->ChannelId, "$R1");
    EXPECT_EQ(readSequence[0]->Connection->Kind, TModbusConnectData::Ascii);
    // Reading appends.
    LoadModbusListFile(file, readDevices, readPresets, readSequence);
    EXPECT_EQ(readSequence.size(), 2u);

    // Damaged: cut short, or a kind no connection has. Nothing is appended.
    std::ifstream in(file, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), {});
    std::string badKind = whole;
    // The two bytes before the host text are its tag and length, so the third one back is the
    // value of the device's kind.
    badKind[badKind.find("127.0.0.1") - 3] = 7;
    for (const std::string& damaged : {whole.substr(0, whole.size() - 3), badKind}) {
        // The temporary stream is closed at the end of the statement, so the damaged bytes are in
        // the file before it is loaded.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_THROW(LoadModbusListFile(file, readDevices, readPresets, readSequence), EReadError);
        // In the shortened file the device comes before the cut and is intact, yet it must not be
        // appended. The lists may change only once the whole file has been read, so both keep the
        // 2 entries from the two good loads.
        EXPECT_EQ(readDevices.size(), 2u);
        EXPECT_EQ(readSequence.size(), 2u);
    }
}

TEST_F(ModbusRequestTest, AnOldConnectionRecordKeepsTheChecksumOn)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        // One device whose record ends without the extension (version 0).
        writer.WriteInteger(1);
        writer.WriteString("Old");
        // The kind: 1 is RTU, as the last check expects.
        writer.WriteInteger(1);
        writer.WriteString("host");
        // Port 502 and the line and timing values up to 5000 belong to the device. The three zeros
        // after them are the version, the number of presets and the number of requests. Version 0
        // means that no checksum flag follows, so the next integer must be read as the preset
        // count.
        for (Integer value : {502, 2, 6, 4, 0, 0, 0, 5000, 0, 0, 0})
            writer.WriteInteger(value);
    }
    // Writing left the position at the end, so it goes back to the start for the reader.
    stream.SetPosition(0);
    TReader reader(stream);
    TModbusConnectDataList devices;
    TModbusRequestList presets;
    TModbusRequestList sequence;
    ReadModbusLists(reader, devices, presets, sequence);
    ASSERT_EQ(devices.size(), 1u);
    // The flag is missing from the record and has to keep its default, which is on.
    EXPECT_TRUE(devices[0]->CheckChecksum);
    EXPECT_EQ(devices[0]->Kind, TModbusConnectData::Rtu);
}

} // namespace
