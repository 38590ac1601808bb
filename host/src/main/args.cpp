/*
 * Turns the body of a command into an object of arguments and hands them out one by one with their
 * types checked. The parse functions build the object, and the readers look a key up through one
 * shared search and report problems through two shared error builders, so the texts stay uniform.
 * The taking readers change the object or the kept text, so each value can be taken only once.
 */
#include "args.hpp"

#include "json_canonical.hpp"
#include "json_text.hpp"

namespace vellicor {

namespace {

// Strings and numbers are shown through dump(), so a string comes out in its JSON quotes; arrays
// and objects are named by kind only, which keeps large contents out of the message.
std::string unexpected(const json& found) {
    switch (found.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (found.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + found.dump() + "`";
    case json::value_t::number_float: return "floating point `" + found.dump() + "`";
    case json::value_t::string: return "string " + found.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
    }
}

}  // namespace

std::string describe_type_mismatch(const json& found, const char* expected) {
    return "invalid type: " + unexpected(found) + ", expected " + expected;
}

namespace {

Failure not_arguments(const std::string& command, bool valid_json) {
    const char* reason = valid_json ? "expected an object of arguments" : "the arguments are not valid JSON";
    return fail("invalid args for command `" + command + "`: " + reason);
}

}  // namespace

Result<CommandArgs> CommandArgs::parse(const std::string& command, std::string_view body) {
    auto value = parse_json_text(body, BomPolicy::Reject);
    // The flag tells the two failures apart: "[1]" parses but is no object, while "{" gives no
    // value at all.
    if (!value || !value->is_object()) return not_arguments(command, value.has_value());
    return CommandArgs(command, std::move(*value));
}

Result<CommandArgs> CommandArgs::parse_keeping_text(const std::string& command, std::string_view body,
                                                    const char* text_key) {
    // The members hold offsets into the canonical text, so the other values can be parsed one at a
    // time from slices of it while the kept one is only remembered by its position.
    auto canonical = canonical_json(body, BomPolicy::Reject);
    if (!canonical || !canonical->object) return not_arguments(command, canonical.has_value());
    json object = json::object();
    const CanonicalMember* kept = nullptr;
    for (const auto& member : canonical->members) {
        if (member.key == text_key) {
            kept = &member;
            continue;
        }
        // Written by the reader's own rules a moment ago: it reads back.
        auto value = parse_json_text(std::string_view(canonical->text).substr(member.begin, member.end - member.begin));
        if (!value) return not_arguments(command, false);
        object[member.key] = std::move(*value);
    }
    CommandArgs args(command, std::move(object));
    args.kept_key_ = text_key;
    if (kept) {
        // The kept text is cut out of the whole in place rather than copied.
        std::string text = std::move(canonical->text);
        const size_t begin = kept->begin;
        // The tail is cut first because the end offset counts from the start of the whole text.
        // For a value at 10 to 14, resize leaves 14 bytes and erase then removes the first 10,
        // leaving its 4.
        text.resize(kept->end);
        text.erase(0, begin);
        args.kept_text_ = std::move(text);
    }
    return args;
}

CommandArgs::CommandArgs(std::string command, json object) : command_(std::move(command)), object_(std::move(object)) {}

// The pointer leads into the object and holds only while that entry stays. A key that is present
// with a JSON null gives a pointer to null, not nullptr, so callers can tell null from absent.
const json* CommandArgs::find(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

Failure CommandArgs::missing(const char* key) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: command " + command_ +
                " missing required key " + key);
}

Failure CommandArgs::mistyped(const char* key, const json& found, const char* expected) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ +
                "`: " + describe_type_mismatch(found, expected));
}

// A null counts as a wrong type here, not as a missing key.
Result<std::string> CommandArgs::text(const char* key) const {
    const json* found = find(key);
    if (!found) return missing(key);
    if (!found->is_string()) return mistyped(key, *found, "a string");
    return found->get<std::string>();
}

Result<std::string> CommandArgs::take_text(const char* key) {
    auto it = object_.find(key);
    if (it == object_.end()) return missing(key);
    if (!it->is_string()) return mistyped(key, *it, "a string");
    // The type check above must come first, since get_ref throws on another type. Setting the
    // entry to null afterwards makes a second read fail as mistyped instead of returning an
    // emptied string.
    std::string value = std::move(it->get_ref<std::string&>());
    *it = nullptr;
    return value;
}

Result<std::optional<std::string>> CommandArgs::optional_text(const char* key) const {
    const json* found = find(key);
    if (!found || found->is_null()) return std::optional<std::string>();
    if (!found->is_string()) return mistyped(key, *found, "a string");
    return std::optional<std::string>(found->get<std::string>());
}

Result<bool> CommandArgs::optional_flag(const char* key) const {
    const json* found = find(key);
    if (!found || found->is_null()) return false;
    if (!found->is_boolean()) return mistyped(key, *found, "a boolean");
    return found->get<bool>();
}

Result<std::optional<uint64_t>> CommandArgs::optional_count(const char* key) const {
    const json* found = find(key);
    if (!found || found->is_null()) return std::optional<uint64_t>();
    // This tests the stored number type, not the value: -1 and 5.0 fail, and so would a 5 that
    // code had stored as a signed integer.
    if (!found->is_number_unsigned()) return mistyped(key, *found, "u64");
    return std::optional<uint64_t>(found->get<uint64_t>());
}

Result<json> CommandArgs::value(const char* key) const {
    const json* found = find(key);
    if (!found) return missing(key);
    return *found;
}

Result<std::string> CommandArgs::take_json_text(const char* key) {
    // The key must be the one named at parsing and its text must still be there, so a second call
    // fails as missing.
    if (key != kept_key_ || !kept_text_) return missing(key);
    std::string text = std::move(*kept_text_);
    kept_text_.reset();
    return text;
}

Result<std::vector<std::string>> CommandArgs::text_list(const char* key) const {
    const json* found = find(key);
    if (!found) return missing(key);
    if (!found->is_array()) return mistyped(key, *found, "a sequence");
    std::vector<std::string> items;
    items.reserve(found->size());
    for (const auto& item : *found) {
        // One wrong item fails the whole list, and the message describes that item under the
        // list's key: ["a", 5] reports the integer `5`.
        if (!item.is_string()) return mistyped(key, item, "a string");
        items.push_back(item.get<std::string>());
    }
    return items;
}

}  // namespace vellicor
