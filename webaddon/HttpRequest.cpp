/*
 * Cuts the bytes of a connection into HTTP requests and takes query strings apart. Append adds
 * received bytes, and Next works through the states RequestLine, Headers and Body until a request
 * is complete, more bytes are needed or an error is found. All states read from bytes_, where
 * start_ marks how far it is consumed, so several requests may wait in it. An error is final: the
 * buffer is dropped, further bytes are ignored and later calls of Next report 400. The query
 * functions use none of this state and split the raw text at its separators before any decoding.
 */
#include "webaddon/HttpRequest.h"

#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>

namespace {

int HttpHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A form component as the program decodes it: "%" and two hexadecimal
// digits that byte, "+" a blank, any other "%" itself.
std::string AsTheProgramDecodes(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // high stays -1 unless two characters follow the "%", so a "%4" at the end of the text
        // comes out as it is.
        const int high = text[i] == '%' && i + 2 < text.size() ? HttpHexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HttpHexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

bool IsTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Only A to Z are changed, whatever the locale, so bytes beyond ASCII in a value stay as they are.
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The path of a target decoded; 400 for broken escapes, NUL and control
// bytes, which no file name of ours holds.
std::optional<std::string> DecodePath(std::string_view raw)
{
    std::string path;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            // Two characters must follow: "%41" at the end of the text passes with i + 2 one below
            // the size, "%4" is refused.
            if (i + 2 >= raw.size())
                return std::nullopt;
            const int high = HttpHexDigit(raw[i + 1]);
            const int low = HttpHexDigit(raw[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so "%0A" is refused like a raw line feed; likewise "%5C" becomes
        // "/" below, just as a raw backslash does.
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return std::nullopt;
        // The pages name their pictures with Windows separators.
        path += c == '\\' ? '/' : c;
    }
    return path;
}

// Expects the decoded path, so that "%2e%2e" and "..%5C" are recognised too. Whole segments are
// compared: "/a/../b" is found, "/a..b" is not.
bool HasDotSegment(std::string_view path)
{
    std::size_t at = 0;
    // With "<=" the empty segment after a closing "/" is visited as well; at then becomes size + 1
    // and ends the loop.
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view segment = path.substr(at, end - at);
        if (segment == "." || segment == "..")
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

void THttpRequestParser::Append(const char* data, std::size_t size)
{
    if (state_ == Failed)
        return;
    // Consumed bytes are erased here and not after each line, so the rest of the buffer is moved
    // at most once per call.
    if (start_ > 0) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    bytes_.append(data, size);
}

// Takes one line off the buffer without its LF or CR LF. Without a line feed nothing is consumed,
// so the next call searches the same bytes again. The caller must pass tooLong as false, since it
// is not cleared on every path.
std::optional<std::string> THttpRequestParser::TakeLine(bool& tooLong)
{
    const std::size_t feed = bytes_.find('\n', start_);
    // Room for the line and its CR LF. With a MaxLine of 100, 101 bytes without a line feed may
    // still be 100 and a CR, while 102 cannot become a valid line. A line of 101 bytes without CR
    // passes this limit and is caught by the size test at the end.
    const std::size_t limit = MaxLine + 2;
    if (feed == std::string::npos) {
        tooLong = bytes_.size() - start_ >= limit;
        return std::nullopt;
    }
    std::size_t length = feed - start_;
    if (length >= limit) {
        tooLong = true;
        return std::nullopt;
    }
    if (length > 0 && bytes_[feed - 1] == '\r')
        --length;
    std::string line = bytes_.substr(start_, length);
    start_ = feed + 1;
    if (line.size() > MaxLine)
        tooLong = true;
    return line;
}

THttpRequestParser::TResult THttpRequestParser::Fail(int status)
{
    state_ = Failed;
    bytes_.clear();
    start_ = 0;
    return {TResult::Error, {}, status};
}

// Leaves bytes_ and start_ alone, because the next request may already be in the buffer.
void THttpRequestParser::Reset()
{
    state_ = RequestLine;
    headers_ = 0;
    contentLength_.reset();
    http11_ = false;
    host_ = false;
    connection_.clear();
    request_ = {};
}

int THttpRequestParser::ReadRequestLine(const std::string& line)
{
    const std::size_t first = line.find(' ');
    // npos is passed on as it is; npos + 1 would wrap to 0 and search the line from its start.
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    // Exactly two blanks are accepted, so neither a doubled blank nor a line without a version
    // gets through.
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return 400;
    const std::string method = line.substr(0, first);
    const std::string target = line.substr(first + 1, second - first - 1);
    const std::string version = line.substr(second + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar))
        return 400;
    // "HTTP/2.0" is answered with 505, while "FTP/1.0" is no HTTP version at all and gets 400.
    if (version == "HTTP/1.1")
        http11_ = true;
    else if (version != "HTTP/1.0")
        return version.starts_with("HTTP/") ? 505 : 400;
    if (target.empty() || target.front() != '/' || target.find('#') != std::string::npos)
        return 400;
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) >= 127)
            return 400;
    // Split before decoding, so an escaped "%3F" stays part of the path. The query is kept with
    // its escapes.
    const std::size_t question = target.find('?');
    const std::optional<std::string> path = DecodePath(std::string_view(target).substr(0, question));
    if (!path)
        return 400;
    request_.Method = method;
    request_.Path = *path;
    // Only noted here; the request is still delivered, and its receiver has to look at the flag.
    request_.LeavesFolder = HasDotSegment(*path);
    if (question != std::string::npos)
        request_.Query = target.substr(question + 1);
    return 0;
}

int THttpRequestParser::ReadHeader(const std::string& line)
{
    if (++headers_ > MaxHeaders)
        return 431;
    // Folded lines are gone from HTTP/1.1; a blank before the colon is
    // refused as the standard asks.
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos)
        return 400;
    const std::string_view name(line.data(), colon);
    // A blank is no token character, so "Host : x" and a folded line such as " x: y" both fail
    // here.
    if (!std::all_of(name.begin(), name.end(), IsTokenChar))
        return 400;
    const std::string_view value = TrimBlanks(std::string_view(line).substr(colon + 1));
    for (const char c : value)
        if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127)
            return 400;
    const std::string key = LowerAscii(name);
    if (key == "content-length") {
        std::size_t length = 0;
        const bool digits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Twelve digits are far above MaxBody and far below an overflow.
        if (value.empty() || !digits)
            return 400;
        // Counts digits, not the value: thirteen digits give 413 even when they are leading zeros.
        if (value.size() > 12)
            return 413;
        std::from_chars(value.data(), value.data() + value.size(), length);
        // A repeated length is accepted when the numbers agree, so "5" and "05" go together, "5"
        // and "6" do not.
        if (contentLength_ && *contentLength_ != length)
            return 400;
        contentLength_ = length;
    } else if (key == "transfer-encoding") {
        // No request of the pages has a body; one of unknown length could
        // not be skipped safely.
        return 501;
    } else if (key == "host") {
        // A second Host is refused even when it names the same host.
        if (host_)
            return 400;
        host_ = true;
        request_.Host = std::string(value);
    } else if (key == "origin") {
        request_.Origin = std::string(value);
    } else if (key == "referer") {
        request_.Referer = std::string(value);
    } else if (key == "connection") {
        connection_ = LowerAscii(value);
    }
    return 0;
}

