// The one escape of outside bytes in the game's messages.
#include "platform/crt/ShownBytes.h"

#include <cstdio>

namespace
{
bool InRange(const std::string& bytes, size_t at, unsigned char low, unsigned char high)
{
    if (at >= bytes.size())
        return false;
    const unsigned char u = static_cast<unsigned char>(bytes[at]);
    return u >= low && u <= high;
}

// The length of the well-formed UTF-8 character at bytes[at], or 0: the second byte's
// range rules out overlong forms, surrogates and anything above U+10FFFF.
size_t CharLength(const std::string& bytes, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    size_t length = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    if (!InRange(bytes, at + 1, low, high))
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!InRange(bytes, at + i, 0x80, 0xBF))
            return 0;
    return length;
}

// C0, DEL and C1 (U+0080..U+009F, written C2 80..C2 9F): a terminal takes them as commands.
bool IsControl(const std::string& bytes, size_t at, size_t length)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) <= 0x9F;
}
}  // namespace

std::string ShownBytes(const std::string& bytes, size_t maxSize, bool* pWhole)
{
    std::string shown;
    size_t at = 0;
    while (at < bytes.size())
    {
        const size_t length = CharLength(bytes, at);
        std::string chunk;
        size_t taken = length;
        if (length == 0 || IsControl(bytes, at, length))
        {
            // One byte at a time: what follows is escaped in its own turn unless it starts
            // a character of its own.
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", static_cast<unsigned char>(bytes[at]));
            chunk = escaped;
            taken = 1;
        }
        else
            chunk = bytes.substr(at, length);
        if (shown.size() + chunk.size() > maxSize)
            break;
        shown += chunk;
        at += taken;
    }
    if (pWhole != nullptr)
        *pWhole = at == bytes.size();
    return shown;
}

std::string ShownBytes(const std::string& bytes)
{
    return ShownBytes(bytes, std::string::npos, nullptr);
}
