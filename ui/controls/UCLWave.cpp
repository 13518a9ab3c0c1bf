/*
 * Reads the bytes of a RIFF WAVE file into memory, checks them and writes them back bare, behind a
 * 32-bit size or as a compressed block. The loads all end in LoadFromStreamSize, which tests the
 * header before SetData replaces the held bytes, so a load that throws leaves the wave as it was.
 * A compressed block is first expanded into a memory stream and then takes the same path. FHasData
 * is kept beside the bytes because a wave may hold a block that is empty.
 */
#include "ui/controls/UCLWave.h"

#include "platform/SafeSave.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLLZRW.h"
#include "ui/controls/UCLStreamUtils.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* SInvalidWaveData = "TUCLWave: keine gültigen Wave-Daten"_utf8;
constexpr const char* SWaveTooShort = "GetWaveData: Wave-Daten zu kurz";

}   // namespace

// The cursor passes 4+4+4+4+4+12+2 = 34 bytes, the least a wave needs here. Tags are compared as
// they are reached, so "RIFF" alone raises at the next field, while "ABCD" is just false.
bool CheckWaveHeader(const std::vector<Byte>& Data)
{
    if (Data.empty())
        return false;
    std::size_t pos = 0;
    auto next = [&](std::size_t n) {
        if (pos + n > Data.size())
            throw EErrorCheckingWave(SWaveTooShort);
        const Byte* at = Data.data() + pos;
        pos += n;
        return at;
    };
    if (std::memcmp(next(4), "RIFF", 4) != 0)
        return false;
    next(4);   // RIFF size
    if (std::memcmp(next(4), "WAVE", 4) != 0)
        return false;
    if (std::memcmp(next(4), "fmt ", 4) != 0)
        return false;
    next(4);    // format chunk size
    next(12);   // format tag, channels, sample rate, byte rate
    next(2);    // block alignment
    return true;
}

void TUCLWave::SetData(std::vector<Byte> Data)
{
    FData = std::move(Data);
    FHasData = true;
    Changed();
}

void TUCLWave::Clear()
{
    FData.clear();
    FHasData = false;
    Changed();
}

void TUCLWave::LoadFromStreamSize(Integer Count, TStream& Stream)
{
    // Comes before the range check and the header check, so a stored size of 0 clears the wave and
    // raises nothing.
    if (Stream.Size() == 0 || Count == 0) {
        Clear();
        return;
    }
    // Count is compared with what is left before the buffer is allocated: a damaged size of
    // 0x7FFFFFFF in a short stream raises here and does not ask for 2 GB first.
    if (Count < 0 || Count > Stream.Size() - Stream.Position())
        throw EReadError(SReadError);
    std::vector<Byte> bytes(std::size_t(Count), 0);
    Stream.ReadBuffer(bytes.data(), bytes.size());
    if (!CheckWaveHeader(bytes))
        throw EInvalidWave(SInvalidWaveData);
    SetData(std::move(bytes));
}

void TUCLWave::LoadFromStream(TStream& Stream)
{
    // A position beyond the end would give a negative rest; it is taken as 0, which clears the
    // wave.
    const Int64 rest = std::max<Int64>(0, Stream.Size() - Stream.Position());
    if (rest > 0x7FFFFFFF)   // more than a wave's 32-bit sizes can describe
        throw EInvalidWave(SInvalidWaveData);
    LoadFromStreamSize(Integer(rest), Stream);
}

void TUCLWave::LoadFromFile(const std::string& FileName)
{
    TFileStream file(FileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

TUCLWave* TUCLWave::CreateFromFile(const std::string& FileName)
{
    // The caller owns the returned wave; when loading throws it is deleted here, as nobody else
    // has the pointer yet.
    auto* wave = new TUCLWave();
    try {
        wave->LoadFromFile(FileName);
    } catch (...) {
        delete wave;
        throw;
    }
    return wave;
}

void TUCLWave::WriteToStream(TStream& Stream, bool WithSize)
{
    // Writing turns a wave without data into one that holds an empty block; IsEmpty stays true,
    // since it also looks at the bytes. SaveCompressed does not come through here and leaves the
    // flag alone.
    FHasData = true;
    if (WithSize)
        WriteStreamInteger(Stream, Integer(FData.size()));
    Stream.WriteBuffer(FData.data(), FData.size());
}

void TUCLWave::SaveToStream(TStream& Stream)
{
    WriteToStream(Stream, false);
}

void TUCLWave::SaveToFile(const std::string& FileName)
{
    // Written beside the target and renamed over it, so a failed save leaves
    // the old file whole.
    TSaveBeside save(QByteArray::fromStdString(FileName));
    const std::string shownName = QFile::decodeName(QByteArray::fromStdString(FileName)).toStdString();
    if (!save.IsOpen()) {
        const int err = save.Error();
        throw EStreamError(err == ELOOP ? SaveErrorMessage(shownName, err) : FileErrorMessage(FileName, true, err), err);
    }
    {
        // The stream lives only in this block, so it is gone before Commit renames; an exception
        // while writing skips the Commit.
        TFileStream file(save.Release(), save.Temporary().toStdString());
        SaveToStream(file);
        file.Flush();
    }
    if (!save.Commit()) {
        // Read before anything else, because building the message could overwrite errno.
        const int err = errno;
        throw EStreamError(SaveErrorMessage(shownName, err), err);
    }
}

void TUCLWave::LoadSized(TStream& Stream)
{
    const Integer size = ReadStreamInteger(Stream);
    LoadFromStreamSize(size, Stream);
}

void TUCLWave::SaveCompressed(TStream& Stream)
{
    WriteStreamData(Stream, FData, true);
}

void TUCLWave::LoadCompressed(TStream& Stream)
{
    TMemoryStream expanded(ReadStreamData(Stream, true));
    LoadFromStream(expanded);
}

void TUCLWave::Assign(const TUCLObject& Source)
{
    if (&Source == this)
        return;
    if (auto* wave = dynamic_cast<const TUCLWave*>(&Source)) {
        // The bytes are copied, so later changes to one wave do not reach the other.
        FData = wave->FData;
        FHasData = wave->FHasData;
        Changed();
        return;
    }
    TUCLObject::Assign(Source);
}

void WriteStreamWave(TStream& Stream, TUCLWave& Wave, bool Compressed)
{
    if (Compressed)
        Wave.SaveCompressed(Stream);
    else
        Wave.SaveSized(Stream);
}

void ReadStreamWave(TStream& Stream, TUCLWave& Wave, bool Compressed)
{
    // A block that holds no wave is damaged data like any other to the
    // containers reading it.
    try {
        if (Compressed)
            Wave.LoadCompressed(Stream);
        else
            Wave.LoadSized(Stream);
    } catch (const EInvalidWave&) {
        // The two wave exceptions are siblings under std::runtime_error, so each needs a handler
        // of its own.
        throw EReadError(SReadError);
    } catch (const EErrorCheckingWave&) {
        throw EReadError(SReadError);
    }
}
