#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "main/json_reader.hpp"
#include "main/json_text.hpp"
#include "main/json_writer.hpp"

using namespace vellicor;
using namespace std::string_literals;

namespace {

std::string nested(int depth, char open, char close, const std::string& inner = "") {
    return std::string(depth, open) + inner + std::string(depth, close);
}

std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

struct Case {
    std::string text;
    bool valid;
};

// Texts on which the simdjson-based reader and nlohmann's own parser (with the
// NUL and depth guards) must agree, value included.
const std::vector<Case> kEdgeCases = {
    {"{}", true},
    {" \t\r\n{}\n ", true},
    {"\f{}", false},
    {"\v{}", false},
    {"\xC2\xA0{}", false},  // no-break space
    {"", false},
    {" ", false},
    {"{} x", false},
    {"{}{}", false},
    {"1 2", false},
    {"{}\0"s, false},
    {"{}\0x"s, false},
    {"\"a\0\""s, false},
    {"[1,]", false},
    {"{\"a\":1,}", false},
    {"{'a':1}", false},
    {"[01]", false},
    {"[1.]", false},
    {"[.5]", false},
    {"[+1]", false},
    {"[-]", false},
    {"[1e]", false},
    {"[NaN]", false},
    {"[Infinity]", false},
    {"[1e400]", false},
    {"[-1e400]", false},
    {"[1e-400]", true},
    {"[-0]", true},
    {"[-0.0]", true},
    {"[1.0, 1e0, 1E+2, 0.1e1]", true},
    {"[9007199254740993]", true},
    {"[18446744073709551615]", true},
    {"[18446744073709551616]", true},  // beyond 64 bits: a floating-point number
    {"[-9223372036854775809]", true},
    {"[100000000000000000000000, {\"a\": [1, 2]}]", true},
    {"[100000000000000000000000, 01]", false},
    {"[123456789012345678901234567890, [[[]]]]", true},
    {"[\"\\ud800\\udc00\"]", true},
    {"[\"\\ud800\"]", false},
    {"[\"\\udc00\"]", false},
    {"[\"\\ud800x\"]", false},
    {"[\"\\u00e9\\n\\t\\/\\\\\\\"\"]", true},
    {"[\"\\x\"]", false},
    {"[\"\x01\"]", false},
    {"[\"\x7F\"]", true},
    {"[\"\xC3\xA9\"]", true},
    {"[\"\xC0\x80\"]", false},          // overlong
    {"[\"\xED\xA0\x80\"]", false},      // encoded surrogate
    {"[\"\xF4\x90\x80\x80\"]", false},  // above U+10FFFF
    {"[\"\xFF\"]", false},
    {"[\"\xE2\x82\"]", false},          // truncated
    {"\xC3\xA9", false},
    {"nul", false},
    {"[true, false, null]", true},
    {"[True]", false},
    {"{\"a\":1,\"a\":2}", true},
    {"{\"a\":{\"b\":1},\"a\":{\"c\":2}}", true},
    {"\"text\"", true},
    {"42", true},
};

}  // namespace

TEST(JsonText, ReadersAgreeOnEdgeCases) {
    for (const auto& c : kEdgeCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        auto ours = parse_json_text(c.text);
        auto reference = parse_with_nlohmann(c.text);
        EXPECT_EQ(ours.has_value(), c.valid);
        EXPECT_EQ(reference.has_value(), c.valid);
        EXPECT_EQ(is_json_text(c.text), c.valid);
        if (ours && reference) {
            EXPECT_EQ(*ours, *reference);
            EXPECT_EQ(ours->dump(), reference->dump());
        }
    }
}

TEST(JsonText, NumbersKeepTheirTypes) {
    auto value = parse_json_text("[5, -5, 1.0, 18446744073709551615, 1.5e300]");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)[0].is_number_unsigned());
    EXPECT_TRUE((*value)[1].is_number_integer());
    EXPECT_TRUE((*value)[2].is_number_float());
    EXPECT_EQ((*value)[2].dump(), "1.0");
    EXPECT_TRUE((*value)[3].is_number_unsigned());
    EXPECT_EQ(value->dump(), "[5,-5,1.0,18446744073709551615,1.5e+300]");
}

