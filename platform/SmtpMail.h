// One e-mail through an SMTP server with libcurl: EHLO with the HELO name,
// AUTH LOGIN when a user name is given, one recipient command per address,
// then the message (text part in UTF-8 and files as base64 parts, a file's
// name beyond printable ASCII by RFC 2231).
// With TLS, port 465 speaks TLS from the start and any other port must offer
// STARTTLS. Texts are the program's 8-bit strings (AnsiUtf8.h), sent as
// UTF-8 so that every kept letter arrives. Control characters never
// reach a command or a header: an address holding one is refused, a subject
// or a sender name has them turned into blanks, and every line end of the
// text becomes CR LF (the transfer escapes a leading "."). The calls block
// until the message went out, failed, timed out or was cancelled; std only,
// so the TLS mail library builds it too.
#pragma once

#include <atomic>
#include <string>
#include <vector>

struct TSmtpSettings {
    std::string Host;
    long Port = 25;
    std::string User;          // empty: no authentication
    std::string Password;
    bool Tls = false;
    std::string CaFile;        // certificates to trust instead of the system's; empty: the system's
    std::string HeloName = "Zentrika";
    // No cap on the whole transfer: each wait is bounded by what SMTP gives
    // a server (RFC 5321, 4.5.3.2), so a slow server or a large file on a
    // slow line still goes out.
    // The connection up to the log-in: 5 minutes for the greeting, then the
    // hello, STARTTLS and the log-in.
    long ConnectTimeoutSeconds = 600;
    // A reply to a command: the longest SMTP allows, 10 minutes after the data.
    long ReplyTimeoutSeconds = 600;
    // The message's data may stall this long (3 minutes per data block);
    // while bytes move, nothing is cut.
    long StallSeconds = 180;
};

struct TSmtpMessage {
    std::string From;          // empty: the empty reverse path ("MAIL FROM:<>")
    std::string FromName;
    std::vector<std::string> To;
    std::string Subject;
    std::vector<std::string> Lines;
    std::vector<std::string> Attachments;   // file paths as the system's calls take them
};

// "" when the message went out, else why not. cancel (may be null) ends the
// transfer within about a second of being set.
std::string SendSmtpMail(const TSmtpSettings& settings, const TSmtpMessage& message,
                         const std::atomic<bool>* cancel = nullptr);

// An address that can stand in a command: not empty, no control characters,
// no angle brackets.
bool IsSafeMailAddress(const std::string& address);
// A header text in UTF-8: control characters as blanks, non-ASCII in encoded
// words on folded lines (RFC 2047), as is ASCII too long for a mail line
// (MaxPlainHeaderText). As a phrase (a sender's name) ASCII is a quoted
// string, never taken for encoded words or addresses.
std::string MailHeaderText(const std::string& text, bool asPhrase = false);
// The longest text a header carries as it is: a mail line holds 998
// characters (RFC 5322), the field's name and the sender's address the rest.
constexpr std::size_t MaxPlainHeaderText = 900;
