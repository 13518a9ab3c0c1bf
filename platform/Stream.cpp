/*
 * Carries typed values between the program and byte streams: TWriter gathers tagged values in a
 * buffer and hands it to a TStream, TReader fetches blocks from one and takes the values apart
 * again. The streams report a short transfer by its count, which ReadBuffer and WriteBuffer turn
 * into exceptions. Because of the buffers, the stream's own position lags behind a writer and runs
 * ahead of a reader until they are flushed or destroyed. Both use the stream in their destructors,
 * so it must outlive them.
 */
#include "platform/Stream.h"

#include "platform/AnsiUtf8.h"
#include "platform/NamedFile.h"
#include "platform/StoredLimits.h"

#include "platform/TextLanguage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Extended

// x87 extended precision: 64-bit mantissa with explicit integer bit, 15-bit
// exponent, sign; stored little-endian in the first 10 bytes of the object.
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384 && sizeof(Extended) >= ExtendedSize,
              "Extended must be the x87 80-bit format");

void ExtendedToBytes(Extended value, Byte out[ExtendedSize])
{
    // The object can be larger than ten bytes; what follows is padding and must not reach the
    // stream.
    std::memcpy(out, &value, ExtendedSize);
}

Extended ExtendedFromBytes(const Byte in[ExtendedSize])
{
    Extended value{};   // padding bytes stay zero
    std::memcpy(&value, in, ExtendedSize);
    return value;
}

EFilerError::EFilerError(const std::string& message, int systemError)
    : std::runtime_error(TranslateLibraryMessage(message)), systemError_(systemError)
{
}

// ---------------------------------------------------------------------------
// TStream

Int64 TStream::Size()
{
    // The size is found by moving to the end, so the old position is noted first and restored
    // afterwards.
    const Int64 pos = Position();
    const Int64 size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(pos);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    // When this throws, the position has already moved by the bytes that did arrive, and they are
    // in the buffer.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    // Cleared so that a reason left by some earlier call is not reported as the cause of this
    // write.
    errno = 0;
    if (Write(buffer, count) == count)
        return;
    // A file that took less (a full disk, a quota) is named with the
    // system's reason, which its write left in errno.
    const int err = errno;
    // Only a file stream has a name to report, and without an errno the plain message below is
    // used.
    if (const auto* file = dynamic_cast<const TFileStream*>(this); file && err != 0)
        throw EStreamError(TranslateLibraryMessage(SWriteError) + ": " + file->FileName() + ": " + SystemErrorText(err),
                           err);
    throw EStreamError(SWriteError);
}

// ---------------------------------------------------------------------------
// TMemoryStream

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // A seek may have put the position past the end; the subtraction below would then wrap around
    // to a huge count.
    if (pos_ >= data_.size())
        return 0;
    const std::size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    // No wrap-around of pos_ + count after a far seek.
    if (count == 0 || pos_ > data_.max_size() || count > data_.max_size() - pos_)
        return 0;
    // The data grows but never shrinks here. With 4 bytes stored, position 6 and count 2, the size
    // becomes 8 and bytes 4 and 5 are zero; a write within the present size just overwrites.
    if (data_.size() < pos_ + count)
        data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
    return count;
}

Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin)
{
    Int64 base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = static_cast<Int64>(pos_); break;
    case TSeekOrigin::soEnd: base = static_cast<Int64>(data_.size()); break;
    }
    Int64 target = 0;
    // Both an overflow and a target before the start return before pos_ is assigned, so the
    // position stays as it was.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    pos_ = static_cast<std::size_t>(target);
    return target;
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
    case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
    }
    int err = 0;
    if (mode == TFileMode::fmOpenRead) {
        // Projects, macros and libraries come from anyone: a regular file
        // only, opened without waiting.
        TNamedFile file(QByteArray::fromStdString(fileName), MaxStreamedFileBytes);
        err = file.Error();
        fd_ = file.TakeDescriptor();
    } else {
        // A signal can interrupt the open before it has done anything, so it is tried again. The
        // permissions 0666 are further narrowed by the process's umask.
        do {
            fd_ = ::open(fileName.c_str(), flags, 0666);
        } while (fd_ < 0 && errno == EINTR);
        err = fd_ < 0 ? errno : 0;
    }
    // A folder opens read-only on Linux; it is not a file the program can read.
    struct stat st {};
    // The descriptor must be closed here: the constructor throws below, and the destructor does
    // not run for an object whose constructor threw. Setting fd_ to -1 is what leads to that
    // throw.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        err = EISDIR;
    }
    if (fd_ < 0)
        throw EStreamError(FileErrorMessage(fileName, mode == TFileMode::fmCreate, err), err);
}

