/*
 * Checks parsed project and node documents against the bundled format description, and words the
 * errors for display. The description is parsed once and reduced to FormatRules; the checks are
 * templates over two thin views, so nlohmann and simdjson trees pass through the same rules. A
 * project is checked from its header to its root graph, templates and canvases, descending into
 * subgraphs, and the first error ends the check. An empty FormatCheck means the document passed,
 * while a malformed bundled description throws std::logic_error instead.
 */
#include "file_formats.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "json_reader.hpp"
#include "json_text.hpp"

namespace vellicor {

extern const std::string_view file_formats_text;

namespace {

// ---------------------------------------------------------------------------
// The description, reduced to what the checks compare against.

struct FormatRules {
    std::string project_format;
    std::uint64_t project_version = 0;
    std::string node_format;
    std::uint64_t node_version = 0;
    // The version a node document is taken to have when it names none. Kept as a double because
    // check_header compares versions as doubles before converting them.
    double node_legacy_version = 0;
    std::vector<std::string> node_kinds;
};

// The result refers into `formats`, which must outlive it.
const json& section_of(const json& formats, const char* name) {
    auto found = formats.find(name);
    if (found == formats.end() || !found->is_object()) throw std::logic_error("bundled file formats");
    return *found;
}

std::string text_member(const json& section, const char* key) {
    auto found = section.find(key);
    if (found == section.end() || !found->is_string()) throw std::logic_error("bundled file formats");
    return found->get<std::string>();
}

// Reads the number as a double, so 2.0 counts as 2 while 2.5 throws. The upper bound is 2^53 - 1,
// the last value up to which a double holds every integer exactly.
std::uint64_t whole_member(const json& section, const char* key) {
    auto found = section.find(key);
    if (found == section.end() || !found->is_number()) throw std::logic_error("bundled version is a positive integer");
    const double value = found->get<double>();
    if (value < 0 || std::floor(value) != value || value > 9007199254740991.0)
        throw std::logic_error("bundled version is a positive integer");
    return static_cast<std::uint64_t>(value);
}

FormatRules build_rules() {
    const json& formats = bundled_file_formats();
    const json& project = section_of(formats, "project");
    const json& node = section_of(formats, "node");
    FormatRules rules;
    rules.project_format = text_member(project, "format");
    rules.project_version = whole_member(project, "version");
    rules.node_format = text_member(node, "format");
    rules.node_version = whole_member(node, "version");
    auto legacy = node.find("legacyVersion");
    if (legacy == node.end() || !legacy->is_number()) throw std::logic_error("bundled file formats");
    rules.node_legacy_version = legacy->get<double>();
    auto kinds = node.find("kinds");
    if (kinds == node.end() || !kinds->is_object()) throw std::logic_error("bundled file formats");
    // Only the keys of "kinds" matter here; their values are ignored.
    for (const auto& [kind, unused] : kinds->items()) rules.node_kinds.push_back(kind);
    return rules;
}

const FormatRules& rules() {
    // Built on the first call and shared afterwards. If building throws, the static stays
    // uninitialised and the next call tries again.
    static const FormatRules value = build_rules();
    return value;
}

// ---------------------------------------------------------------------------
// Two views of a JSON value with the same small interface, so that the rules
// below exist once for both readers. Looking a key up finds nothing in a value
// that is not an object; with repeated keys the last one counts.

class NlohmannView {
public:
    // Holds a pointer, not a copy: the JSON value must outlive the view and any string_view taken
    // from it.
    explicit NlohmannView(const json& value) : value_(&value) {}

    bool is_object() const { return value_->is_object(); }
    bool is_array() const { return value_->is_array(); }
    bool is_string() const { return value_->is_string(); }
    bool is_number() const { return value_->is_number(); }

    std::optional<NlohmannView> get(std::string_view key) const {
        if (!value_->is_object()) return std::nullopt;
        auto found = value_->find(key);
        if (found == value_->end()) return std::nullopt;
        return NlohmannView(*found);
    }
    // Callers check is_string() first; on another type get_ref throws here, and the simdjson view
    // reads the value without a check. The same goes for number() and each_element() with their
    // types.
    std::string_view string() const { return value_->get_ref<const json::string_t&>(); }
    double number() const { return value_->get<double>(); }
    // dump() keeps the quotes of a string, so a detail text shows "3" and 3 differently.
    std::string scalar_text() const { return value_->dump(); }

    template <class F>
    FormatCheck each_element(F&& check) const {
        for (const auto& item : *value_)
            if (auto error = check(NlohmannView(item))) return error;
        return std::nullopt;
    }

private:
    const json* value_;
};

class SimdView {
public:
    // The element is a light handle into the parser's document, which has to stay alive and
    // unchanged while the view is in use.
    explicit SimdView(simdjson::dom::element value) : value_(value) {}

