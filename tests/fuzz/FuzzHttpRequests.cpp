// What browsers send the web-server add-on: bytes of HTTP requests, cut into
// pieces of a size the first input byte chooses (1..256), as a connection
// delivers them. Every request read is a GET or HEAD whose path starts with
// "/" and holds no control byte, and is marked when a segment leaves the
// folder; every refusal carries one of the statuses the add-on answers and
// ends the reading; no more requests come out than the bytes can hold. A
// query handed on to the program keeps its fields and their order (the
// same "&" and "=" at the same places between the parts), an ASCII one
// goes unchanged, and it carries no byte a query may not hold.
#include "FuzzCheck.h"

#include "webaddon/HttpRequest.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

bool HasControlByte(const std::string& text, bool blankToo)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || (blankToo && (u == 32 || u > 127)))
            return true;
    }
    return false;
}

bool LeavesFolder(const std::string& path)
{
    return path == "/." || path == "/.." || path.find("/./") != std::string::npos ||
           path.find("/../") != std::string::npos || path.ends_with("/.") || path.ends_with("/..");
}

std::string Separators(const std::string& query)
{
    std::string marks;
    for (const char c : query)
        if (c == '&' || c == '=')
            marks += c;
    return marks;
}

void CheckProgramQuery(const std::string& query)
{
    const std::string handed = ProgramQuery(query);
    FUZZ_CHECK(Separators(handed) == Separators(query));
    FUZZ_CHECK(!HasControlByte(handed, true));
    if (std::all_of(query.begin(), query.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        query.find('%') == std::string::npos)
        FUZZ_CHECK(handed == query);
}

void CheckRequest(const THttpRequest& request)
{
    FUZZ_CHECK(request.Method == "GET" || request.Method == "HEAD");
    FUZZ_CHECK(!request.Path.empty() && request.Path.front() == '/');
    FUZZ_CHECK(!HasControlByte(request.Path, false));
    FUZZ_CHECK(request.Path.find('\\') == std::string::npos);
    FUZZ_CHECK(request.LeavesFolder == LeavesFolder(request.Path));
    FUZZ_CHECK(!HasControlByte(request.Query, true));
    for (const char* name : {"ClientNo", "FPLNo", "Control", "Action"}) {
        const std::optional<std::string> value = QueryValue(request.Query, name);
        if (!value)
            continue;
        FUZZ_CHECK(value->size() <= request.Query.size());
        if (const std::optional<int> number = QueryNumber(*value))
            FUZZ_CHECK(*number >= 0 && *number <= 999999999);
        if (const std::optional<std::string> decoded = DecodeQueryComponent(*value))
            FUZZ_CHECK(decoded->size() <= value->size());
    }
    CheckProgramQuery(request.Query);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0]) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    THttpRequestParser parser;
    std::size_t requests = 0;
    bool failed = false;
    for (std::size_t at = 0; at < length && !failed; at += piece) {
        parser.Append(bytes + at, std::min(piece, length - at));
        for (;;) {
            const THttpRequestParser::TResult result = parser.Next();
            if (result.Kind == THttpRequestParser::TResult::More)
                break;
            if (result.Kind == THttpRequestParser::TResult::Error) {
                const int s = result.Status;
                FUZZ_CHECK(s == 400 || s == 405 || s == 413 || s == 414 || s == 431 || s == 501 || s == 505);
                FUZZ_CHECK(parser.Next().Kind == THttpRequestParser::TResult::Error);
                failed = true;
                break;
            }
            CheckRequest(result.Request);
            ++requests;
            // "GET / HTTP/1.0" and two line ends are the shortest request.
            FUZZ_CHECK(requests * 16 <= length);
        }
    }
    return 0;
}