// From here on the stream owns the descriptor and closes it in its destructor.
TFileStream::TFileStream(int fd, const std::string& fileName) : fileName_(fileName), fd_(fd) {}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    // One read may deliver less than asked, so the loop goes on until the count is met. The end of
    // the file and an error both end it early, and the caller sees only the lower count.
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Never reset, so Flush still reports the loss after later writes have succeeded.
            writeFailed_ = true;
            // A write of zero bytes sets no errno; WriteBuffer needs one to name the file and the
            // reason.
            if (n == 0)
                errno = EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin)
{
    int whence = SEEK_SET;
    switch (origin) {
    case TSeekOrigin::soBeginning: whence = SEEK_SET; break;
    case TSeekOrigin::soCurrent: whence = SEEK_CUR; break;
    case TSeekOrigin::soEnd: whence = SEEK_END; break;
    }
    // lseek returns -1 and leaves the offset alone for a target before the start, just as Seek
    // promises.
    return ::lseek(fd_, offset, whence);
}

void TFileStream::Flush()
{
    // Asked before the sync, because fsync can succeed for the bytes that did arrive while others
    // are missing.
    if (writeFailed_)
        throw EStreamError(TranslateLibraryMessage(SWriteError) + ": " + fileName_);
    if (::fsync(fd_) != 0 && errno != EINVAL)   // EINVAL: special files cannot sync
        throw EStreamError(TranslateLibraryMessage(SWriteError) + ": " + fileName_ + ": " + SystemErrorText(errno));
}

// ---------------------------------------------------------------------------
// TWriter

namespace {

// Little-endian bytes of the low `size` bytes of value.
void PutLE(Byte* out, Int64 value, std::size_t size)
{
    // Unsigned, so the shifts work on the plain bit pattern: -2 in two bytes becomes FE FF.
    auto u = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < size; ++i, u >>= 8)
        out[i] = static_cast<Byte>(u & 0xFF);
}

// Sign-extended value of `size` little-endian bytes.
Int64 GetLE(const Byte* in, std::size_t size)
{
    std::uint64_t u = 0;
    for (std::size_t i = size; i-- > 0;)
        u = (u << 8) | in[i];
    // Moves the sign bit of the short value to bit 63, and the signed shift back spreads it. FE FF
    // gives 0xFFFE, is shifted by 48 both ways and ends as -2. The size must be 1 to 8; with 0 the
    // shift would be 64, which is undefined.
    const unsigned shift = 64 - 8 * static_cast<unsigned>(size);
    return static_cast<Int64>(u << shift) >> shift;
}

}  // namespace

TWriter::TWriter(TStream& stream, std::size_t bufSize) : stream_(stream), bufSize_(bufSize)
{
    buf_.reserve(bufSize_);
}

TWriter::~TWriter()
{
    try {
        FlushBuffer();
    } catch (...) {
        // Cannot raise here; TFileStream::Flush reports the failed write.
    }
}

void TWriter::FlushBuffer()
{
    if (buf_.empty())
        return;
    // Emptied either way: a failed write is reported once, not again by the destructor.
    try {
        stream_.WriteBuffer(buf_.data(), buf_.size());
    } catch (...) {
        buf_.clear();
        throw;
    }
    buf_.clear();
}

void TWriter::Write(const void* buffer, std::size_t count)
{
    // What is buffered goes out first, so the bytes keep their order even when a large block
    // bypasses the buffer. With a size of 2000 and 1990 bytes waiting, 20 more cause a flush and
    // are then buffered, while 3000 more cause a flush and go straight to the stream.
    if (buf_.size() + count > bufSize_) {
        FlushBuffer();
        if (count >= bufSize_) {
            stream_.WriteBuffer(buffer, count);
            return;
        }
    }
    const auto* p = static_cast<const Byte*>(buffer);
    buf_.insert(buf_.end(), p, p + count);
}