    bool is_object() const { return value_.is_object(); }
    bool is_array() const { return value_.is_array(); }
    bool is_string() const { return value_.is_string(); }
    bool is_number() const { return value_.is_number(); }

    std::optional<SimdView> get(std::string_view key) const {
        if (!value_.is_object()) return std::nullopt;
        std::optional<SimdView> found;
        const simdjson::dom::object fields = value_.get_object().value_unsafe();
        // No stop at the first match: for {"type":"frame","type":"task"} the result must be
        // "task", as the nlohmann object would hold it.
        for (auto field : fields)
            if (field.key == key) found.emplace(field.value);
        return found;
    }
    std::string_view string() const { return value_.get_string().value_unsafe(); }
    double number() const {
        using simdjson::dom::element_type;
        // simdjson stores whole numbers apart from fractions; converting each kind to double lets
        // the version rules treat 2 and 2.0 alike, as with the other view.
        switch (value_.type()) {
        case element_type::INT64: return static_cast<double>(value_.get_int64().value_unsafe());
        case element_type::UINT64: return static_cast<double>(value_.get_uint64().value_unsafe());
        default: return value_.get_double().value_unsafe();
        }
    }
    // Goes through nlohmann so that both readers give the same detail text for the same value.
    std::string scalar_text() const { return to_json(value_).dump(); }

