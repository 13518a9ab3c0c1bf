// A text as it goes into a web page, for the program's pages and the web
// add-on's alike: always text, never markup.
#pragma once

#include <string>

// Characters that would end an HTML attribute value or start a tag, and the
// ampersand, written as entities.
inline std::string HtmlEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}
