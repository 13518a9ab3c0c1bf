// The record the e-mail component hands to the TLS mail library
// "SSLMAIL.DLL" (libSSLMAIL.so beside the program), whose export
// "SendSSLMail" takes a pointer to it as its only argument and returns
// nothing. Texts are zero-terminated Windows-1252 strings; lists are counted
// arrays of them; everything stays valid during the call only. A message that
// does not go out comes back in the record: the library writes the reason
// into the caller's buffer behind the fields the call has always had, so a
// library that does not know the buffer leaves it empty and a caller that
// gives none (a null buffer) learns nothing.
#pragma once

#include <atomic>
#include <cstdint>

// The library's Windows name (libSSLMAIL.so or SSLMAIL.so beside the
// program) and the certificates it trusts when that file lies beside it:
// what the e-mail component needs from the program folder.
inline constexpr const char* SslMailLibraryName = "SSLMAIL.DLL";
inline constexpr const char* SslMailCertificatesName = "SSLMAIL.crt";

struct TMailList {
    std::int32_t Count;
    const char* const* Items;
};

struct TMailParams {
    const void* ClassPointer;   // not used
    const char* Host;
    std::int32_t Port;
    const char* User;
    const char* Password;
    const TMailList* Lines;         // the message text, placeholders replaced
    const TMailList* Attachments;   // paths of existing files
    const char* SenderAddress;
    const char* SenderName;
    const TMailList* Recipients;
    const char* Subject;
    std::uint8_t Flag;              // 1
    // Set while the call runs when the sender gives up; the library ends
    // its transfer then.
    const std::atomic<bool>* Cancel;
    // The reason a message did not go out, zero-terminated and cut to
    // FailureSize bytes; left as the caller gave it (empty) when it went out.
    char* Failure;
    std::int32_t FailureSize;
};

extern "C" using TSendSSLMail = void(TMailParams* params);
