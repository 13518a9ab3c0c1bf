// A text as it goes into a web page, for the program's pages and the web
// add-on's alike: always text, never markup; and markup a project holds,
// which a page carries as its author wrote it but for what would act by
// itself.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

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

// A line of markup a project holds (an element's head and foot lines) as a
// page carries it (HtmlMarkupFrame). It may not stand for a header: every
// "http-equiv" in it, in any letter case, becomes "data-http-equiv", so
// that no refresh or redirect it names is followed by the browser when the
// page is only looked at. Nothing else of it changes.
inline std::string RawHtmlLine(const std::string& line)
{
    static constexpr std::string_view Attribute = "http-equiv";
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        bool match = i + Attribute.size() <= line.size();
        for (std::size_t k = 0; match && k < Attribute.size(); ++k)
            match = std::tolower(static_cast<unsigned char>(line[i + k])) == Attribute[k];
        if (match)
            out += "data-";
        out += line[i];
    }
    return out;
}

// Markup a project holds (the lines of an element's head or foot field), as
// one line of a page: a document of its own in a sandboxed frame, its lines
// as RawHtmlLine gives them. Whoever wrote it, it runs no script, sends no
// form, has no origin of the page's, and cannot reach the page around it:
// it shows its text, pictures and styles inside its frame and cannot move,
// cover or restyle the program's own controls, nor act for them. Its line
// ends are written as character references, so it stays one line.
inline std::string HtmlMarkupFrame(const std::vector<std::string>& markup)
{
    std::string document;
    for (const std::string& line : markup)
        for (const char c : HtmlEscaped(RawHtmlLine(line) + "\n"))
            document += c == '\n' ? "&#10;" : c == '\r' ? "&#13;" : std::string(1, c);
    return "<iframe sandbox=\"\" width=\"100%\" srcdoc=\"" + document + "\"></iframe>";
}