THttpRequestParser::TResult THttpRequestParser::Next()
{
    while (state_ != Failed) {
        if (state_ == Body) {
            // contentLength_ always has a value in this state, as the end of the headers fills it
            // in. The body is awaited in full and then skipped; its bytes are not handed on.
            if (bytes_.size() - start_ < *contentLength_)
                return {};
            start_ += *contentLength_;
            // Moved out first, because Reset empties request_ for the next one.
            THttpRequest request = std::move(request_);
            Reset();
            // Asked only once the request is complete, so a POST with a malformed header gets the
            // status for the header and not 405.
            if (request.Method != "GET" && request.Method != "HEAD")
                return Fail(405);
            return {TResult::Complete, std::move(request), 0};
        }
        bool tooLong = false;
        std::optional<std::string> line = TakeLine(tooLong);
        if (tooLong)
            return Fail(state_ == RequestLine ? 414 : 431);
        // What has arrived of the line stays in the buffer, and the state is kept; the next call
        // goes on from there after another Append.
        if (!line)
            return {};
        if (state_ == RequestLine) {
            // Blank lines before a request are tolerated (after a body
            // some clients add one).
            if (line->empty())
                continue;
            if (const int status = ReadRequestLine(*line))
                return Fail(status);
            state_ = Headers;
        } else if (line->empty()) {
            // host_ tells that the header was there, so an empty Host value is enough. HTTP/1.0
            // requests may come without one.
            if (http11_ && !host_)
                return Fail(400);
            if (contentLength_.value_or(0) > MaxBody)
                return Fail(413);
            // Without a Content-Length the body counts as 0 bytes, so the next pass of the loop
            // completes the request without waiting for more.
            contentLength_ = contentLength_.value_or(0);
            // HTTP/1.1 connections stay open unless "close" is named, HTTP/1.0 ones close unless
            // "keep-alive" is. connection_ is already in lower case.
            request_.KeepAlive = http11_ ? connection_.find("close") == std::string::npos
                                         : connection_.find("keep-alive") != std::string::npos;
            state_ = Body;
        } else if (const int status = ReadHeader(*line)) {
            return Fail(status);
        }
    }
    return {TResult::Error, {}, 400};
}

