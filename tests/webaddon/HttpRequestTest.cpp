// The add-on's request parser against requests as browsers send them and as
// nobody should: every refused form gets its status and ends the reading.
#include "webaddon/HttpRequest.h"

#include <gtest/gtest.h>

namespace {

using TKind = THttpRequestParser::TResult::TKind;

// One row of the table: the raw bytes sent and what the parser has to make of them. Path, Query
// and LeavesFolder are compared only when Status is 0, so refused rows leave them at their
// defaults.
struct TRequestCase {
    const char* Name;
    std::string Bytes;
    int Status;   // 0: a request
    const char* Path = "";
    const char* Query = "";
    // True for a path with a "." or ".." segment, also when it was escaped. Such a request still
    // counts as complete: the parser reports the flag and does not refuse.
    bool LeavesFolder = false;
};

const std::string Host = "Host: 127.0.0.1\r\n";

std::vector<TRequestCase> RequestCases()
{
    // RawNul passes its length, 19, because a plain literal would end at the NUL after "GET /a".
    // In ControlInHeader the literal is split after \x01, as the b would otherwise be read as
    // another hex digit. BodyAboveLimit sends no body at all: the announced length alone must
    // bring the 413.
    return {
        {"PlainGet", "GET /Front?ClientNo=1&FPLNo=0 HTTP/1.1\r\n" + Host + "\r\n", 0, "/Front", "ClientNo=1&FPLNo=0"},
        {"HeadOnLineFeeds", "HEAD / HTTP/1.0\n\n", 0, "/"},
        {"WindowsSeparators", "GET /\\TempFiles\\A.jpg HTTP/1.1\r\n" + Host + "\r\n", 0, "//TempFiles/A.jpg"},
        {"EscapesDecoded", "GET /TempFiles/Makro%20%41.jpg HTTP/1.1\r\n" + Host + "\r\n", 0, "/TempFiles/Makro A.jpg"},
        {"QueryKeptAsSent", "GET /Submit?a=%41+b HTTP/1.1\r\n" + Host + "\r\n", 0, "/Submit", "a=%41+b"},
        {"DotDot", "GET /TempFiles/../WebServer.ini HTTP/1.1\r\n" + Host + "\r\n", 0, "/TempFiles/../WebServer.ini", "",
         true},
        {"EscapedDotDot", "GET /TempFiles/%2e%2E/x HTTP/1.1\r\n" + Host + "\r\n", 0, "/TempFiles/../x", "", true},
        {"SingleDot", "GET /./x HTTP/1.1\r\n" + Host + "\r\n", 0, "/./x", "", true},
        {"BodySkipped", "GET / HTTP/1.1\r\n" + Host + "Content-Length: 5\r\n\r\nhello", 0, "/"},
        {"EscapedNul", "GET /TempFiles/a%00.jpg HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"RawNul", std::string("GET /a\0b HTTP/1.1\r\n", 19) + Host + "\r\n", 400},
        {"ShortEscape", "GET /a%4 HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"BadEscape", "GET /a%zz HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"EscapedLineFeed", "GET /a%0Ab HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"AbsoluteTarget", "GET http://evil/ HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"Fragment", "GET /#x HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"NoVersion", "GET /\r\n\r\n", 400},
        {"TwoBlanks", "GET  / HTTP/1.1\r\n" + Host + "\r\n", 400},
        {"OtherProtocol", "GET / FTP/1.0\r\n\r\n", 400},
        {"NewerVersion", "GET / HTTP/2.0\r\n\r\n", 505},
        {"NoHost", "GET / HTTP/1.1\r\n\r\n", 400},
        {"TwoHosts", "GET / HTTP/1.1\r\n" + Host + Host + "\r\n", 400},
        {"HeaderWithoutColon", "GET / HTTP/1.1\r\n" + Host + "Broken\r\n\r\n", 400},
        {"BlankBeforeColon", "GET / HTTP/1.1\r\n" + Host + "Accept : x\r\n\r\n", 400},
        {"FoldedHeader", "GET / HTTP/1.1\r\n" + Host + "Accept: a\r\n  b\r\n\r\n", 400},
        {"ControlInHeader", "GET / HTTP/1.1\r\n" + Host + "Accept: a\x01" "b\r\n\r\n", 400},
        {"LengthNotANumber", "GET / HTTP/1.1\r\n" + Host + "Content-Length: -1\r\n\r\n", 400},
        {"LengthsDisagree", "GET / HTTP/1.1\r\n" + Host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"HugeLength", "GET / HTTP/1.1\r\n" + Host + "Content-Length: 99999999999999999999\r\n\r\n", 413},
        {"BodyAboveLimit", "GET / HTTP/1.1\r\n" + Host + "Content-Length: 65537\r\n\r\n", 413},
        {"Chunked", "GET / HTTP/1.1\r\n" + Host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 501},
        {"Post", "POST /Submit HTTP/1.1\r\n" + Host + "Content-Length: 3\r\n\r\na=1", 405},
        {"OverlongRequestLine", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + Host + "\r\n", 414},
        {"OverlongLineWithoutEnd", "GET /" + std::string(9000, 'a'), 414},
        {"OverlongHeader", "GET / HTTP/1.1\r\n" + Host + "Cookie: " + std::string(9000, 'c') + "\r\n\r\n", 431},
    };
}

// Gives the result for the first request in the bytes, from a new parser each time so that no row
// sees leftovers of another. Both ways of feeding must lead to the same result.
THttpRequestParser::TResult ParseAll(const std::string& bytes, bool byteByByte)
{
    THttpRequestParser parser;
    THttpRequestParser::TResult result;
    if (!byteByByte) {
        parser.Append(bytes.data(), bytes.size());
        return parser.Next();
    }
    for (const char c : bytes) {
        parser.Append(&c, 1);
        result = parser.Next();
        // Stops at the first request or error, which may come before the last byte, as with an
        // overlong line that never ends. Another call of Next would already ask for the following
        // request and replace the result. If the bytes run out first, More is returned and the row
        // fails.
        if (result.Kind != TKind::More)
            return result;
    }
    return result;
}

} // namespace

TEST(HttpRequestParser, RequestsAreReadOrRefusedWithTheirStatusWhicheverWayTheBytesArrive)
{
    for (const TRequestCase& c : RequestCases()) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (byteByByte ? " byte by byte" : ""));
            const THttpRequestParser::TResult result = ParseAll(c.Bytes, byteByByte);
            if (c.Status != 0) {
                EXPECT_EQ(result.Kind, TKind::Error);
                EXPECT_EQ(result.Status, c.Status);
                continue;
            }
            // A failure here ends the whole test, so later rows are not run; the EXPECT checks let
            // them go on.
            ASSERT_EQ(result.Kind, TKind::Complete);
            EXPECT_EQ(result.Request.Path, c.Path);
            EXPECT_EQ(result.Request.Query, c.Query);
            EXPECT_EQ(result.Request.LeavesFolder, c.LeavesFolder);
        }
    }
}

