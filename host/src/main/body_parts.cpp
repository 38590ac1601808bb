/*
 * Reads the query that marks a request as a piece of a larger body, and joins such pieces in
 * order. Parts that arrive early wait in a map until the gap before them closes; the last piece
 * then takes the joined body, provided its count matches. One upload is held at a time, and its
 * bytes are counted against the limit as they come.
 */
#include "body_parts.hpp"

#include "url_text.hpp"

namespace vellicor {

namespace {

bool is_upload_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// The value of `key`=... at the start of `query`, up to the next "&" (or the
// end when `last`); nothing when the query does not start with the key.
std::optional<std::string_view> value_of(std::string_view& query, std::string_view key, bool last) {
    // Testing for "=" right after the key keeps "part" from matching "parts=...".
    if (query.substr(0, key.size()) != key || query.substr(key.size(), 1) != "=") return std::nullopt;
    query.remove_prefix(key.size() + 1);
    // For "part=ab&index=3" the first call returns "ab" and leaves "index=3", which the call with
    // `last` set reads to its end.
    const size_t end = last ? query.size() : query.find('&');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view value = query.substr(0, end);
    query.remove_prefix(last ? end : end + 1);
    return value;
}

}  // namespace

std::optional<BodyPartQuery> body_part_query(std::string_view query) {
    struct Form {
        std::string_view key;
        std::string_view number_key;
        BodyPartQuery::Kind kind;
    };
    static constexpr Form kForms[] = {
        {"part", "index", BodyPartQuery::Kind::Part},
        {"parts", "count", BodyPartQuery::Kind::Last},
        {"drop", "", BodyPartQuery::Kind::Drop},
    };
    for (const Form& form : kForms) {
        std::string_view rest = query;
        auto upload = value_of(rest, form.key, form.number_key.empty());
        if (!upload) continue;
        if (!is_upload_name(*upload)) return std::nullopt;
        BodyPartQuery parsed{form.kind, std::string(*upload)};
        if (!form.number_key.empty()) {
            auto number = value_of(rest, form.number_key, true);
            if (!number) return std::nullopt;
            auto value = decimal_number(*number);
            if (!value) return std::nullopt;
            parsed.number = *value;
        }
        return parsed;
    }
    return std::nullopt;
}

void BodyParts::forget() {
    command_.clear();
    upload_.clear();
    // Swapping with an empty string releases the memory, which clear() need not do.
    std::string().swap(joined_);
    next_ = 0;
    waiting_.clear();
    size_ = 0;
}

Result<Done, BodyPartsFault> BodyParts::add(std::string_view command, std::string_view upload, std::uint64_t index,
                                            std::string bytes, size_t limit) {
    if (upload != upload_ || command != command_) {
        forget();
        command_ = command;
        upload_ = upload;
    }
    // An index below next_ is already joined, and one in the map is already waiting; both mean a
    // repeated part.
    if (index < next_ || waiting_.count(index)) {
        forget();
        return BodyPartsFault::Invalid;
    }
    // The comparison subtracts so that no sum can overflow. With limit 100 and 70 bytes held, 40
    // more are refused because 70 > 60.
    if (bytes.size() > limit || size_ > limit - bytes.size()) {
        forget();
        return BodyPartsFault::TooLarge;
    }
    size_ += bytes.size();
    if (index != next_) {
        waiting_.emplace(index, std::move(bytes));
        return Done{};
    }
    if (joined_.empty())
        joined_ = std::move(bytes);
    else
        joined_ += bytes;
    // If parts 0 and 2 are in, part 1 raises next_ to 2, part 2 is joined from the map, and next_
    // ends at 3.
    for (++next_; !waiting_.empty() && waiting_.begin()->first == next_; ++next_) {
        joined_ += waiting_.begin()->second;
        waiting_.erase(waiting_.begin());
    }
    return Done{};
}

Result<std::string, BodyPartsFault> BodyParts::finish(std::string_view command, std::string_view upload,
                                                      std::uint64_t count, std::string_view last, size_t limit,
                                                      size_t padding) {
    // The last piece alone takes nothing kept, and leaves another upload under way as it is.
    std::string body;
    if (count > 0) {
        // next_ equal to the count with nothing waiting means exactly parts 0 to count - 1
        // arrived.
        if (upload != upload_ || command != command_ || next_ != count || !waiting_.empty()) {
            drop(upload);
            return BodyPartsFault::Invalid;
        }
        // The body must be moved out before drop(), which clears it.
        body = std::move(joined_);
    }
    drop(upload);
    if (last.size() > limit || body.size() > limit - last.size()) return BodyPartsFault::TooLarge;
    body.reserve(body.size() + last.size() + padding);
    body.append(last);
    return body;
}

void BodyParts::drop(std::string_view upload) {
    if (upload == upload_) forget();
}

}  // namespace vellicor
