/*
 * Checks how a request body that arrives in numbered pieces is named, gathered and joined.
 * body_part_query turns a query string into a kind, an upload name and a number, while BodyParts
 * stores pieces through add and joins them in finish, which takes the last piece directly. A
 * BodyParts keeps the pieces of one upload at a time, so the order of calls inside a test decides
 * the result. held() gives the bytes stored, which shows whether an upload was kept or forgotten.
 */
#include <gtest/gtest.h>

#include "main/body_parts.hpp"

using namespace vellicor;

// The form is strict: part goes with index, parts with count, and drop stands alone. Empty names,
// missing numbers, signs, trailing members and names holding a slash or percent sign give no
// result. 9999999999999999999 would still fit a 64-bit unsigned number, so the parser's own limit
// is lower than the type's.
TEST(BodyParts, QueryForms) {
    struct Case {
        const char* query;
        std::optional<BodyPartQuery::Kind> kind;
        const char* upload;
        std::uint64_t number;
    } cases[] = {
        {"part=ab-1&index=0", BodyPartQuery::Kind::Part, "ab-1", 0},
        {"part=x&index=17", BodyPartQuery::Kind::Part, "x", 17},
        {"parts=x&count=3", BodyPartQuery::Kind::Last, "x", 3},
        {"drop=x", BodyPartQuery::Kind::Drop, "x", 0},
        {"part=x", std::nullopt, "", 0},
        {"part=x&index=", std::nullopt, "", 0},
        {"part=x&index=-1", std::nullopt, "", 0},
        {"part=x&index=1&more", std::nullopt, "", 0},
        {"part=x&count=1", std::nullopt, "", 0},
        {"part=&index=1", std::nullopt, "", 0},
        {"part=a/b&index=1", std::nullopt, "", 0},
        {"part=a%20b&index=1", std::nullopt, "", 0},
        {"drop=x&index=1", std::nullopt, "", 0},
        {"parts=x&count=9999999999999999999", std::nullopt, "", 0},
        {"partx=x&index=1", std::nullopt, "", 0},
        {"body-length=10", std::nullopt, "", 0},
        {"", std::nullopt, "", 0},
    };
    for (const auto& c : cases) {
        auto parsed = body_part_query(c.query);
        ASSERT_EQ(parsed.has_value(), c.kind.has_value()) << c.query;
        // A refused query has no fields to compare, and c.kind is empty there, so reading it would
        // be undefined.
        if (!parsed) continue;
        EXPECT_EQ(parsed->kind, *c.kind) << c.query;
        EXPECT_EQ(parsed->upload, c.upload) << c.query;
        EXPECT_EQ(parsed->number, c.number) << c.query;
    }
    // An upload name may have 64 characters; the 65th makes the whole query invalid.
    EXPECT_TRUE(body_part_query("drop=" + std::string(64, 'a')));
    EXPECT_FALSE(body_part_query("drop=" + std::string(65, 'a')));
}

TEST(BodyParts, JoinsThePartsInOrderWhateverOrderTheyCameIn) {
    BodyParts parts;
    ASSERT_TRUE(parts.add("save_project", "u1", 2, "cc", 100));
    ASSERT_TRUE(parts.add("save_project", "u1", 0, "{\"path\":\"/p\"}\naa", 100));
    ASSERT_TRUE(parts.add("save_project", "u1", 1, "bb", 100));
    // The count covers only pieces stored by add, here 0 to 2; "dd" comes on top of them. The last
    // two arguments are the size bound and the spare room wanted behind the joined text.
    auto body = parts.finish("save_project", "u1", 3, "dd", 100, 64);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "{\"path\":\"/p\"}\naabbccdd");
    // The joined body has 22 bytes, so its capacity must be at least 86.
    EXPECT_GE(body->capacity() - body->size(), 64u);
    EXPECT_EQ(parts.held(), 0u);
    // Used up: the same upload does not run twice.
    EXPECT_EQ(parts.finish("save_project", "u1", 3, "", 100).failure(), BodyPartsFault::Invalid);
}

TEST(BodyParts, TheLastPieceAloneNeedsNoParts) {
    BodyParts parts;
    // A count of 0 means that nothing was stored before, so the piece given here is the whole
    // body.
    auto body = parts.finish("save_project", "u1", 0, "whole", 100);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "whole");
}

