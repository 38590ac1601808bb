/*
 * Splits the raw export body into its JSON header and its PNG bytes and checks both, giving the
 * same failure for every malformed input. The header's keys decide which form the body has, and
 * with it whether PNG bytes must follow.
 */
#include "png_export_body.hpp"

#include "main/json_text.hpp"

namespace vellicor {

Result<PngExportBody> parse_png_export_body(std::string_view body) {
    const Failure invalid = fail("Invalid PNG export data.");
    // The line feed must be at index 1023 or lower, so a long body without a header is not
    // searched to its end.
    const size_t newline = body.substr(0, 1024).find('\n');
    if (newline == std::string_view::npos) return invalid;
    auto header = parse_json_text(body.substr(0, newline), BomPolicy::Reject);
    if (!header || !header->is_object()) return invalid;
    PngExportBody parsed;
    parsed.png = body.substr(newline + 1);
    // A choice takes precedence: the dialog's settings, including "choose", are then not read at
    // all.
    if (auto choice = header->find("choice"); choice != header->end()) {
        if (!choice->is_string()) return invalid;
        parsed.choice = choice->get<std::string>();
    } else {
        auto filename = header->find("filename");
        if (filename == header->end() || !filename->is_string()) return invalid;
        parsed.filename = filename->get<std::string>();
        // A language or project path of the wrong type counts as absent, unlike a wrong filename,
        // which refuses the body.
        if (auto language = header->find("language"); language != header->end() && language->is_string())
            parsed.language = language->get<std::string>();
        if (auto project = header->find("projectPath"); project != header->end() && project->is_string())
            parsed.project_path = project->get<std::string>();
        auto choose = header->find("choose");
        parsed.choose = choose != header->end() && choose->is_boolean() && choose->get<bool>();
        if (parsed.choose) {
            if (!parsed.png.empty()) return invalid;
            return parsed;
        }
    }
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (parsed.png.size() < 8 || parsed.png.size() > kMaxPngExportBytes || parsed.png.substr(0, 8) != signature)
        return invalid;
    return parsed;
}

}  // namespace vellicor
