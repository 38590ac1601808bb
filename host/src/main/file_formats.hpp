// The format description shared with the front end, and the host's narrow
// checks of project and node documents against it: format headers, node
// types, node kinds and preset references, nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace vellicor {

using json = nlohmann::json;

enum class FormatSection { project, node };

// Document error codes.
namespace format_code {
inline constexpr const char* invalid_input = "INVALID_INPUT";
inline constexpr const char* unsupported_project_version = "UNSUPPORTED_PROJECT_VERSION";
inline constexpr const char* unsupported_node_version = "UNSUPPORTED_NODE_VERSION";
inline constexpr const char* unsupported_node_kind = "UNSUPPORTED_NODE_KIND";
inline constexpr const char* unknown_preset = "UNKNOWN_PRESET";
inline constexpr const char* unknown_node_type = "UNKNOWN_NODE_TYPE";
}  // namespace format_code

// Why a document failed a check.
struct FileFormatError {
    std::optional<std::string> detail;  // what was found and where; none for INVALID_INPUT
    const char* code = format_code::invalid_input;
    const char* message = "";
};

// The outcome of a check: nothing when the document passes.
using FormatCheck = std::optional<FileFormatError>;

// The `id`s of a project's templates that are strings. The views point into
// the document they were taken from.
using TemplateIds = std::unordered_set<std::string_view>;

// The parsed format description, built once per process.
const json& bundled_file_formats();

FormatCheck check_format_header(const json& document, FormatSection section);

// `node` is the value that names the document in detail texts: the graph node
// holding it as `data`, the template itself, or the node file itself. Without
// template ids, preset references are not checked.
FormatCheck validate_node_document(const json& document, const json& node, const TemplateIds* template_ids);

// Checks the elements of `graph`.`nodes`.
FormatCheck validate_graph_nodes(const json& graph, const TemplateIds* template_ids);

// The whole project check: header, main canvas, templates, then canvases.
FormatCheck validate_project(const json& document);
// The same check on a document read by simdjson (large project texts).
FormatCheck validate_project(simdjson::dom::element document);

// An error whose detail names the offending value (null: missing) and the node.
FileFormatError node_error(const char* code, const char* message, const json* value, const json& node);

// The text shown to the user: the code's prefix and the detail, or the message.
std::string display_file_format_error(const FileFormatError& error);

// Adds the missing `format` and `version` of a node document (an object);
// true when a key was added.
bool stamp_node_document(json& document);

}  // namespace vellicor
