// Decoding of a command's JSON argument object, with the boundary's error texts:
// "invalid args `key` for command `name`: reason".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace vellicor {

using json = nlohmann::json;

class CommandArgs {
public:
    // Parses the body of a JSON invocation. A body that is not one JSON object
    // fails with an argument error naming the command.
    static Result<CommandArgs> parse(const std::string& command, std::string_view body);

    // Like parse(), but the value of `text_key` is kept as its JSON text,
    // written as json::dump() would write it (compact, keys ascending),
    // without ever becoming a value: for a reply of many megabytes. Read it
    // with take_json_text().
    static Result<CommandArgs> parse_keeping_text(const std::string& command, std::string_view body,
                                                  const char* text_key);

    CommandArgs(std::string command, json object);

    Result<std::string> text(const char* key) const;
    // Like text(), but moves the value out instead of copying it (for large
    // texts such as a project's contents); the key reads as null afterwards.
    Result<std::string> take_text(const char* key);
    Result<std::optional<std::string>> optional_text(const char* key) const;
    Result<bool> optional_flag(const char* key) const;  // absent or null = false
    Result<json> value(const char* key) const;          // any JSON value, null included
    Result<std::vector<std::string>> text_list(const char* key) const;
    // A whole number of 0 or more; absent or null = nullopt.
    Result<std::optional<uint64_t>> optional_count(const char* key) const;
    // The JSON text of the key kept by parse_keeping_text(); a missing key
    // fails like value().
    Result<std::string> take_json_text(const char* key);

    const std::string& command() const { return command_; }

private:
    Failure missing(const char* key) const;
    Failure mistyped(const char* key, const json& found, const char* expected) const;
    const json* find(const char* key) const;

    std::string command_;
    json object_;
    std::string kept_key_;
    std::optional<std::string> kept_text_;
};

// The reader's description of a value found where another type was expected,
// e.g. "invalid type: integer `5`, expected a string".
std::string describe_type_mismatch(const json& found, const char* expected);

}  // namespace vellicor
