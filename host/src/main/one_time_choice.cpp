/*
 * Serves the OneTimeChoice template: keep() draws its random name here, and choice_reply wraps the
 * optional name for the page.
 */
#include "one_time_choice.hpp"

#include "json_writer.hpp"
#include "platform/files.hpp"

namespace vellicor {

std::string new_choice_name() {
    unsigned char bytes[16];
    platform::fill_random(bytes, sizeof bytes);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name;
    for (unsigned char byte : bytes) {
        // High digit first: 0xA7 becomes "a7", so 16 bytes give 32 digits.
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}

CommandReply choice_reply(const std::optional<std::string>& choice) {
    if (!choice) return CommandReply::null();
    std::string reply = "{\"choice\":";
    append_json_string(reply, *choice);
    reply += "}";
    return CommandReply::json_text(std::move(reply));
}

}  // namespace vellicor
