// The TLS mail library: takes the e-mail component's record and sends the
// message with TLS (STARTTLS, or TLS from the start on port 465), logging in
// with AUTH LOGIN. It trusts the system's certificates, or when the file
// "SSLMAIL.crt" lies beside the library, the certificates in it (a server of
// one's own with a certificate it made itself).
#include "components/system/SslMailParams.h"
#include "platform/SmtpMail.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

std::string Text(const char* text)
{
    return text ? text : "";
}

std::vector<std::string> Items(const TMailList* list)
{
    std::vector<std::string> items;
    if (list && list->Items)
        for (std::int32_t i = 0; i < list->Count; ++i)
            items.push_back(Text(list->Items[i]));
    return items;
}

std::string OwnCertificates()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnCertificates), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + SslMailCertificatesName;
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? path : std::string();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SendSSLMail(TMailParams* params)
{
    if (!params)
        return;
    TSmtpSettings settings;
    settings.Host = Text(params->Host);
    settings.Port = params->Port;
    settings.User = Text(params->User);
    settings.Password = Text(params->Password);
    settings.Tls = true;
    settings.CaFile = OwnCertificates();
    TSmtpMessage message;
    message.From = Text(params->SenderAddress);
    message.FromName = Text(params->SenderName);
    message.To = Items(params->Recipients);
    message.Subject = Text(params->Subject);
    message.Lines = Items(params->Lines);
    message.Attachments = Items(params->Attachments);
    const std::string failure = SendSmtpMail(settings, message, params->Cancel);
    if (!failure.empty() && params->Failure && params->FailureSize > 0) {
        const std::size_t length = std::min(failure.size(), std::size_t(params->FailureSize) - 1);
        std::memcpy(params->Failure, failure.data(), length);
        params->Failure[length] = '\0';
    }
}
