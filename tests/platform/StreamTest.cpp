// Extended conversion and the byte streams.
#include "platform/Stream.h"
#include "platform/MemoryFile.h"
#include "platform/TextLanguage.h"
#include "support/SmallTmpfs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>

namespace {

using Bytes10 = std::array<Byte, ExtendedSize>;

// The array starts zeroed, so a byte the conversion failed to write would compare as 0 and not as
// a random value.
Bytes10 ToBytes(Extended v)
{
    Bytes10 b{};
    ExtendedToBytes(v, b.data());
    return b;
}

struct ExtendedCase {
    const char* name;
    Extended value;   // ignored for NaN rows (they start from the bytes)
    // A NaN equals nothing, not even itself, so these rows are judged by std::isnan and by their
    // bytes alone.
    bool isNaN;
    Bytes10 bytes;
};

const Extended Inf = std::numeric_limits<Extended>::infinity();

// Bytes run from low to high: eight of significand, whose top bit is the explicit leading one,
// then two of sign and exponent, biased by 0x3FFF. Five: 0xA0 on top of the significand is binary
// 1.01, so 1.25; the exponent 0x4001 less 0x3FFF is 2; 1.25 times 4 gives 5. Minus two has 0xC000:
// the sign bit and the exponent 0x4000, so 1.0 times 2.
const ExtendedCase ExtendedCases[] = {
    {"one", 1.0L, false, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
    {"five", 5.0L, false, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40}},
    {"minus two", -2.0L, false, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
    {"zero", 0.0L, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"minus zero", -0.0L, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
    {"plus inf", Inf, false, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    {"minus inf", -Inf, false, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
    {"smallest denormal", std::numeric_limits<Extended>::denorm_min(), false, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"largest finite", std::numeric_limits<Extended>::max(), false,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
    {"quiet NaN with payload", 0, true, {0x34, 0x12, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}},
    {"negative NaN with payload", 0, true, {0x01, 0, 0, 0, 0, 0x55, 0, 0xC0, 0xFF, 0xFF}},
    {"signalling NaN with payload", 0, true, {0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
};

}  // namespace

TEST(Extended, ConvertsToAndFromTheTenStreamBytesBitExactly)
{
    for (const auto& c : ExtendedCases) {
        SCOPED_TRACE(c.name);
        const Extended fromBytes = ExtendedFromBytes(c.bytes.data());
        // Every row makes the trip from bytes to value and back. A detour through double would
        // show here: it drops low significand bits and turns a signalling NaN into a quiet one.
        EXPECT_EQ(ToBytes(fromBytes), c.bytes);
        if (c.isNaN) {
            EXPECT_TRUE(std::isnan(fromBytes));
        } else {
            EXPECT_EQ(ToBytes(c.value), c.bytes);
            EXPECT_EQ(fromBytes, c.value);
            // Needed beside the comparison above because -0.0 == 0.0 holds; only the sign bit
            // tells the two zero rows apart.
            EXPECT_EQ(std::signbit(fromBytes), std::signbit(c.value));
        }
    }
}

// An Extended can take up more memory than its ten bytes of value (16 on 64-bit x86), so copying
// the whole object would run over what follows in a stream buffer. The filler 0xAA in the last six
// bytes would reveal that.
TEST(Extended, TouchesOnlyTenBytes)
{
    std::array<Byte, 16> out;
    out.fill(0xAA);
    ExtendedToBytes(1.0L, out.data());
    for (std::size_t i = ExtendedSize; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xAA) << i;
}

// Reads and writes share one position, so each step here starts where the one before left it;
// inserting a step shifts the numbers expected after it.
TEST(MemoryStream, ReadsWritesAndSeeks)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6);

    // Seek returns the new position: size 6 less 4 is 2, which leaves "cdef" to read.
    EXPECT_EQ(s.Seek(-4, TSeekOrigin::soEnd), 2);
    // Zeroed and longer than the four bytes read, so the text is terminated for the string
    // comparison.
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 4u);   // short read returns what is there
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(s.Read(buf, 1), 0u);

    // From 6 this would land on -4. The refusal is told by the result -1, without an exception,
    // and the position stays as it was.
    EXPECT_EQ(s.Seek(-10, TSeekOrigin::soCurrent), -1);   // before the start
    EXPECT_EQ(s.Position(), 6);

    s.SetPosition(1);
    s.WriteBuffer("XY", 2);   // overwrite in place
    // The size is still 6, so writing at 8 leaves bytes 6 and 7 to be filled with zeros and makes
    // the size 9.
    s.SetPosition(8);
    s.WriteBuffer("Z", 1);    // past the end: gap becomes zeros
    const std::vector<Byte> expected = {'a', 'X', 'Y', 'd', 'e', 'f', 0, 0, 'Z'};
    EXPECT_EQ(s.Bytes(), expected);

    // The position itself is accepted; only the write fails, since adding 2 to the largest Int64
    // would overflow. The content must be untouched afterwards.
    s.SetPosition(std::numeric_limits<Int64>::max());   // a write there cannot wrap around
    EXPECT_THROW(s.WriteBuffer("ab", 2), EStreamError);
    EXPECT_EQ(s.Bytes(), expected);

    // Two of the nine bytes remain, and three are asked for. Read would return the short count;
    // ReadBuffer takes all or raises.
    s.SetPosition(7);
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message, then rethrows, because EXPECT_THROW sees
                // only an exception that leaves the block.
                s.ReadBuffer(buf, 3);
            } catch (const EReadError& e) {
                EXPECT_STREQ(e.what(), SReadError);
                throw;
            }
        },
        EReadError);
}

// Each test gets a fixture, and so a folder, of its own, removed with its content when the fixture
// is destroyed.
class FileStreamTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string Path(const char* name) { return QFile::encodeName(dir.filePath(name)).toStdString(); }
};