TEST(BodyParts, PartsThatDoNotFitTogetherRunNothingAndAreForgotten) {
    struct Case {
        const char* what;
        std::uint64_t count;
        const char* command;
        const char* upload;
    } cases[] = {
        {"a part missing", 3, "save_project", "u1"},
        {"more parts than counted", 1, "save_project", "u1"},
        {"another command", 2, "save_project_as", "u1"},
        {"another upload", 2, "save_project", "u2"},
    };
    for (const auto& c : cases) {
        BodyParts parts;
        ASSERT_TRUE(parts.add("save_project", "u1", 0, "aa", 100));
        ASSERT_TRUE(parts.add("save_project", "u1", 1, "bb", 100));
        EXPECT_EQ(parts.finish(c.command, c.upload, c.count, "", 100).failure(), BodyPartsFault::Invalid) << c.what;
        // The stored pieces belong to u1, so only the cases that finish u1 expect the store to be
        // empty.
        if (std::string_view(c.upload) == "u1") EXPECT_EQ(parts.held(), 0u) << c.what;
    }

    BodyParts twice;
    ASSERT_TRUE(twice.add("save_project", "u1", 0, "aa", 100));
    // A repeated number is refused even with identical bytes, and it discards the upload, so the
    // finish below fails although piece 0 had been accepted once.
    EXPECT_EQ(twice.add("save_project", "u1", 0, "aa", 100).failure(), BodyPartsFault::Invalid);
    EXPECT_EQ(twice.held(), 0u);
    EXPECT_EQ(twice.finish("save_project", "u1", 1, "", 100).failure(), BodyPartsFault::Invalid);
}

TEST(BodyParts, PartsPastTheCommandsBoundAreRefused) {
    BodyParts parts;
    ASSERT_TRUE(parts.add("save_canvas_png", "u1", 0, std::string(60, 'x'), 100));
    // 60 + 41 = 101 passes the bound of 100, and the 60 bytes already stored are dropped too.
    EXPECT_EQ(parts.add("save_canvas_png", "u1", 1, std::string(41, 'x'), 100).failure(), BodyPartsFault::TooLarge);
    EXPECT_EQ(parts.held(), 0u);

    ASSERT_TRUE(parts.add("save_canvas_png", "u2", 0, std::string(60, 'x'), 100));
    ASSERT_TRUE(parts.add("save_canvas_png", "u2", 1, std::string(40, 'x'), 100));
    // The two pieces fill the bound exactly, so a single byte in the last piece is too much.
    EXPECT_EQ(parts.finish("save_canvas_png", "u2", 2, "x", 100).failure(), BodyPartsFault::TooLarge);
    EXPECT_EQ(parts.held(), 0u);

    // Right at the bound, it runs.
    ASSERT_TRUE(parts.add("save_canvas_png", "u3", 0, std::string(60, 'x'), 100));
    auto body = parts.finish("save_canvas_png", "u3", 1, std::string(40, 'x'), 100);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 100u);
}

TEST(BodyParts, ANewUploadOrADropForgetsTheOneUnderWay) {
    BodyParts parts;
    ASSERT_TRUE(parts.add("save_project", "old", 0, "left behind", 100));
    ASSERT_TRUE(parts.add("save_project", "new", 0, "aa", 100));
    // Two bytes are held, just "aa": starting "new" released the pieces of "old".
    EXPECT_EQ(parts.held(), 2u);
    // Finishing the forgotten upload fails without touching "new", as the next check on held
    // shows.
    EXPECT_EQ(parts.finish("save_project", "old", 1, "", 100).failure(), BodyPartsFault::Invalid);
    // A drop of another upload leaves this one.
    parts.drop("old");
    EXPECT_EQ(parts.held(), 2u);
    parts.drop("new");
    EXPECT_EQ(parts.held(), 0u);
    EXPECT_EQ(parts.finish("save_project", "new", 1, "", 100).failure(), BodyPartsFault::Invalid);
}

TEST(BodyParts, TheLastPieceAloneTakesNothingOfAnotherUploadUnderWay) {
    BodyParts parts;
    ASSERT_TRUE(parts.add("save_project", "u1", 0, std::string(60, 'a'), 100));
    // The pieces of both uploads come to 110 bytes, over the bound of 100, so success shows that
    // u1's bytes are not counted against u2.
    auto body = parts.finish("save_project", "u2", 0, std::string(50, 'b'), 100);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, std::string(50, 'b'));
    // The upload under way goes on.
    EXPECT_EQ(parts.held(), 60u);
    auto other = parts.finish("save_project", "u1", 1, "c", 100);
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, std::string(60, 'a') + "c");
}
