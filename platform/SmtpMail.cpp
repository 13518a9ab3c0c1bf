/*
 * Turns the settings and the message into options of one libcurl handle and runs the transfer in
 * the calling thread. SendSmtpMail checks the host and the sender, gathers the usable recipients,
 * then builds the headers and the MIME parts with the helpers above it. The lists and the MIME
 * tree are handed to libcurl as pointers, so their owners are locals that live until the transfer
 * has returned. Failures come back as text, success as an empty string.
 */
#include "platform/SmtpMail.h"

#include "platform/AnsiUtf8.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <ctime>
#include <memory>

namespace {

// The free function is part of the type, so the deleter holds no state and the owners below need
// no argument for it.
template <class T, void (*Free)(T*)>
struct TCurlFree {
    void operator()(T* p) const { Free(p); }
};
using TEasy = std::unique_ptr<CURL, TCurlFree<CURL, curl_easy_cleanup>>;
using TMime = std::unique_ptr<curl_mime, TCurlFree<curl_mime, curl_mime_free>>;
using TList = std::unique_ptr<curl_slist, TCurlFree<curl_slist, curl_slist_free_all>>;

// Bytes from 0x80 up do not count as control characters, so the letters of UTF-8 text pass.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// RFC 5322 date in English whatever the locale.
std::string MailDate()
{
    static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Minutes east of UTC. The sign is printed apart from the digits: -12600 seconds give -210
    // minutes, then 210 / 60 = 3 and 210 % 60 = 30, written as "-0330".
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", Days[local.tm_wday],
                  local.tm_mday, Months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

// Joins the lines, each closed by CR LF. Inside a line a CR LF pair counts as one break and a lone
// CR or LF as one too, so "a", LF, "b" comes out as two lines. No lines give an empty body.
std::string Body(const std::vector<std::string>& lines)
{
    std::string body;
    for (const std::string& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
                    ++i;
                body += "\r\n";
            } else {
                body += c;
            }
        }
        body += "\r\n";
    }
    return body;
}

// libcurl ends the transfer when this returns something other than 0. The flag is atomic because
// another thread may set it during the transfer; without a flag the transfer runs on.
int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    return flag && flag->load() ? 1 : 0;
}

const char Hex[] = "0123456789ABCDEF";

// The header of a file's part when its name is more than printable ASCII
// (letters beyond it, control characters, quotes): the name by RFC 2231 in
// UTF-8, so that a mail reader shows it as the file system has it and no
// byte of it can end the header. Empty: the transfer's own header serves.
std::string EncodedDisposition(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    // Quotes and backslashes are printable but would need escaping inside a quoted file name, so
    // they also lead to the encoded form.
    const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; };
    if (std::all_of(name.begin(), name.end(), plain))
        return {};
    std::string encoded;
    for (const unsigned char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // The percent sign, the apostrophe and the asterisk are left out of this set because the
        // extended form uses them itself. Other bytes become % and two hex digits: a blank is %20,
        // and a u with umlaut, C3 BC in UTF-8, is %C3%BC.
        if (letter || std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos)
            encoded += char(c);
        else
            encoded += {'%', Hex[c >> 4], Hex[c & 15]};
    }
    return "Content-Disposition: attachment; filename*=UTF-8''" + encoded;
}

} // namespace

// SendSmtpMail puts addresses between angle brackets, so a bracket inside one would end it early,
// and a line break would end the command.
bool IsSafeMailAddress(const std::string& address)
{
    if (address.empty())
        return false;
    for (const unsigned char c : address)
        if (IsControl(c) || c == '<' || c == '>')
            return false;
    return true;
}

std::string MailHeaderText(const std::string& text, bool asPhrase)
{
    bool plain = true;
    std::string blanked;
    for (const unsigned char c : AnsiToUtf8(text)) {
        blanked += IsControl(c) ? ' ' : char(c);
        plain = plain && c < 0x80;
    }
    // The length is checked after quoting, so the quotes and the added backslashes count towards
    // the limit. A phrase that grows too long falls through to the encoded words.
    if (plain && asPhrase) {
        std::string quoted = "\"";
        for (const char ch : blanked)
            quoted += ch == '"' || ch == '\\' ? std::string{'\\', ch} : std::string{ch};
        quoted += '"';
        if (quoted.size() <= MaxPlainHeaderText)
            return quoted;
    } else if (plain && blanked.size() <= MaxPlainHeaderText) {
        return blanked;
    }
    // UTF-8 in Q-encoded words (RFC 2047): everything but letters and digits
    // as =XX, blanks as "_"; a word holds at most 75 characters and never
    // half a character, the words go on folded lines.
    constexpr std::string_view Open = "=?UTF-8?Q?", Close = "?=";
    // Open and Close take 12 characters, which leaves 63 for the text. A character of three UTF-8
    // bytes takes nine, so seven of them fill a word exactly and the eighth starts the next.
    constexpr std::size_t MaxWord = 75;
    std::string encoded;
    std::string word;
    for (std::size_t i = 0; i < blanked.size();) {
        // One character: its lead byte and the continuation bytes after it.
        std::size_t end = i + 1;
        // Continuation bytes have the bits 10xxxxxx, so masking with 0xC0 leaves 0x80. E2 82 AC is
        // thus taken as one character and written as =E2=82=AC.
        while (end < blanked.size() && (static_cast<unsigned char>(blanked[end]) & 0xC0) == 0x80)
            ++end;
        std::string character;
        for (; i < end; ++i) {
            const auto c = static_cast<unsigned char>(blanked[i]);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                character += char(c);
            else if (c == ' ')
                character += '_';
            else
                character += {'=', Hex[c >> 4], Hex[c & 15]};
        }
        // The word is closed before the character that would overflow it. Readers drop the folding
        // blank between two encoded words, so the split adds no space to the text.
        if (!word.empty() && Open.size() + word.size() + character.size() + Close.size() > MaxWord) {
            encoded += (encoded.empty() ? "" : "\r\n ") + std::string(Open) + word + std::string(Close);
            word.clear();
        }
        word += character;
    }
    // Empty text has returned above, so the last word holds at least one character here.
    return encoded + (encoded.empty() ? "" : "\r\n ") + std::string(Open) + word + std::string(Close);
}

