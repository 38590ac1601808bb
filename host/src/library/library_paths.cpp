/*
 * Turns library paths into checked places on disk and decides which names, ids and titles are
 * reserved. The text is checked first, by split_library_path, and the disk second, by walking down
 * from the root one level at a time and testing each level with ensure_inside_library. The root
 * passed in must already be canonical. Reserved titles and titles from node texts go through the
 * same title_key, so they can be compared directly; ids are compared as they stand.
 */
#include "library/library_paths.hpp"

#include <algorithm>
#include <array>

#include "library/unicode_text.hpp"
#include "main/json_text.hpp"
#include "main/path_text.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

// Sorted by byte value, for a binary search.
constexpr std::array<std::string_view, 10> kBuiltinIds{
    "comment", "dot", "filter", "image", "math", "merge", "output", "parameters", "source", "table",
};

constexpr std::array<std::string_view, 18> kReservedTitles{
    "Comment",    "Data Source", "Dot",      "Filter Records", "Image",    "Merge Data",
    "Numeric Operation", "Output", "Parameters", "Table",     "参数配置", "合并数据",
    "图片节点",   "数值计算",    "数据源",   "筛选记录",       "结果输出", "表格节点",
};

bool is_valid_part(std::string_view part) {
    // The leading-dot rule also keeps out ".." and the lock file's name.
    if (part.empty() || part.front() == '.' || part.back() == '.' || part.back() == ' ') return false;
    for (size_t i = 0; i < part.size(); ++i) {
        // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
        // Chinese names would fail the control character test.
        const auto byte = static_cast<unsigned char>(part[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < part.size()) {
            const auto next = static_cast<unsigned char>(part[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
        switch (part[i]) {
        case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool lies_in(std::string_view path, std::string_view root) {
    if (path.substr(0, root.size()) != root) return false;
    if (path.size() == root.size()) return true;
    // For the root "/a/lib", the path "/a/lib2" passes the prefix test but has "2" at index 6, so
    // it is outside. A root ending in "/" already includes the separator.
    return (!root.empty() && root.back() == '/') || path[root.size()] == '/';
}

std::optional<json> parse_node_text(std::string_view text) { return parse_json_text(text, BomPolicy::SkipAll); }

}  // namespace

Result<std::vector<std::string>> split_library_path(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        // An empty path, "/a", "a//b" and "a/" each yield an empty part and fail here, so a
        // successful result holds at least one part.
        if (!is_valid_part(part)) return fail(kInvalidLibraryPath);
        parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool has_json_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot + 1);
    // std::equal below reads as many characters of "json" as the extension has, so the length must
    // be settled first.
    if (extension.size() != 4) return false;
    return std::equal(extension.begin(), extension.end(), "json",
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

Result<std::string> ensure_inside_library(const std::string& path, const std::string& root) {
    auto canonical = platform::canonical_path(path);
    if (!canonical) return fail(canonical.error().text());
    // A link or a ".." in the path makes the canonical form differ, so it is refused even when its
    // target lies in the library.
    if (*canonical != path || !lies_in(*canonical, root)) return fail(kOutsideLibrary);
    return std::move(canonical).value();
}

Result<std::string> resolve_library_folder(const std::string& root, const std::vector<std::string>& parts,
                                           bool create) {
    std::string folder = root;
    for (const auto& part : parts) {
        folder = join_path(folder, part);
        if (create) {
            // A level is created and checked before the next is touched, so a link in the middle
            // is caught before anything is created beyond it. An existing entry is no error yet;
            // the checks below decide.
            auto made = platform::create_directory(folder);
            if (!made && !made.error().already_exists()) return fail(made.error().text());
        }
        auto inside = ensure_inside_library(folder, root);
        if (!inside) return inside.failure();
        auto status = platform::status_of(folder, true);
        if (!status) return fail(status.error().text());
        if (status->kind != platform::EntryKind::Directory) return fail(kNotLibraryFolder);
    }
    return folder;
}

Result<std::string> resolve_node_file(const std::string& root, std::string_view path) {
    auto parts = split_library_path(path);
    if (!parts) return parts.failure();
    // split_library_path gives at least one part, so back() is valid; a bare file name leaves no
    // folders and resolves to the root.
    std::string name = std::move(parts->back());
    if (!has_json_extension(name)) return fail(kNodeFileExtension);
    parts->pop_back();
    auto folder = resolve_library_folder(root, *parts, false);
    if (!folder) return folder.failure();
    return join_path(*folder, name);
}

bool is_system_group(std::string_view path) {
    if (path.empty()) return false;
    // "Basic/sum.json" gives "Basic" and matches; "basics/sum.json" does not.
    const std::string_view first = path.substr(0, path.find('/'));
    return lower_case_full(first) == "basic";
}

std::string title_key(std::string_view title) { return lower_case_full(trim_white_space(title)); }

bool is_builtin_id(std::string_view id) { return std::binary_search(kBuiltinIds.begin(), kBuiltinIds.end(), id); }

bool is_builtin_node_text(std::string_view text) {
    const auto value = parse_node_text(text);
    if (!value || !value->is_object()) return false;
    const auto id = value->find("id");
    return id != value->end() && id->is_string() && is_builtin_id(id->get_ref<const std::string&>());
}

std::optional<DefinitionIdentity> read_definition_identity(std::string_view text) {
    const auto value = parse_node_text(text);
    if (!value || !value->is_object()) return std::nullopt;
    const auto id = value->find("id");
    const auto title = value->find("title");
    if (id == value->end() || title == value->end() || !id->is_string() || !title->is_string()) return std::nullopt;
    // The id stays exact, while the title is normalised: " Dot " becomes "dot".
    return DefinitionIdentity{id->get<std::string>(), title_key(title->get_ref<const std::string&>())};
}

const std::unordered_set<std::string>& reserved_title_keys() {
    // Built on the first call, which C++ guarantees happens once even with several threads.
    static const std::unordered_set<std::string> keys = [] {
        std::unordered_set<std::string> built;
        for (auto title : kReservedTitles) built.insert(title_key(title));
        return built;
    }();
    return keys;
}

}  // namespace vellicor