TEST(JsonText, DuplicateKeysLastOneWins) {
    auto value = parse_json_text(R"({"b":1,"a":{"x":1},"b":2,"a":{"y":2}})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dump(), R"({"a":{"y":2},"b":2})");
}

TEST(JsonText, DepthLimitIs127) {
    struct Depth {
        std::string text;
        bool valid;
    };
    const std::vector<Depth> cases = {
        {nested(127, '[', ']'), true},
        {nested(128, '[', ']'), false},
        {nested(127, '[', ']', "1"), true},
        {nested(128, '[', ']', "1"), false},
        {nested(126, '[', ']', "[],{}"), true},
        {nested(126, '[', ']', "[],[[]]"), false},
        {nested(127, '[', ']', "100000000000000000000000"), true},  // the second reader has the same limit
        {nested(128, '[', ']', "100000000000000000000000"), false},
        {nested_objects(127), true},
        {nested_objects(128), false},
        {std::string("[").append(nested_objects(126)).append("]"), true},
        {std::string("[").append(nested_objects(127)).append("]"), false},
        {nested(100000, '[', ']'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + "... length " + std::to_string(c.text.size()));
        EXPECT_EQ(parse_json_text(c.text).has_value(), c.valid);
        EXPECT_EQ(is_json_text(c.text, BomPolicy::SkipAll), c.valid);
        EXPECT_EQ(parse_with_nlohmann(c.text).has_value(), c.valid);
    }
}

TEST(JsonText, ByteOrderMarkPolicies) {
    const std::string bom = "\xEF\xBB\xBF";
    struct BomCase {
        std::string text;
        bool reject_valid;
        bool skip_valid;
    };
    const std::vector<BomCase> cases = {
        {bom + "{}", false, true},
        {bom + bom + bom + " {}", false, true},
        {" " + bom + "{}", false, false},
        {bom, false, false},
        {"{}" + bom, false, false},
        {"{}", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(parse_json_text(c.text, BomPolicy::Reject).has_value(), c.reject_valid);
        EXPECT_EQ(parse_json_text(c.text, BomPolicy::SkipAll).has_value(), c.skip_valid);
        EXPECT_EQ(is_json_text(c.text, BomPolicy::Reject), c.reject_valid);
        EXPECT_EQ(is_json_text(c.text, BomPolicy::SkipAll), c.skip_valid);
    }
    EXPECT_EQ(skip_byte_order_marks(bom + bom + "x" + bom), "x" + bom);
}

TEST(JsonText, ReadsNestAndStayValid) {
    auto outer = JsonDocument::read(R"({"a":[1,2,3]})", BomPolicy::Reject);
    auto inner = JsonDocument::read(R"(["other"])", BomPolicy::Reject);
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer.to_json().dump(), R"({"a":[1,2,3]})");
    EXPECT_EQ(inner.to_json().dump(), R"(["other"])");
}

TEST(JsonText, PaddedTextIsReadInPlace) {
    std::string text = R"({"k":"v"})";
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    auto document = JsonDocument::read(text, BomPolicy::Reject, true);
    ASSERT_TRUE(document.element());
    EXPECT_EQ(document.to_json()["k"], "v");
}

TEST(JsonWriter, MatchesNlohmannDump) {
    // Escapes at every offset within and across eight- and sixteen-byte blocks.
    const std::vector<std::string> pieces = {"a", "\"", "\\", "\n", "\x01", "\x1f", " ", "\x7f", "\xC3\xA9", "项", "\t", "/"};
    std::mt19937 generator(7);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int length = round % 120;
        for (int i = 0; i < length; ++i) text += pieces[generator() % pieces.size()];
        ASSERT_EQ(json_string(text), json(text).dump()) << testing::PrintToString(text);
    }
    std::string out = "[";
    append_json_string(out, "x");
    EXPECT_EQ(out, "[\"x\"");
}