void TWriter::WriteValue(TValueType type)
{
    const Byte tag = static_cast<Byte>(type);
    Write(&tag, 1);
}

void TWriter::WriteInteger(Int64 value)
{
    Byte bytes[9];
    std::size_t size = 0;
    TValueType type;
    // The shortest form is chosen by range: 127 is stored as 02 7F, 128 needs the next form and is
    // stored as 03 80 00.
    if (value >= -128 && value <= 127) {
        type = TValueType::vaInt8;
        size = 1;
    } else if (value >= -32768 && value <= 32767) {
        type = TValueType::vaInt16;
        size = 2;
    } else if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max()) {
        type = TValueType::vaInt32;
        size = 4;
    } else {
        type = TValueType::vaInt64;
        size = 8;
    }
    bytes[0] = static_cast<Byte>(type);
    PutLE(bytes + 1, value, size);
    Write(bytes, size + 1);
}

void TWriter::WriteBoolean(bool value)
{
    // The tag is the value itself; no further byte follows.
    WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TWriter::WriteFloat(Extended value)
{
    Byte bytes[1 + ExtendedSize];
    bytes[0] = static_cast<Byte>(TValueType::vaExtended);
    ExtendedToBytes(value, bytes + 1);
    Write(bytes, sizeof bytes);
}

void TWriter::WriteString(const AnsiString& value)
{
    Byte head[5];
    std::size_t headSize = 0;
    // A text of 255 bytes has the head 06 FF, one of 256 bytes the head 0C 00 01 00 00. A text too
    // long for either form is refused before any of its bytes are written.
    if (value.size() <= 255) {
        head[0] = static_cast<Byte>(TValueType::vaString);
        head[1] = static_cast<Byte>(value.size());
        headSize = 2;
    } else {
        if (value.size() > std::numeric_limits<std::uint32_t>::max())
            throw EStreamError(SWriteError);   // the length field has 32 bits
        head[0] = static_cast<Byte>(TValueType::vaLString);
        PutLE(head + 1, static_cast<Int64>(value.size()), 4);
        headSize = 5;
    }
    Write(head, headSize);
    Write(value.data(), value.size());
}

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(TStream& stream, std::size_t bufSize) : stream_(stream), buf_(std::max<std::size_t>(bufSize, 1))
{
}

// With 2000 bytes fetched and 37 used, the stream is moved back by 1963, so another reader can go
// on from there. On a stream that cannot seek, the unread bytes are gone.
TReader::~TReader()
{
    const std::size_t unread = bufEnd_ - bufPos_;
    if (unread == 0)
        return;
    try {
        stream_.Seek(-static_cast<Int64>(unread), TSeekOrigin::soCurrent);
    } catch (...) {
        // A destructor cannot raise; the stream keeps its read-ahead position.
    }
}

bool TReader::FillBuffer()
{
    // Overwrites the buffer, so it is called only once all the bytes in it are used up. The stream
    // may deliver fewer bytes than the buffer holds; only none at all counts as the end.
    bufPos_ = 0;
    bufEnd_ = stream_.Read(buf_.data(), buf_.size());
    return bufEnd_ != 0;
}

bool TReader::EndOfStream()
{
    // This may fetch the next block from the stream, but the bytes stay in the buffer for the next
    // read.
    return bufPos_ >= bufEnd_ && !FillBuffer();
}

void TReader::Read(void* buffer, std::size_t count)
{
    auto* p = static_cast<Byte*>(buffer);
    // With 100 bytes buffered, a buffer of 2000 and 2500 wanted, the first pass copies 100 and the
    // second reads the other 2400 directly. With 1500 wanted, the second pass refills the buffer
    // and copies 1400 from it. The direct way is taken only with an empty buffer, or bytes would
    // be skipped.
    while (count > 0) {
        if (bufPos_ >= bufEnd_) {
            // Large blocks go straight to the caller's memory.
            if (count >= buf_.size()) {
                stream_.ReadBuffer(p, count);
                return;
            }
            if (!FillBuffer())
                throw EReadError(SReadError);
        }
        const std::size_t n = std::min(count, bufEnd_ - bufPos_);
        std::memcpy(p, buf_.data() + bufPos_, n);
        bufPos_ += n;
        p += n;
        count -= n;
    }
}

Byte TReader::ReadByte()
{
    if (bufPos_ >= bufEnd_ && !FillBuffer())
        throw EReadError(SReadError);
    return buf_[bufPos_++];
}

TValueType TReader::ReadValue()
{
    // The byte is not checked here; a tag that does not fit is rejected by the method that
    // expected another one.
    return static_cast<TValueType>(ReadByte());
}

TValueType TReader::NextValue()
{
    const TValueType type = ReadValue();
    // Stepping back one byte is possible even after a refill, since ReadByte has just taken the
    // tag from this buffer.
    --bufPos_;
    return type;
}

// The tag must already be consumed. With a tag that is not an integer's this throws before any
// byte of the value is read.
Int64 TReader::ReadIntegerBody(TValueType type)
{
    std::size_t size = 0;
    switch (type) {
    case TValueType::vaInt8: size = 1; break;
    case TValueType::vaInt16: size = 2; break;
    case TValueType::vaInt32: size = 4; break;
    case TValueType::vaInt64: size = 8; break;
    default: throw EReadError(SInvalidPropertyValue);
    }
    Byte bytes[8];
    Read(bytes, size);
    return GetLE(bytes, size);
}

Integer TReader::ReadInteger()
{
    const TValueType type = ReadValue();
    // Refused even if the number would fit, so the cast below cannot cut anything off: the other
    // forms hold at most 32 bits.
    if (type == TValueType::vaInt64)
        throw EReadError(SInvalidPropertyValue);
    return static_cast<Integer>(ReadIntegerBody(type));
}

Integer TReader::ReadIntegerWithin(Integer min, Integer max, const std::function<AnsiString()>& field)
{
    // The number is consumed before it is checked, so after a refusal the reader stands behind it.
    return StoredWithin(ReadInteger(), min, max, TOutside::Refuse, field);
}

Int64 TReader::ReadInt64()
{
    return ReadIntegerBody(ReadValue());
}

bool TReader::ReadBoolean()
{
    switch (ReadValue()) {
    case TValueType::vaTrue: return true;
    case TValueType::vaFalse: return false;
    default: throw EReadError(SInvalidPropertyValue);
    }
}

Extended TReader::ReadFloat()
{
    const TValueType type = ReadValue();
    // An integer loses nothing on this way, as the 64-bit mantissa holds each Int64 exactly.
    if (type != TValueType::vaExtended)
        return static_cast<Extended>(ReadIntegerBody(type));
    Byte bytes[ExtendedSize];
    Read(bytes, sizeof bytes);
    return ExtendedFromBytes(bytes);
}

AnsiString TReader::ReadString()
{
    std::size_t length = 0;
    switch (ReadValue()) {
    case TValueType::vaString:
        length = ReadByte();
        break;
    case TValueType::vaLString: {
        Byte bytes[4];
        Read(bytes, sizeof bytes);
        // GetLE extends the sign, so a length from 2 GB up comes back negative; the cast restores
        // it, FF FF FF FF being 4294967295 and not -1.
        length = static_cast<std::uint32_t>(GetLE(bytes, 4));
        break;
    }
    default:
        throw EReadError(SInvalidPropertyValue);
    }
    // The length comes from the file: grow the string only as the bytes
    // actually arrive, so a damaged length fails as a short stream instead of
    // allocating up to 4 GB first.
    constexpr std::size_t Chunk = 64 * 1024;
    AnsiString result;
    result.reserve(std::min(length, Chunk));
    // A length of 150000 is read in steps of 65536, 65536 and 18928 bytes. If the stream ends
    // before that, Read throws and the partial text is dropped.
    while (result.size() < length) {
        const std::size_t old = result.size();
        const std::size_t n = std::min(length - old, Chunk);
        result.resize(old + n);
        Read(result.data() + old, n);
    }
    // Projects, macros and libraries saved before keep letters in the earlier form.
    if (result.find(AnsiLetterMark) != AnsiString::npos)
        result = AnsiFromStoredText(result);
    return result;
}
