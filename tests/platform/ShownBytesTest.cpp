// The one escape of outside bytes in messages: readable text kept, control characters and
// bytes that are not UTF-8 shown as \xNN, a long value cut only between whole escapes and
// characters.
#include "platform/crt/ShownBytes.h"

#include <gtest/gtest.h>

#include <string>

// A malformed sequence is escaped one byte at a time, and a bad lead byte does not take the bytes
// after it along: e2 d0 b0 shows e2 as an escape and keeps the valid pair d0 b0. C1 controls are
// valid UTF-8 but are escaped all the same, up to U+009F; U+00A0 is kept.
TEST(ShownBytes, KeepsValidTextAndShowsControlsAndWhatIsNotUtf8AsHex)
{
    // Some literals are split because a hex escape in C++ takes in every hex digit that follows
    // it, such as the 2 of "2J". The case with a NUL passes its length, as the string would
    // otherwise end there.
    const struct
    {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain text", "/home/ana/.config", "/home/ana/.config"},
        {"ESC of a CSI", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"BEL ending a title", "\x1b]0;T\x07", "\\x1b]0;T\\x07"},
        {"NUL, newline and DEL", std::string("a\0b\nc\x7f", 6), "a\\x00b\\x0ac\\x7f"},
        {"the 8-bit CSI", "bad\x9b" "2J", "bad\\x9b2J"},
        {"a C1 control written in UTF-8", "\xc2\x9b" "1m", "\\xc2\\x9b1m"},
        {"the first and last C1 in UTF-8", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        {"ff", "x\xffy", "x\\xffy"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a sequence cut short", "\xe2\x82z", "\\xe2\\x82z"},
        {"a sequence cut short at the end", "\xf0\x9f\x98", "\\xf0\\x9f\\x98"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong three-byte NUL", "\xe0\x80\x80", "\\xe0\\x80\\x80"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"Cyrillic", "/home/\xd0\xb0\xd0\xbd\xd1\x8f", "/home/\xd0\xb0\xd0\xbd\xd1\x8f"},
        {"accents", "Jos\xc3\xa9 M\xc3\xbcller", "Jos\xc3\xa9 M\xc3\xbcller"},
        {"U+00A0, the first after C1", "\xc2\xa0", "\xc2\xa0"},
        {"a 4-byte emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"the highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"a good character after a bad lead", "\xe2\xd0\xb0", "\\xe2\xd0\xb0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownBytes(c.bytes), c.shown) << c.what;
}

TEST(ShownBytes, ALongValueIsCutBetweenWholeEscapesAndCharacters)
{
    const struct
    {
        const char* what;
        std::string bytes;
        // Counted in bytes of the shown text, not of the input: "abc" and one escape need 3 + 4 =
        // 7, so at 6 the whole escape is dropped.
        size_t maxSize;
        std::string shown;
        // True when nothing was dropped. The fitting emoji takes 2 + 4 = 6 bytes, yet the "c"
        // after it is lost, so the value is false.
        bool whole;
    } cases[] = {
        {"fits exactly", "abc\x1b", 7, "abc\\x1b", true},
        {"an escape that does not fit", "abc\x1b", 6, "abc", false},
        {"a two-byte character that does not fit", "abc\xc3\xa9", 4, "abc", false},
        {"an emoji that does not fit", "ab\xf0\x9f\x98\x80", 5, "ab", false},
        {"an emoji that fits", "ab\xf0\x9f\x98\x80" "c", 6, "ab\xf0\x9f\x98\x80", false},
        {"a C1 control, byte by byte", "ab\xc2\x9b", 6, "ab\\xc2", false},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so the check fails if the function does
        // not write it.
        bool whole = !c.whole;
        EXPECT_EQ(ShownBytes(c.bytes, c.maxSize, &whole), c.shown) << c.what;
        EXPECT_EQ(whole, c.whole) << c.what;
    }
}