// The inner scopes close each stream before the next one opens the same name. Had the second
// fmCreate kept the old content, the size would be 10 and not 2.
TEST_F(FileStreamTest, CreateReplacesAnExistingFile)
{
    const std::string name = Path("a.prj");
    {
        TFileStream f(name, TFileMode::fmCreate);
        f.WriteBuffer("0123456789", 10);
        f.Flush();
    }
    {
        TFileStream f(name, TFileMode::fmCreate);
        f.WriteBuffer("ab", 2);
    }
    TFileStream f(name, TFileMode::fmOpenRead);
    EXPECT_EQ(f.Size(), 2);
    char buf[4] = {};
    f.ReadBuffer(buf, 2);
    EXPECT_STREQ(buf, "ab");
    EXPECT_THROW(f.ReadBuffer(buf, 1), EReadError);
}

TEST_F(FileStreamTest, ReadOnlyStreamRefusesWritesAndFlushReportsThem)
{
    const std::string name = Path("ro.prj");
    { TFileStream(name, TFileMode::fmCreate).WriteBuffer("xyz", 3); }
    TFileStream f(name, TFileMode::fmOpenRead);
    EXPECT_THROW(f.WriteBuffer("q", 1), EStreamError);
    // Flush raises too after the refused write, so a caller that checks only at the end still
    // learns of it.
    EXPECT_THROW(f.Flush(), EStreamError);
    // Read back through QFile, independently of the stream class under test.
    QFile check(QString::fromStdString(name));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("xyz"));
}

TEST_F(FileStreamTest, ReadWriteModeKeepsTheContent)
{
    const std::string name = Path("rw.prj");
    { TFileStream(name, TFileMode::fmCreate).WriteBuffer("hello", 5); }
    {
        TFileStream f(name, TFileMode::fmOpenReadWrite);
        // The seek puts the new byte behind the five that are there, giving 6; a mode that
        // truncated the file would give 1.
        f.Seek(0, TSeekOrigin::soEnd);
        f.WriteBuffer("!", 1);
    }
    TFileStream f(name, TFileMode::fmOpenRead);
    EXPECT_EQ(f.Size(), 6);
}

TEST_F(FileStreamTest, FailureToOpenRaisesWithTheFileName)
{
    // On Linux a plain read-only open of a directory succeeds, so this case holds only if the
    // stream refuses a folder itself.
    QDir(dir.path()).mkdir("folder");
    const struct {
        std::string name;
        TFileMode mode;
    } cases[] = {
        {Path("missing.prj"), TFileMode::fmOpenRead},
        {Path("missing.prj"), TFileMode::fmOpenReadWrite},
        {Path("no/such/folder.prj"), TFileMode::fmCreate},
        {Path("folder"), TFileMode::fmOpenRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TFileStream f(c.name, c.mode);
            ADD_FAILURE() << "opened";
        } catch (const EStreamError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
}

// A write the disk refuses names the file and the system's reason; a file
// in memory needs no folder, so a full temporary folder does not stop it.
TEST_F(FileStreamTest, AFullDiskIsReportedWithTheFileAndTheReason)
{
    const TSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The disk must be full before the stream is created. Creating the empty file still has to
    // work, as it happens outside the try block; the data is what finds no room.
    ASSERT_TRUE(disk.Fill());
    // The name has letters beyond ASCII, so the search in the message also shows that its bytes
    // arrive there unchanged.
    const std::string name = QFile::encodeName(disk.Path() + "/M\u011B\u0159en\u00ED.prj").toStdString();
    TFileStream file(name, TFileMode::fmCreate);
    try {
        file.WriteBuffer("0123456789", 10);
        ADD_FAILURE() << "written";
    } catch (const EStreamError& error) {
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(SystemErrorText(ENOSPC)), std::string::npos) << error.what();
        EXPECT_EQ(error.SystemError(), ENOSPC);
    }
    EXPECT_THROW(file.Flush(), EStreamError);

    const QByteArray oldTemp = qgetenv("TMPDIR");
    // The temporary folder now lies on the full disk, so a memory file that kept its data there
    // could not take the 100000 bytes.
    qputenv("TMPDIR", QFile::encodeName(disk.Path()));
    {
        const TMemoryFile memory;
        const QByteArray bytes(100000, 'z');
        {
            TFileStream stream(memory.Name(), TFileMode::fmCreate);
            stream.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
        }
        // The bytes were written through a separate stream opened by name, yet the memory object
        // sees them.
        EXPECT_EQ(memory.Bytes(), bytes);
        TFileStream again(memory.Name(), TFileMode::fmOpenRead);
        EXPECT_EQ(again.Size(), bytes.size());
    }
    // The environment belongs to the whole process and later tests make temporary folders, so it
    // is put back. A variable that was unset reads as empty and is removed, not set to an empty
    // text.
    if (oldTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}