std::string SendSmtpMail(const TSmtpSettings& settings, const TSmtpMessage& message, const std::atomic<bool>* cancel)
{
    if (settings.Host.empty())
        return "no server";
    // The host is pasted into the URL below, where a slash would end the host part and an at sign
    // would turn the text before it into a user name.
    for (const unsigned char c : settings.Host)
        if (IsControl(c) || c == '/' || c == '@')
            return "bad server name";
    // No sender address is the empty reverse path SMTP allows.
    if (!message.From.empty() && !IsSafeMailAddress(message.From))
        return "bad sender address";
    TList recipients;
    std::string toHeader;
    // An unusable address is skipped and the message still goes to the others; only an empty
    // result is an error.
    for (const std::string& to : message.To) {
        if (!IsSafeMailAddress(to))
            continue;
        // The append returns the head of the same list, so ownership is given up first; otherwise
        // reset would free the list it was just handed.
        recipients.reset(curl_slist_append(recipients.release(), ("<" + to + ">").c_str()));
        toHeader += (toHeader.empty() ? "" : ", ") + to;
    }
    if (!recipients)
        return "no recipient";
    TEasy curl(curl_easy_init());
    if (!curl)
        return "no transfer";
    CURL* c = curl.get();
    const bool implicitTls = settings.Tls && settings.Port == 465;
    // libcurl takes the path of an SMTP URL as the name it sends with EHLO.
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + settings.Host + ":" +
                            std::to_string(settings.Port) + "/" + settings.HeloName;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which suits calls from threads other
    // than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.ConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, settings.ReplyTimeoutSeconds);
    // Together these two end a transfer that stays below one byte per second for StallSeconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings.StallSeconds);
    // The progress callback is called only with this set to 0, so cancelling depends on it.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    if (settings.Tls) {
        // Ends the transfer when the server does not offer STARTTLS, instead of going on in plain
        // text.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (!settings.CaFile.empty())
            curl_easy_setopt(c, CURLOPT_CAINFO, settings.CaFile.c_str());
    }
    if (!settings.User.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, settings.User.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings.Password.c_str());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    const std::string from = "<" + message.From + ">";
    // Without an address the transfer sends "MAIL FROM:<>" itself.
    if (!message.From.empty())
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    std::string name;
    if (!message.FromName.empty()) {
        // One that only looks like encoded words ("=?...") or holds an
        // address is text.
        name = MailHeaderText(message.FromName, true);
    }
    // Without an address the sender is a name without members (RFC 6854).
    const std::string fromHeader = message.From.empty() ? "From: " + (name.empty() ? std::string("\"\"") : name) + ":;"
                                                        : "From: " + (name.empty() ? "" : name + " ") + from;
    TList headers;
    for (const std::string& header : {std::string("Date: ") + MailDate(), fromHeader, "To: " + toHeader,
                                      "Subject: " + MailHeaderText(message.Subject)})
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    TMime mime(curl_mime_init(c));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const std::string body = AnsiToUtf8(Body(message.Lines));
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const std::string& path : message.Attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // This also names the part after the file; the header set below takes the place of
        // libcurl's own when the name needs encoding. On failure the owners free all that was
        // built.
        if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
            return "attachment cannot be read: " + path;
        curl_mime_encoder(part, "base64");
        if (const std::string disposition = EncodedDisposition(path); !disposition.empty()) {
            TList header(curl_slist_append(nullptr, disposition.c_str()));
            // The 1 hands the list to the part, which frees it with the MIME tree; hence the
            // release.
            curl_mime_headers(part, header.release(), 1);
        }
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode result = curl_easy_perform(c);
    return result == CURLE_OK ? std::string() : std::string(curl_easy_strerror(result));
}
