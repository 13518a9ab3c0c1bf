// The add-on's reading of browser requests: a strict HTTP/1.x request parser
// and the query helpers. Requests are outside bytes: every length is limited,
// anything the add-on does not need (bodies of unknown length, other
// methods, absolute targets) is refused with a status instead of guessed at.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct THttpRequest {
    std::string Method;            // "GET" or "HEAD"
    std::string Path;              // decoded, starts with "/", "\" read as "/"
    std::string Query;             // as sent, after the "?"
    bool KeepAlive = false;
    // As sent; empty when absent.
    std::string Host;
    std::string Origin;
    std::string Referer;
    // A segment "." or ".." was in the path: nothing of the add-on lies there.
    bool LeavesFolder = false;
};

class THttpRequestParser {
public:
    static constexpr std::size_t MaxLine = 8192;        // request line and each header line
    static constexpr std::size_t MaxHeaders = 64;
    static constexpr std::size_t MaxBody = 65536;       // read and dropped: no request of ours has one

    struct TResult {
        enum TKind { More, Complete, Error } Kind = More;
        THttpRequest Request;   // Complete
        int Status = 0;         // Error: the status to answer before closing
    };

    void Append(const char* data, std::size_t size);
    // The next complete request, a fault (after which the connection is not
    // read any further), or More until more bytes came.
    TResult Next();

private:
    enum TState { RequestLine, Headers, Body, Failed };
    std::string bytes_;
    std::size_t start_ = 0;
    TState state_ = RequestLine;
    std::size_t headers_ = 0;
    std::optional<std::size_t> contentLength_;
    bool http11_ = false;
    bool host_ = false;
    std::string connection_;
    THttpRequest request_;

    // The next line without its end, nothing while incomplete; a line
    // longer than MaxLine is a fault.
    std::optional<std::string> TakeLine(bool& tooLong);
    TResult Fail(int status);
    int ReadRequestLine(const std::string& line);   // 0 or a status
    int ReadHeader(const std::string& line);
    void Reset();
};

// The raw value of the first field of the name in a query ("a=1&b=2"),
// nothing when it is absent.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);
// The query without every field of the name, the others as they were sent.
std::string QueryWithout(std::string_view query, std::string_view name);
// A form component decoded: "%" and two hexadecimal digits become that byte,
// "+" a blank; nothing on a broken escape.
std::optional<std::string> DecodeQueryComponent(std::string_view text);
// A non-negative decimal number of at most nine digits, nothing otherwise.
std::optional<int> QueryNumber(std::string_view text);
// A query from a page in UTF-8 in the program's 8-bit texts: each name and
// value whose decoded bytes lie beyond ASCII is carried as the program keeps
// that text, percent-encoded again: UTF-8 as its letters, other bytes (an
// address written by hand in Windows-1252) each as its own character. ASCII
// and a broken escape go as they came.
std::string ProgramQuery(std::string_view query);
