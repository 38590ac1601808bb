/*
 * Checks how the URL text helpers treat broken input as well as good input: percent-decoding keeps
 * bad escapes, UTF-8 repair substitutes U+FFFD, and length parsing yields nullopt. The table tests
 * use EXPECT_EQ in a loop, so one failing row does not hide the rest.
 */
#include <gtest/gtest.h>

#include "main/path_text.hpp"
#include "main/url_text.hpp"

using namespace vellicor;

TEST(UrlText, PercentDecodesOnce) {
    EXPECT_EQ(percent_decode_bytes("a%20b"), "a b");
    // The "%" made from "%25" is not joined with the 41 after it, which would give "A".
    EXPECT_EQ(percent_decode_bytes("%2541"), "%41");  // once only
    EXPECT_EQ(percent_decode_bytes("100%"), "100%");
    EXPECT_EQ(percent_decode_bytes("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode_bytes("plugin%3Awindow%7Cset_fullscreen"), "plugin:window|set_fullscreen");
    EXPECT_EQ(percent_decode_bytes("%E4%BD%A0"), "\xE4\xBD\xA0");
}

TEST(UrlText, Utf8ValidityAndRepair) {
    struct Case {
        std::string bytes;
        bool valid;
        // Each rejected byte gets its own U+FFFD, so the two bytes of a cut-short character become
        // two marks.
        std::string repaired;
    } cases[] = {
        {"plain", true, "plain"},
        {"\xE4\xBD\xA0\xF0\x9F\x98\x80", true, "\xE4\xBD\xA0\xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xE4\xBD", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_utf8(c.bytes), c.valid) << c.repaired;
        EXPECT_EQ(to_valid_utf8(c.bytes), c.repaired);
    }
}

TEST(UrlText, AnnouncedBodyLength) {
    struct Case {
        const char* query;
        // Nineteen nines would fit in 64 bits but must still give nullopt, while eighteen are
        // accepted; a length of 0 is distinct from none.
        std::optional<std::uint64_t> length;
    } cases[] = {
        {"body-length=0", 0},
        {"body-length=75498497", 75498497},
        {"body-length=999999999999999999", 999999999999999999ull},
        {"body-length=9999999999999999999", std::nullopt},
        {"body-length=", std::nullopt},
        {"body-length=-1", std::nullopt},
        {"body-length=+1", std::nullopt},
        {"body-length=1 ", std::nullopt},
        {"body-length=0x10", std::nullopt},
        {"length=10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(announced_body_length(c.query), c.length) << c.query;
}