    template <class F>
    FormatCheck each_element(F&& check) const {
        const simdjson::dom::array elements = value_.get_array().value_unsafe();
        for (auto item : elements)
            if (auto error = check(SimdView(item))) return error;
        return std::nullopt;
    }

private:
    simdjson::dom::element value_;
};

// ---------------------------------------------------------------------------
// Detail texts.

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the character at `s[at]` of a well-formed UTF-8 text.
char32_t decode_at(std::string_view s, size_t at, size_t& length) {
    // The cast keeps bytes from 0x80 up positive where char is signed; otherwise the comparisons
    // and shifts below would go wrong. Nothing checks the text's length, so `at` must be the first
    // byte of a complete character. For example, E3 80 80 gives (3 << 12) | 0 | 0 = 0x3000, the
    // ideographic space.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return ((lead & 0x1F) << 6) | (b(1) & 0x3F);
    }
    if (lead < 0xF0) {
        length = 3;
        return ((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
    length = 4;
    return ((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Trims characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view s) {
    size_t length;
    while (!s.empty() && is_white_space(decode_at(s, 0, length))) s.remove_prefix(length);
    while (!s.empty()) {
        // Steps back over continuation bytes (10xxxxxx) to the last character's first byte. A text
        // ending in E3 80 80 moves back two bytes, decodes U+3000 and drops three bytes at once;
        // cutting single bytes would split a character.
        size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!is_white_space(decode_at(s, start, length))) break;
        s.remove_suffix(s.size() - start);
    }
    return s;
}

// A missing value, an object or an array becomes "?", which keeps whole subtrees out of an error
// text.
template <class V>
std::string value_text(const std::optional<V>& value) {
    if (!value || value->is_object() || value->is_array()) return "?";
    return value->scalar_text();
}

// Names a node for an error text. The title in "data" wins, and the node's own title is used only
// when "data" has none; a blank or non-string title in "data" does not fall back to it but leaves
// just the id. Title " Intro " with id "n1" gives "Intro (n1)", equal title and id appear once,
// and with neither the name is empty.
template <class V>
std::string node_name(const V& node) {
    std::optional<V> title;
    auto data = node.get("data");
    if (data) title = data->get("title");
    if (!data || !title) title = node.get("title");
    std::string_view trimmed;
    if (title && title->is_string()) trimmed = trim_white_space(title->string());
    std::string_view id;
    if (auto found = node.get("id"); found && found->is_string()) id = found->string();
    if (trimmed.empty()) return std::string(id);
    if (id.empty() || id == trimmed) return std::string(trimmed);
    return std::string(trimmed) + " (" + std::string(id) + ")";
}

// Joins the offending value and the node's name with a middle dot: kind "x" in the node above
// gives "x" · Intro (n1), quotes included. A nameless node leaves the value alone.
template <class V>
FileFormatError make_node_error(const char* code, const char* message, const std::optional<V>& value, const V& node) {
    std::string detail = value_text(value);
    const std::string name = node_name(node);
    if (!name.empty()) detail += " \xC2\xB7 " + name;
    return FileFormatError{std::move(detail), code, message};
}

FileFormatError invalid_input(const char* message) { return FileFormatError{std::nullopt, format_code::invalid_input, message}; }

// ---------------------------------------------------------------------------
// The rules.

constexpr const char* kNotProject = "文件不是 Vellicor 项目。";
constexpr const char* kNotNode = "文件不是 Vellicor 节点。";
constexpr const char* kBadProjectVersion = "项目文件版本号无效。";
constexpr const char* kBadNodeVersion = "节点文件版本号无效。";
constexpr const char* kIncompleteNode = "节点文件内容不完整，或包含无效的节点或端口。";
constexpr const char* kUnsupportedProjectVersion = "项目文件版本不受支持。";
constexpr const char* kUnsupportedNodeVersion = "节点文件版本不受支持。";
constexpr const char* kUnsupportedKind = "节点类型不受支持。";
constexpr const char* kUnknownPreset = "项目缺少引用的预定义节点。";
constexpr const char* kUnknownType = "项目包含未知类型的节点。";

// Checks format and version. A project must carry both; a node may omit either, and a missing node
// version counts as the legacy one, which then passes through the same tests as a written version.
template <class V>
FormatCheck check_header(const V& document, FormatSection section) {
    const FormatRules& r = rules();
    const bool project = section == FormatSection::project;

    auto format = document.get("format");
    if (project) {
        if (!format || !format->is_string() || format->string() != r.project_format) return invalid_input(kNotProject);
    } else if (format) {
        if (!format->is_string() || format->string() != r.node_format) return invalid_input(kNotNode);
    }

    const char* invalid_version = project ? kBadProjectVersion : kBadNodeVersion;
    double version;
    if (auto found = document.get("version")) {
        if (!found->is_number()) return invalid_input(invalid_version);
        version = found->number();
    } else {
        if (project) return invalid_input(invalid_version);
        version = r.node_legacy_version;
    }
    // Must precede the conversion below, since converting a double outside the range of the
    // integer type is undefined behaviour. 0, 1.5 and 1e300 all stop here as invalid, not as
    // unsupported.
    if (!(version >= 1 && version <= 9007199254740991.0 && std::floor(version) == version))
        return invalid_input(invalid_version);

    const std::uint64_t whole = static_cast<std::uint64_t>(version);
    const std::uint64_t supported = project ? r.project_version : r.node_version;
    // Only an equal version passes, so older files are turned away as well as newer ones. With
    // version 3 in the file and 2 supported, the detail reads "3 / 2".
    if (whole == supported) return std::nullopt;
    return FileFormatError{std::to_string(whole) + " / " + std::to_string(supported),
                           project ? format_code::unsupported_project_version : format_code::unsupported_node_version,
                           project ? kUnsupportedProjectVersion : kUnsupportedNodeVersion};
}

bool is_known_kind(std::string_view kind) {
    for (const auto& known : rules().node_kinds)
        if (known == kind) return true;
    return false;
}

// Declared ahead because the checks call each other in a ring: graph, graph node, node document,
// then the document's subgraph as a graph again. Each nested subgraph adds one round.
template <class V>
FormatCheck check_graph(const V& graph, const TemplateIds* ids);

// `document` is what gets checked; `node` only supplies the name for an error about the kind. A
// missing kind is accepted, but one that is present must be a string listed in the description.
template <class V>
FormatCheck check_node_document(const std::optional<V>& document, const V& node, const TemplateIds* ids) {
    if (!document || !document->is_object()) return invalid_input(kIncompleteNode);
    if (auto error = check_header(*document, FormatSection::node)) return error;
    if (auto kind = document->get("kind")) {
        if (!kind->is_string() || !is_known_kind(kind->string()))
            return make_node_error(format_code::unsupported_node_kind, kUnsupportedKind, kind, node);
    }
    if (auto subgraph = document->get("subgraph")) return check_graph(*subgraph, ids);
    return std::nullopt;
}

// A frame passes without a look at its other fields. A task must have a valid node document in
// "data", and any other type, or none, is an error.
template <class V>
FormatCheck check_graph_node(const V& node, const TemplateIds* ids) {
    auto type = node.get("type");
    if (!type || !type->is_string()) return make_node_error(format_code::unknown_node_type, kUnknownType, type, node);
    const std::string_view name = type->string();
    if (name == "frame") return std::nullopt;
    if (name != "task") return make_node_error(format_code::unknown_node_type, kUnknownType, type, node);

    auto data = node.get("data");
    if (auto error = check_node_document(data, node, ids)) return error;
    // `data` surely holds an object here, because check_node_document rejects a missing or
    // non-object one; the order of the two checks matters. Null `ids` skips the preset check,
    // whereas an empty set makes every reference an error. A "templateId" that is not a string
    // fails too.
    if (ids) {
        if (auto reference = data->get("templateId")) {
            if (!reference->is_string() || !ids->count(reference->string()))
                return make_node_error(format_code::unknown_preset, kUnknownPreset, reference, node);
        }
    }
    return std::nullopt;
}

// A graph without a "nodes" array has nothing to check and passes, and so does a value that is not
// an object.
template <class V>
FormatCheck check_graph(const V& graph, const TemplateIds* ids) {
    auto nodes = graph.get("nodes");
    if (!nodes || !nodes->is_array()) return std::nullopt;
    return nodes->each_element([ids](const V& node) { return check_graph_node(node, ids); });
}

template <class V>
FormatCheck check_project(const V& document) {
    // Comes first so that a foreign file or an unsupported version is reported as such, not as
    // some node error further in.
    if (auto error = check_header(document, FormatSection::project)) return error;

    // All template ids are gathered before any node is checked, since a node, also one inside a
    // template, may refer to a template that stands later in the list. Templates without a string
    // id are passed over here, as this pass reports no errors.
    TemplateIds ids;
    auto templates = document.get("templates");
    if (templates && templates->is_array()) {
        (void)templates->each_element([&ids](const V& item) -> FormatCheck {
            if (auto id = item.get("id"); id && id->is_string()) ids.insert(id->string());
            return std::nullopt;
        });
    }

    if (auto error = check_graph(document, &ids)) return error;
    if (templates && templates->is_array()) {
        // A template is itself a node document, so it serves as both the document and the source
        // of the name. Its own "templateId" is not compared with the ids, but those of the nodes
        // in its subgraph are.
        auto error = templates->each_element(
            [&ids](const V& item) { return check_node_document(std::optional<V>(item), item, &ids); });
        if (error) return error;
    }
    auto canvases = document.get("canvases");
    if (canvases && canvases->is_array()) {
        // A canvas without a "graph" is accepted.
        return canvases->each_element([&ids](const V& canvas) -> FormatCheck {
            if (auto graph = canvas.get("graph")) return check_graph(*graph, &ids);
            return std::nullopt;
        });
    }
    return std::nullopt;
}

}  // namespace

const json& bundled_file_formats() {
    // Parsed on first use; later calls return the same object, so references into it stay valid
    // while the program runs.
    static const json formats = [] {
        auto parsed = parse_json_text(file_formats_text, BomPolicy::Reject);
        if (!parsed || !parsed->is_object()) throw std::logic_error("bundled file formats");
        return std::move(*parsed);
    }();
    return formats;
}

FormatCheck check_format_header(const json& document, FormatSection section) {
    return check_header(NlohmannView(document), section);
}

// `template_ids` may be null when the project's templates are not at hand; references to presets
// then go unchecked.
FormatCheck validate_node_document(const json& document, const json& node, const TemplateIds* template_ids) {
    return check_node_document(std::optional<NlohmannView>(NlohmannView(document)), NlohmannView(node), template_ids);
}

FormatCheck validate_graph_nodes(const json& graph, const TemplateIds* template_ids) {
    return check_graph(NlohmannView(graph), template_ids);
}

FormatCheck validate_project(const json& document) { return check_project(NlohmannView(document)); }

// Checks the simdjson tree in place; only a scalar that ends up in an error detail is converted to
// nlohmann JSON.
FormatCheck validate_project(simdjson::dom::element document) { return check_project(SimdView(document)); }

// A null `value` stands for a missing one and shows as "?".
FileFormatError node_error(const char* code, const char* message, const json* value, const json& node) {
    std::optional<NlohmannView> found;
    if (value) found.emplace(*value);
    return make_node_error(code, message, found, NlohmannView(node));
}

std::string display_file_format_error(const FileFormatError& error) {
    struct Prefix {
        const char* code;
        const char* text;
    };
    static constexpr Prefix prefixes[] = {
        {format_code::unknown_preset, "项目引用了未知的预定义节点 "},
        {format_code::unknown_node_type, "未知节点类型 "},
        {format_code::unsupported_node_kind, "不支持的节点类型 "},
        {format_code::unsupported_node_version, "不支持的节点文件版本（文件 / 支持）："},
        {format_code::unsupported_project_version, "不支持的项目文件版本（文件 / 支持）："},
    };
    // The prefix replaces the general message only when there is a detail to follow it: an unknown
    // node type with detail "x" · Intro (n1) reads 未知节点类型 "x" · Intro (n1). Errors without a
    // detail, such as those of invalid_input, and codes without a prefix show their message.
    if (error.detail) {
        for (const auto& prefix : prefixes)
            if (std::string_view(prefix.code) == error.code) return prefix.text + *error.detail;
    }
    return error.message;
}

// Adds only what is missing and leaves existing values alone, even wrong ones; the result tells
// whether the document changed. A stamped document no longer counts as legacy in check_header, so
// a check of the version as it was read has to come before this call.
bool stamp_node_document(json& document) {
    if (!document.is_object()) return false;
    const FormatRules& r = rules();
    bool added = false;
    if (!document.contains("format")) {
        document["format"] = r.node_format;
        added = true;
    }
    if (!document.contains("version")) {
        document["version"] = r.node_version;
        added = true;
    }
    return added;
}

}  // namespace vellicor
