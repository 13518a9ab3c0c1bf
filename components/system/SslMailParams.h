// The record the e-mail component hands to the TLS mail library
// "SSLMAIL.DLL" (libSSLMAIL.so beside the program), whose export
// "SendSSLMail" takes a pointer to it as its only argument. Texts are
// zero-terminated Windows-1252 strings; lists are counted arrays of them;
// everything stays valid during the call only.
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
};

extern "C" using TSendSSLMail = void(TMailParams* params);