TEST(HttpRequestParser, TooManyHeadersAreRefused)
{
    // Host and the MaxHeaders numbered fields together make one header more than the limit. The
    // blank line that ends them is added in the call of ParseAll.
    std::string bytes = "GET / HTTP/1.1\r\n" + Host;
    for (std::size_t i = 0; i < THttpRequestParser::MaxHeaders; ++i)
        bytes += "X-" + std::to_string(i) + ": y\r\n";
    const THttpRequestParser::TResult result = ParseAll(bytes + "\r\n", false);
    EXPECT_EQ(result.Kind, TKind::Error);
    EXPECT_EQ(result.Status, 431);
}

TEST(HttpRequestParser, PipelinedRequestsComeOneAfterAnotherWithTheirConnectionWish)
{
    THttpRequestParser parser;
    // The body xyz must be skipped, or the second request line would begin with "xyzGET". /a and
    // /d send no Connection header and so show the defaults: kept open for HTTP/1.1, closed for
    // HTTP/1.0. /b and /c each ask for the opposite.
    const std::string bytes = "GET /a HTTP/1.1\r\n" + Host + "Content-Length: 3\r\n\r\nxyz" +
                              "GET /b HTTP/1.1\r\n" + Host + "Connection: close\r\nAccept-Language: fr-CH, de\r\n\r\n" +
                              "GET /c HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n" + "GET /d HTTP/1.0\r\n\r\nGET /e";
    parser.Append(bytes.data(), bytes.size());
    struct TExpected {
        const char* Path;
        bool KeepAlive;
    };
    // All bytes are already in the parser, so each Next must consume exactly one request. The
    // close wish of /b is only reported; /c is still read after it.
    for (const TExpected& expected : {TExpected{"/a", true}, {"/b", false}, {"/c", true}, {"/d", false}}) {
        const THttpRequestParser::TResult result = parser.Next();
        ASSERT_EQ(result.Kind, TKind::Complete) << expected.Path;
        EXPECT_EQ(result.Request.Path, expected.Path);
        EXPECT_EQ(result.Request.KeepAlive, expected.KeepAlive) << expected.Path;
    }
    // "GET /e" has no line end yet, so it is neither a request nor an error.
    EXPECT_EQ(parser.Next().Kind, TKind::More);
    // After a fault nothing more is read.
    const std::string broken = " HTTP/9.9\r\n\r\nGET / HTTP/1.0\r\n\r\n";
    // Completes the waiting line to "GET /e HTTP/9.9", which is refused. The well-formed request
    // behind it would come out as Complete if the parser resumed, so the second Next must repeat
    // the error.
    parser.Append(broken.data(), broken.size());
    EXPECT_EQ(parser.Next().Kind, TKind::Error);
    EXPECT_EQ(parser.Next().Kind, TKind::Error);
}

