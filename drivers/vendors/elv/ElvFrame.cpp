#include "drivers/vendors/elv/ElvFrame.h"

#include <algorithm>

TDeviceBytes ElvFrame(std::string_view body)
{
    TDeviceBytes frame = TDeviceBytes::Of(ElvStx);
    for (const char c : body)
        ElvEscaping.Append(frame, static_cast<Byte>(c));
    frame.Append(ElvEtx);
    return frame;
}

std::optional<std::string> ElvFrameBody(std::string_view frame)
{
    if (frame.size() < 2 || static_cast<Byte>(frame.front()) != ElvStx || static_cast<Byte>(frame.back()) != ElvEtx)
        return std::nullopt;
    const std::string_view inside = frame.substr(1, frame.size() - 2);
    std::string body;
    for (std::size_t at = 0; at < inside.size();) {
        const Byte raw = static_cast<Byte>(inside[at]);
        if (raw == ElvStx || raw == ElvEtx)
            return std::nullopt;
        Byte value = 0;
        if (!ElvEscaping.Take(inside, at, value))
            return std::nullopt;
        body += static_cast<char>(value);
    }
    return body;
}

bool ElvCollect(std::string& text, Byte value, std::size_t maxSize)
{
    if (value == ElvStx)
        text.clear();
    else if (text.empty())
        return false;
    text += static_cast<char>(value);
    if (value == ElvEtx)
        return true;
    if (text.size() >= maxSize)
        text.clear();
    return false;
}

std::optional<Word> Uad8Millivolts(std::string_view reply)
{
    std::string text;
    for (const char c : reply)
        if (c != 0)
            text += c;
    if (text.size() != Uad8ReplySize || static_cast<Byte>(text[0]) != ElvStx ||
        static_cast<Byte>(text[Uad8ReplySize - 1]) != ElvEtx)
        return std::nullopt;
    Word millivolts = 0;
    for (const char digit : text.substr(1, Uad8ReplySize - 2)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        millivolts = Word(millivolts * 10 + (digit - '0'));
    }
    return millivolts;
}

bool Uad8Overlong(std::string_view held)
{
    return !held.empty() &&
           std::size_t(std::count_if(held.begin() + 1, held.end(), [](char c) { return c != 0; })) > Uad8ReplySize - 2;
}

std::optional<Byte> Uio88Inputs(std::string_view frame)
{
    const auto body = ElvFrameBody(frame);
    if (!body || body->size() != 2 || (*body)[0] != 'I')
        return std::nullopt;
    return static_cast<Byte>((*body)[1]);
}
