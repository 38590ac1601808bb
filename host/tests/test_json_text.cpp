#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "main/json_canonical.hpp"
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

static std::vector<Case> depth_cases() {
    return {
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
}

TEST(JsonText, DepthLimitIs127) {
    for (const auto& c : depth_cases()) {
        SCOPED_TRACE(c.text.substr(0, 40) + "... length " + std::to_string(c.text.size()));
        EXPECT_EQ(parse_json_text(c.text).has_value(), c.valid);
        EXPECT_EQ(is_json_text(c.text, BomPolicy::SkipAll), c.valid);
        EXPECT_EQ(parse_with_nlohmann(c.text).has_value(), c.valid);
    }
}

struct BomCase {
    std::string text;
    bool reject_valid;
    bool skip_valid;
};

static std::vector<BomCase> bom_cases() {
    const std::string bom = "\xEF\xBB\xBF";
    return {
        {bom + "{}", false, true},
        {bom + bom + bom + " {}", false, true},
        {" " + bom + "{}", false, false},
        {bom, false, false},
        {"{}" + bom, false, false},
        {"{}", true, true},
    };
}

TEST(JsonText, ByteOrderMarkPolicies) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const auto& c : bom_cases()) {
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

namespace {

// The canonical text of `text` read whole and read in pieces of `piece`
// bytes; both must be the same.
std::optional<std::string> canonical_both_ways(const std::string& text, BomPolicy bom, size_t piece) {
    auto whole = canonical_json(text, bom);
    size_t at = 0;
    auto pieces = canonical_json(
        [&](char* buffer, size_t size) {
            const size_t count = std::min({size, piece, text.size() - at});
            std::memcpy(buffer, text.data() + at, count);
            at += count;
            return count;
        },
        text.size(), bom);
    EXPECT_EQ(whole.has_value(), pieces.has_value());
    if (!whole || !pieces) return std::nullopt;
    EXPECT_EQ(whole->text, pieces->text);
    return whole->text;
}

void expect_canonical_like_the_reader(const std::string& text, BomPolicy bom = BomPolicy::Reject) {
    auto reference = parse_json_text(text, bom);
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
        auto ours = canonical_both_ways(text, bom, piece);
        ASSERT_EQ(ours.has_value(), reference.has_value()) << "pieces of " << piece;
        if (ours) ASSERT_EQ(*ours, reference->dump()) << "pieces of " << piece;
    }
}

// A random value of objects with keys out of order and repeated, arrays,
// texts with escapes and numbers of every kind.
std::string random_text(std::mt19937& generator, int depth) {
    const std::vector<std::string> scalars = {"0",     "-0",   "1.5",        "-2e-3", "1E+2",   "18446744073709551616",
                                              "true",  "null", "\"a\\u00e9\"", "\"\\\\\"", "\"项\"", "\"\\ud83d\\ude00\"",
                                              "12345", "-7",   "0.1e1",      "\"\"",   "false"};
    const std::vector<std::string> keys = {"a", "b", "B", "ab", "", "é", "项", "\\u0041", "a\\n"};
    const int kind = depth <= 0 ? 0 : static_cast<int>(generator() % 3);
    if (kind == 0) return scalars[generator() % scalars.size()];
    const int count = static_cast<int>(generator() % 6);
    std::string text(1, kind == 1 ? '{' : '[');
    for (int i = 0; i < count; ++i) {
        if (i) text += generator() % 2 ? "," : " ,\n ";
        if (kind == 1) text += "\"" + keys[generator() % keys.size()] + "\" : ";
        text += random_text(generator, depth - 1);
    }
    return text + (kind == 1 ? '}' : ']');
}

}  // namespace

TEST(JsonCanonical, WritesWhatTheReaderWouldDump) {
    for (const auto& c : kEdgeCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        expect_canonical_like_the_reader(c.text);
    }
    for (const auto& c : depth_cases()) {
        SCOPED_TRACE(c.text.substr(0, 40) + "... length " + std::to_string(c.text.size()));
        expect_canonical_like_the_reader(c.text, BomPolicy::SkipAll);
    }
    for (const auto& c : bom_cases()) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        expect_canonical_like_the_reader(c.text, BomPolicy::Reject);
        expect_canonical_like_the_reader(c.text, BomPolicy::SkipAll);
    }
    std::mt19937 generator(11);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_text(generator, 4);
        SCOPED_TRACE(text);
        expect_canonical_like_the_reader(text);
    }
    // Texts spoilt in one place, mostly no longer JSON: both readers must say so alike.
    const std::string bytes = "\"\\{}[],: \t0159e-+.Eutrfalsn\xC3\xA9\xED\xA0\x80\xF4\x90\xFF\x01\x7F"s + '\0';
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_text(generator, 3);
        const size_t at = generator() % (text.size() + 1);
        switch (generator() % 3) {
        case 0: text.insert(at, 1, bytes[generator() % bytes.size()]); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = bytes[generator() % bytes.size()];
        }
        SCOPED_TRACE(testing::PrintToString(text));
        expect_canonical_like_the_reader(text);
    }
}

TEST(JsonCanonical, LargeObjectsAreOrdered) {
    // Members far larger than what is ordered through a copy, out of order and repeated.
    const std::string big(3 << 20, 'x');
    const std::string text = "{\"z\":\"" + big + "\",\"m\":[\"" + big + "\"],\"a\":1,\"m\":{\"k\":\"" + big +
                             "\",\"c\":2},\"b\":{}}";
    expect_canonical_like_the_reader(text);
    auto canonical = canonical_json(text);
    ASSERT_TRUE(canonical);
    ASSERT_TRUE(canonical->object);
    std::vector<std::string> keys;
    for (const auto& member : canonical->members) {
        keys.push_back(member.key);
        EXPECT_EQ(canonical->text.substr(member.begin, member.end - member.begin),
                  (*parse_json_text(text))[member.key].dump());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "m", "z"}));
}

TEST(JsonCanonical, MembersOfTheOutermostObject) {
    auto canonical = canonical_json(R"({"result":{"b":[1,{"y":1,"x":2}],"a":null},"requestId":"r"})", BomPolicy::Reject,
                                    "lead:");
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->text, R"(lead:{"requestId":"r","result":{"a":null,"b":[1,{"x":2,"y":1}]}})");
    ASSERT_TRUE(canonical->member("result"));
    const auto* result = canonical->member("result");
    EXPECT_EQ(canonical->text.substr(result->begin, result->end - result->begin), R"({"a":null,"b":[1,{"x":2,"y":1}]})");
    EXPECT_EQ(canonical->member("missing"), nullptr);
    auto array = canonical_json("[{\"a\":1}]");
    ASSERT_TRUE(array);
    EXPECT_FALSE(array->object);
    EXPECT_TRUE(array->members.empty());
}