TEST(HttpQuery, FieldsAndNumbersAreTakenOnlyWhenWellFormed)
{
    // Values come back still escaped. An empty value and a field without "=" both give an empty
    // string, while a missing name gives nullopt; "Client" must not match the start of "ClientNo".
    const std::string query = "ClientNo=12&FPLNo=&Control=MainModul.Makro:%20Pump.LED1&Flag&Action=2";
    EXPECT_EQ(QueryValue(query, "ClientNo"), "12");
    EXPECT_EQ(QueryValue(query, "FPLNo"), "");
    EXPECT_EQ(QueryValue(query, "Flag"), "");
    EXPECT_EQ(QueryValue(query, "Control"), "MainModul.Makro:%20Pump.LED1");
    EXPECT_EQ(QueryValue(query, "Client"), std::nullopt);
    EXPECT_EQ(QueryValue("", "a"), std::nullopt);

    struct TDecodeCase {
        const char* Text;
        std::optional<std::string> Decoded;
    };
    // "%2b" becomes a plus and not a blank, so the decoded text is not decoded again. A broken
    // escape voids the whole text, whereas an empty text is valid.
    for (const TDecodeCase& c : {TDecodeCase{"a+b%41", "a bA"}, {"%2b", "+"}, {"%", std::nullopt}, {"%4", std::nullopt},
                                 {"%g1", std::nullopt}, {"", ""}})
        EXPECT_EQ(DecodeQueryComponent(c.Text), c.Decoded) << c.Text;

    struct TNumberCase {
        const char* Text;
        std::optional<int> Number;
    };
    // Nine digits are the most that is taken, and 999999999 still fits a 32-bit int. Ten are
    // refused even where the value would fit, as 1234567890 does. Signs are refused too.
    for (const TNumberCase& c : {TNumberCase{"0", 0}, {"123456789", 123456789}, {"1234567890", std::nullopt},
                                 {"-1", std::nullopt}, {"+1", std::nullopt}, {"1a", std::nullopt}, {"", std::nullopt}})
        EXPECT_EQ(QueryNumber(c.Text), c.Number) << c.Text;
}
