/*
 * Checks the validation of project and node files: headers, node types and kinds, references to
 * templates, and the texts shown for each fault. Most project cases go through check_both, which
 * runs the parsed-value reader and the text reader on the same input and requires the same answer
 * from both. Validation stops at the first fault, so an expected text also fixes the order of the
 * checks. The node tests call the value functions directly, and the last test covers adding
 * missing header members.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/file_formats.hpp"
#include "main/json_text.hpp"
#include "main/project_files.hpp"

using namespace vellicor;

namespace {

// Runs the project check through both readers: the json value path and the
// project text path (simdjson). Returns the display text, "" when it passes.
std::string check_both(const std::string& text) {
    // The text must be valid JSON, since the value reader needs a parsed document; faults in
    // syntax are not what these cases test.
    auto value = parse_json_text(text);
    EXPECT_TRUE(value) << text;
    // EXPECT records a failure but goes on, so this return keeps the empty value from being
    // dereferenced.
    if (!value) return "unparsable";
    // The two readers report in opposite ways: a FormatCheck holds a value when there is a fault,
    // while a Status is true when there is none.
    FormatCheck by_value = validate_project(*value);
    std::string from_value = by_value ? display_file_format_error(*by_value) : "";
    Status by_text = validate_project_text(text);
    std::string from_text = by_text ? "" : by_text.error();
    // Any difference fails here with the input printed, even if the text reader's answer is the
    // one the caller expects.
    EXPECT_EQ(from_value, from_text) << text;
    return from_text;
}

// The header is valid, so a fault can come only from the given members. They must not be empty, or
// the comma before them would leave invalid JSON.
std::string project_with(const std::string& members) {
    return R"({"format":"vellicor","version":1,"name":"p",)" + members + "}";
}

// The members of a project whose main canvas holds one task node.
std::string node_text(const std::string& data) {
    // The data is inserted as it stands, so number spellings such as 1.50 reach both readers
    // unchanged.
    return R"("nodes":[{"type":"task","id":"n1","data":)" + data + "}]";
}

// Used for a version that is missing, is not a number, or is not a whole number from 1 to
// 9007199254740991.
const std::string kBadProjectVersion = "项目文件版本号无效。";

}  // namespace

// The description built into the program must equal the configuration file in the source tree, so
// a change to one without the other fails here.
TEST(FileFormats, BundledDescriptionMatchesTheSharedFile) {
    std::ifstream file(VELLICOR_SOURCE_DIR "/config/file_formats.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(bundled_file_formats(), json::parse(text.str()));
    // Equal addresses mean that each call returns the same object, so callers may keep references
    // to it.
    EXPECT_EQ(&bundled_file_formats(), &bundled_file_formats());
}

TEST(FileFormats, ProjectHeader) {
    struct Case {
        std::string header;
        std::string expected;
    };
    // The version is judged by value, not by spelling: 1, 1.0 and 1e0 all pass. 9007199254740991,
    // which is 2^53 - 1, is a proper number but an unsupported version; one more makes it invalid
    // instead. With a repeated key the text reader has to follow the value reader, where the later
    // one replaces the earlier.
    const std::vector<Case> cases = {
        {R"("format":"vellicor","version":1)", ""},
        {R"("format":"vellicor","version":1.0)", ""},
        {R"("format":"vellicor","version":1e0)", ""},
        {R"("format":"vellicor","version":2)", "不支持的项目文件版本（文件 / 支持）：2 / 1"},
        {R"("format":"vellicor","version":2.0)", "不支持的项目文件版本（文件 / 支持）：2 / 1"},
        {R"("format":"vellicor","version":9007199254740991)", "不支持的项目文件版本（文件 / 支持）：9007199254740991 / 1"},
        {R"("format":"vellicor","version":9007199254740992)", kBadProjectVersion},
        {R"("format":"vellicor","version":100000000000000000000000)", kBadProjectVersion},
        {R"("format":"vellicor","version":"1")", kBadProjectVersion},
        {R"("format":"vellicor","version":0)", kBadProjectVersion},
        {R"("format":"vellicor","version":-1)", kBadProjectVersion},
        {R"("format":"vellicor","version":1.5)", kBadProjectVersion},
        {R"("format":"vellicor","version":null)", kBadProjectVersion},
        {R"("format":"vellicor","version":true)", kBadProjectVersion},
        {R"("format":"vellicor","version":[1])", kBadProjectVersion},
        {R"("format":"vellicor")", kBadProjectVersion},
        {R"("format":"vellicor-node","version":1)", "文件不是 Vellicor 项目。"},
        {R"("format":"Vellicor","version":1)", "文件不是 Vellicor 项目。"},
        {R"("format":null,"version":1)", "文件不是 Vellicor 项目。"},
        {R"("version":1)", "文件不是 Vellicor 项目。"},
        {R"("format":"x","format":"vellicor","version":1)", ""},  // the last key wins
        {R"("format":"vellicor","version":1,"version":2)", "不支持的项目文件版本（文件 / 支持）：2 / 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(check_both("{" + c.header + "}"), c.expected) << c.header;
    // A document that is not an object gets the same answer as one with a wrong format name.
    EXPECT_EQ(check_both("[]"), "文件不是 Vellicor 项目。");
    EXPECT_EQ(check_both("\"vellicor\""), "文件不是 Vellicor 项目。");
}

TEST(FileFormats, NodeHeader) {
    struct Case {
        std::string document;
        std::string expected;
    };
    // Unlike a project, a node may leave out format and version. A member that is present must
    // still be right, so a null format is refused while a missing one passes.
    const std::vector<Case> cases = {
        {R"({"title":"x"})", ""},
        {R"({"format":"vellicor-node","version":1})", ""},
        {R"({"format":null})", "文件不是 Vellicor 节点。"},
        {R"({"format":"vellicor"})", "文件不是 Vellicor 节点。"},
        {R"({"version":3})", "不支持的节点文件版本（文件 / 支持）：3 / 1"},
        {R"({"version":"1"})", "节点文件版本号无效。"},
        {R"({"version":0.5})", "节点文件版本号无效。"},
        {R"([])", "节点文件内容不完整，或包含无效的节点或端口。"},
        {R"(null)", "节点文件内容不完整，或包含无效的节点或端口。"},
    };
    for (const auto& c : cases) {
        json document = json::parse(c.document);
        // The document is passed twice because here it is both the data to check and the node
        // named in the error. The null third argument means there are no template ids to check
        // against.
        FormatCheck check = validate_node_document(document, document, nullptr);
        EXPECT_EQ(check ? display_file_format_error(*check) : "", c.expected) << c.document;
    }
    // The header check can be called alone; its result keeps code, fixed message and detail apart,
    // and the display text is put together from them later.
    auto header = check_format_header(json::parse(R"({"format":"vellicor-node","version":2})"), FormatSection::node);
    ASSERT_TRUE(header);
    EXPECT_STREQ(header->code, "UNSUPPORTED_NODE_VERSION");
    EXPECT_STREQ(header->message, "节点文件版本不受支持。");
    EXPECT_EQ(header->detail, "2 / 1");
    // For the project section a missing header is a fault, and there are no two versions to
    // compare, so the detail stays empty.
    auto invalid = check_format_header(json::parse("{}"), FormatSection::project);
    ASSERT_TRUE(invalid);
    EXPECT_STREQ(invalid->code, "INVALID_INPUT");
    EXPECT_FALSE(invalid->detail);
}

TEST(FileFormats, GraphNodesAndDetailTexts) {
    struct Case {
        std::string members;
        std::string expected;
    };
    // The name shown after a fault is the trimmed title, with the id in brackets if it differs. A
    // title inside data wins even when it is null, so the node's own title is used only if data
    // has none: {"title":null} gives "i", but {} gives "own (i)". An id that is not a string is
    // left out. Trimming removes wide and non-breaking spaces but keeps U+FEFF. Type and kind
    // names are case-sensitive, and numbers are printed by value, so 1.50 becomes 1.5 and 1e0
    // becomes 1.0.
    const std::vector<Case> cases = {
        {R"("nodes":{})", ""},
        {R"("templates":[])", ""},
        {R"("nodes":[{"type":"frame","data":5}])", ""},
        {R"("nodes":[{"type":"Group","id":"node-1","data":{"title":"  Source  "}}])",
         "未知节点类型 \"Group\" · Source (node-1)"},
        {R"("nodes":[{"type":"Task","id":"a"}])", "未知节点类型 \"Task\" · a"},
        {R"("nodes":[{"id":"a","title":"T"}])", "未知节点类型 ? · T (a)"},
        {R"("nodes":[{"type":5}])", "未知节点类型 5"},
        {R"("nodes":[{"type":null,"id":"node-1","data":{"title":"node-1"}}])", "未知节点类型 null · node-1"},
        {R"("nodes":[{"type":"x","id":"i","title":"own","data":{"title":null}}])", "未知节点类型 \"x\" · i"},
        {R"("nodes":[{"type":"x","id":"i","title":"own","data":{}}])", "未知节点类型 \"x\" · own (i)"},
        {R"("nodes":[{"type":"x","id":"i","title":"own","data":[]}])", "未知节点类型 \"x\" · own (i)"},
        {R"("nodes":[{"type":"x","id":5,"data":{"title":" \u3000\u00a0T\u2003\n"}}])", "未知节点类型 \"x\" · T"},
        {R"("nodes":[{"type":"x","data":{"title":"\ufeffT"}}])", "未知节点类型 \"x\" · \xEF\xBB\xBFT"},
        {R"("nodes":[{"type":"x","data":{"title":"   "}}])", "未知节点类型 \"x\""},
        {R"("nodes":[{"type":"a\"b\u0001\\"}])", "未知节点类型 \"a\\\"b\\u0001\\\\\""},
        {R"("nodes":[{"type":"task"}])", "节点文件内容不完整，或包含无效的节点或端口。"},
        {R"("nodes":[{"type":"task","data":null}])", "节点文件内容不完整，或包含无效的节点或端口。"},
        {R"("nodes":[{"type":"task","data":{}}])", ""},
        {node_text(R"({"kind":"Comment","title":"C"})"), "不支持的节点类型 \"Comment\" · C (n1)"},
        {node_text(R"({"kind":"comment"})"), ""},
        {node_text(R"({"kind":1.50})"), "不支持的节点类型 1.5 · n1"},
        {node_text(R"({"kind":2.0})"), "不支持的节点类型 2.0 · n1"},
        {node_text(R"({"kind":1e0})"), "不支持的节点类型 1.0 · n1"},
        {node_text(R"({"kind":-7})"), "不支持的节点类型 -7 · n1"},
        {node_text(R"({"kind":[1]})"), "不支持的节点类型 ? · n1"},
        {node_text(R"({"kind":false})"), "不支持的节点类型 false · n1"},
        {node_text(R"({"format":null})"), "文件不是 Vellicor 节点。"},
        {node_text(R"({"version":3})"), "不支持的节点文件版本（文件 / 支持）：3 / 1"},
        {node_text(R"({"subgraph":5})"), ""},
        {node_text(R"({"subgraph":{"nodes":[{"type":"task","id":"deep","data":{"subgraph":{"nodes":[{"type":"Group","id":"g"}]}}}]}})"),
         "未知节点类型 \"Group\" · g"},
    };
    // These projects carry no templates that a node refers to, so the expected faults concern
    // types, kinds and headers.
    for (const auto& c : cases) EXPECT_EQ(check_both(project_with(c.members)), c.expected) << c.members;
}

TEST(FileFormats, PresetReferences) {
    struct Case {
        std::string members;
        std::string expected;
    };
    // Only string ids can be referred to: the entry with id 7 passes as a template, yet a
    // templateId of 7 remains unknown.
    const std::string templates = R"("templates":[{"id":"tpl-a","title":"A"},{"id":7},{"title":"no id"}])";
    // A templateId that is present counts as a reference, even when null or a number, and must
    // match a template id exactly, case included. Templates are known to every canvas of the
    // project, not just the main one. When templates or canvases is an object instead of an array,
    // it is not searched: it supplies no ids and its nodes raise no fault.
    const std::vector<Case> cases = {
        {R"("nodes":[{"type":"task","data":{"templateId":5}}])", "项目引用了未知的预定义节点 5"},
        {R"("nodes":[{"type":"task","id":"n","data":{"templateId":"tpl-x","title":"T"}}])",
         "项目引用了未知的预定义节点 \"tpl-x\" · T (n)"},
        {templates + R"(,"nodes":[{"type":"task","data":{"templateId":"tpl-a"}}])", ""},
        {templates + R"(,"nodes":[{"type":"task","data":{"templateId":7}}])", "项目引用了未知的预定义节点 7"},
        {templates + R"(,"nodes":[{"type":"task","id":"n","data":{"templateId":null}}])", "项目引用了未知的预定义节点 null · n"},
        {templates + R"(,"nodes":[{"type":"task","data":{"templateId":"TPL-A"}}])", "项目引用了未知的预定义节点 \"TPL-A\""},
        // A template's own reference is not checked; references inside it are.
        {R"("templates":[{"id":"t","templateId":"gone"}])", ""},
        {R"("templates":[{"id":"t","title":"Tpl","subgraph":{"nodes":[{"type":"task","id":"in","data":{"templateId":"gone"}}]}}])",
         "项目引用了未知的预定义节点 \"gone\" · in"},
        {R"("templates":[{"id":"t"}],"canvases":[{"graph":{"nodes":[{"type":"task","data":{"templateId":"t"}}]}}])", ""},
        {R"("templates":[{"id":"t"}],"canvases":[{"graph":{"nodes":[{"type":"task","data":{"templateId":"u"}}]}}])",
         "项目引用了未知的预定义节点 \"u\""},
        {R"("templates":[5])", "节点文件内容不完整，或包含无效的节点或端口。"},
        {R"("templates":{"id":"t"},"nodes":[{"type":"task","data":{"templateId":"t"}}])", "项目引用了未知的预定义节点 \"t\""},
        {R"("canvases":[{"graph":{"nodes":[{"type":"x"}]}}, 5, {"nodes":[{"type":"y"}]}])", "未知节点类型 \"x\""},
        {R"("canvases":{"graph":{"nodes":[{"type":"x"}]}})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(check_both(project_with(c.members)), c.expected) << c.members;
}

TEST(FileFormats, FirstFaultInCheckOrder) {
    struct Case {
        std::string members;
        std::string expected;
    };
    // Each input holds two or more faults, and the expected text names the one that must be found
    // first. The members are written out of order in the canvas cases, so both readers have to
    // follow the check order rather than the order in the file.
    const std::vector<Case> cases = {
        // The main canvas before templates, templates before canvases.
        {R"("canvases":[{"graph":{"nodes":[{"type":"c"}]}}],"templates":[{"kind":"t"}],"nodes":[{"type":"main"}])",
         "未知节点类型 \"main\""},
        {R"("canvases":[{"graph":{"nodes":[{"type":"c"}]}}],"templates":[{"kind":"t","id":"T"}])",
         "不支持的节点类型 \"t\" · T"},
        // A node's own data, inner canvas included, before its reference.
        {R"("nodes":[{"type":"task","data":{"kind":"bad","templateId":"gone"}}])", "不支持的节点类型 \"bad\""},
        {R"("nodes":[{"type":"task","data":{"templateId":"gone","subgraph":{"nodes":[{"type":"inner"}]}}}])",
         "未知节点类型 \"inner\""},
        // Depth first, in array order.
        {R"("nodes":[{"type":"task","data":{"subgraph":{"nodes":[{"type":"first"}]}}},{"type":"second"}])",
         "未知节点类型 \"first\""},
    };
    for (const auto& c : cases) EXPECT_EQ(check_both(project_with(c.members)), c.expected) << c.members;
}

TEST(FileFormats, NodeErrorAndDisplay) {
    json node = json::parse(R"({"id":"node-1","data":{"title":"  Source  "}})");
    json type = "Group";
    // The offending value is passed by pointer so that null can mean a missing member. The detail
    // joins its JSON form with the node's trimmed title and its id.
    FileFormatError error = node_error(format_code::unknown_node_type, "项目包含未知类型的节点。", &type, node);
    EXPECT_EQ(error.detail, "\"Group\" · Source (node-1)");
    // With a detail present, the display text uses a wording chosen by the code, not the message
    // passed to node_error.
    EXPECT_EQ(display_file_format_error(error), "未知节点类型 \"Group\" · Source (node-1)");

    // A null pointer prints as "?", and an object without title or id adds nothing after it.
    FileFormatError missing = node_error(format_code::unknown_node_type, "m", nullptr, json::object());
    EXPECT_EQ(missing.detail, "?");

    // The members are detail, code and message, in that order. Without a detail the message itself
    // is displayed.
    FileFormatError no_detail{std::nullopt, format_code::unknown_preset, "项目缺少引用的预定义节点。"};
    EXPECT_EQ(display_file_format_error(no_detail), "项目缺少引用的预定义节点。");
    // This code always shows its message here, although a detail is set.
    FileFormatError invalid{std::string("ignored"), format_code::invalid_input, "文件不是 Vellicor 项目。"};
    EXPECT_EQ(display_file_format_error(invalid), "文件不是 Vellicor 项目。");
}

TEST(FileFormats, LibraryNodeFileCheck) {
    // A node file names itself; without template ids no reference is checked.
    json file = json::parse(
        R"({"title":"Lib","kind":"io","subgraph":{"nodes":[{"type":"task","data":{"templateId":"anything"}}]}})");
    // The node inside refers to "anything", which no template defines; it passes because the null
    // argument switches off the reference check for inner canvases as well.
    EXPECT_FALSE(validate_node_document(file, file, nullptr));
    json bad = json::parse(R"({"title":"Lib","kind":"IO"})");
    // Kinds are case-sensitive, so "io" passes above and "IO" fails. The file has no id, so the
    // error carries only its title.
    auto check = validate_node_document(bad, bad, nullptr);
    ASSERT_TRUE(check);
    EXPECT_EQ(display_file_format_error(*check), "不支持的节点类型 \"IO\" · Lib");
    EXPECT_FALSE(validate_graph_nodes(json::parse(R"({"nodes":[]})"), nullptr));
}

TEST(FileFormats, StampNodeDocument) {
    struct Case {
        std::string before;
        bool added;
        std::string after;
    };
    // Stamping fills in only what is absent and never corrects what is there: a null format or an
    // odd version stays. The result is true if at least one member was added, and values that are
    // not objects are left alone.
    const std::vector<Case> cases = {
        {R"({"title":"x"})", true, R"({"format":"vellicor-node","title":"x","version":1})"},
        {R"({"format":null,"version":"z"})", false, R"({"format":null,"version":"z"})"},
        {R"({"format":"other"})", true, R"({"format":"other","version":1})"},
        {R"({"version":7})", true, R"({"format":"vellicor-node","version":7})"},
        {R"([])", false, R"([])"},
        {R"("text")", false, R"("text")"},
    };
    for (const auto& c : cases) {
        json document = json::parse(c.before);
        // The document is changed in place, so the dump below must come after this call. Dumped
        // members are in alphabetical order, which is why format stands before title although it
        // was added later.
        EXPECT_EQ(stamp_node_document(document), c.added) << c.before;
        EXPECT_EQ(document.dump(), c.after);
    }
}