// The first field of that name wins, and its value is returned still escaped. In "a=1&b&c=" the
// name a gives "1", b and c give an empty string, and d gives nullopt, so a missing field can be
// told from an empty one.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name)
{
    std::size_t at = 0;
    while (at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string_view field = query.substr(at, end - at);
        const std::size_t equals = field.find('=');
        if (field.substr(0, equals) == name)
            return std::string(equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
        at = end + 1;
    }
    return std::nullopt;
}

// Drops each field of that name and joins the others, escapes untouched: "a=1&b=2&a=3" without a
// is "b=2". The name is compared in its raw form, so one written with escapes is not matched.
std::string QueryWithout(std::string_view query, std::string_view name)
{
    std::string kept;
    std::size_t at = 0;
    while (at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string_view field = query.substr(at, end - at);
        if (field.substr(0, field.find('=')) != name) {
            if (!kept.empty())
                kept += '&';
            kept += field;
        }
        at = end + 1;
    }
    return kept;
}

// Stricter than AsTheProgramDecodes, as a broken escape gives nullopt and not a literal "%".
// Unlike DecodePath it lets control bytes through and turns "+" into a blank.
std::optional<std::string> DecodeQueryComponent(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HttpHexDigit(text[i + 1]);
            const int low = HttpHexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

std::optional<int> QueryNumber(std::string_view text)
{
    int value = 0;
    // Nine digits make at most 999999999, which fits an int.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" is caught by the end
    // pointer; it also reads a minus sign, hence the test for negative values.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Rewrites the escapes of a query from UTF-8 to the program's ANSI text, part by part between "&"
// and "=". With Windows-1252 as that text, "n=%C3%A9" becomes "n=%E9"; an "%E9" that came that way
// is no valid UTF-8, is read as a single byte and stays "%E9".
std::string ProgramQuery(std::string_view query)
{
    std::string result;
    result.reserve(query.size());
    std::size_t start = 0;
    while (start <= query.size()) {
        // The raw text is searched, so an escaped "%26" does not split a part.
        const std::size_t end = std::min(query.find_first_of("&=", start), query.size());
        const std::string_view part = query.substr(start, end - start);
        // The bytes the program would take from the part as it came, also
        // where an escape is broken: those beyond ASCII go as its text.
        const std::string bytes = AsTheProgramDecodes(part);
        const bool ascii =
            std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            // Added as it came, so "+", escapes and even broken escapes in a plain ASCII part are
            // not altered.
            result += part;
        } else {
            // Bytes that are no UTF-8 were written in Windows-1252, each byte
            // one character: a 0x81 among them begins no letter. A mark at
            // the start of UTF-8 is a character the sender typed.
            QStringDecoder utf8(QStringDecoder::Utf8,
                                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            // The decoder works only when its result is converted to QString; with auto here,
            // hasError below would be asked before anything was decoded.
            const QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            const AnsiString kept = utf8.hasError() ? TDeviceBytes(bytes).Text() : QStringToAnsi(text);
            for (const char c : kept) {
                const auto byte = static_cast<unsigned char>(c);
                // All but ASCII letters and digits are escaped, so a decoded "&" or "=" cannot
                // turn into a separator, and a blank that came as "+" leaves as "%20".
                if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                    result += c;
                else
                    result += "%" + std::string(1, "0123456789ABCDEF"[byte >> 4]) + "0123456789ABCDEF"[byte & 15];
            }
        }
        // The separator is copied as found, which keeps empty parts: "a=&&b" comes out unchanged.
        if (end < query.size())
            result += query[end];
        start = end + 1;
    }
    return result;
}
