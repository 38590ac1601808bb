#include "json_reader.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/memory.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// simdjson's depth limit is fixed when a parser first allocates; later growth
// keeps it. It lets an empty array or object sit one level below the limit,
// and counts every other one: with 127, it refuses some texts of depth 127.
std::unique_ptr<simdjson::dom::parser> make_parser(size_t max_depth) {
    auto parser = std::make_unique<simdjson::dom::parser>();
    if (parser->allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, max_depth) != simdjson::SUCCESS)
        throw std::bad_alloc();
    return parser;
}

// Nesting depth of a value (a scalar has 0), counted up to `limit` + 1.
int depth_of(simdjson::dom::element element, int limit) {
    if (limit < 0) return 1;
    int deepest = 0;
    if (element.is_object()) {
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        for (auto field : fields) deepest = std::max(deepest, depth_of(field.value, limit - 1));
    } else if (element.is_array()) {
        const simdjson::dom::array items = element.get_array().value_unsafe();
        for (auto item : items) deepest = std::max(deepest, depth_of(item, limit - 1));
    } else {
        return 0;
    }
    return deepest + 1;
}

// Parsers are expensive to grow, so finished ones wait here for the next read.
class ParserPool {
public:
    std::unique_ptr<simdjson::dom::parser> take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto parser = std::move(idle_.back());
                idle_.pop_back();
                return parser;
            }
        }
        return make_parser(kMaxJsonDepth);
    }

    void give_back(std::unique_ptr<simdjson::dom::parser> parser) {
        std::lock_guard lock(mutex_);
        if (idle_.size() < kKeep) idle_.push_back(std::move(parser));
    }

private:
    static constexpr size_t kKeep = 2;
    std::mutex mutex_;
    std::vector<std::unique_ptr<simdjson::dom::parser>> idle_;
};

ParserPool& parser_pool() {
    static ParserPool pool;
    return pool;
}

std::optional<std::string_view> apply_bom_policy(std::string_view text, BomPolicy bom) {
    if (bom == BomPolicy::SkipAll) return skip_byte_order_marks(text);
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) return std::nullopt;
    return text;
}

}  // namespace

struct JsonDocument::ParserLease {
    std::unique_ptr<simdjson::dom::parser> parser = parser_pool().take();
    bool pooled = true;
    ~ParserLease() {
        if (pooled) parser_pool().give_back(std::move(parser));
    }
};

JsonDocument::JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() {
    value_ = std::monostate{};  // the element must not outlive its parser
}

JsonDocument JsonDocument::read(std::string_view text, BomPolicy bom, bool padded) {
    JsonDocument document;
    auto rest = apply_bom_policy(text, bom);
    if (!rest) return document;
    document.lease_ = std::make_unique<ParserLease>();
    auto parsed = document.lease_->parser->parse(rest->data(), rest->size(), !padded);
    if (parsed.error() == simdjson::DEPTH_ERROR) {
        // Perhaps a text of depth 127 whose deepest level holds values: read it
        // again with room for one more level, then count the levels exactly.
        document.lease_->parser = make_parser(kMaxJsonDepth + 1);
        document.lease_->pooled = false;
        parsed = document.lease_->parser->parse(rest->data(), rest->size(), !padded);
        if (!parsed.error() && depth_of(parsed.value_unsafe(), kMaxJsonDepth) > kMaxJsonDepth) return document;
    }
    if (!parsed.error()) {
        document.value_ = parsed.value_unsafe();
        return document;
    }
    if (parsed.error() == simdjson::NUMBER_ERROR) {
        // Integers beyond 64 bits read as floating-point numbers; simdjson's
        // document cannot hold them. Anything else wrong with a number fails
        // the second read too.
        if (auto value = parse_with_nlohmann(*rest)) document.value_ = std::move(*value);
    }
    return document;
}

json JsonDocument::to_json() const {
    if (auto* fast = element()) return vellicor::to_json(*fast);
    if (auto* slow = value()) return *slow;
    return json();
}

json to_json(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::OBJECT: {
        json object = json::object();
        auto& members = object.get_ref<json::object_t&>();
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        for (auto field : fields)
            members.insert_or_assign(std::string(field.key), to_json(field.value));
        return object;
    }
    case element_type::ARRAY: {
        json array = json::array();
        auto& items = array.get_ref<json::array_t&>();
        const simdjson::dom::array elements = element.get_array().value_unsafe();
        for (auto item : elements) items.push_back(to_json(item));
        return array;
    }
    case element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        std::string copy;
        copy.reserve(text.size());
        platform::advise_huge_pages(copy.data(), text.size());  // a whole project as an argument
        copy.append(text);
        return json(std::move(copy));
    }
    case element_type::INT64: {
        // nlohmann reads a number without a sign as unsigned: keep that type.
        const int64_t value = element.get_int64().value_unsafe();
        if (value >= 0) return json(static_cast<uint64_t>(value));
        return json(value);
    }
    case element_type::UINT64: return json(element.get_uint64().value_unsafe());
    case element_type::DOUBLE: return json(element.get_double().value_unsafe());
    case element_type::BOOL: return json(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return json(nullptr);
    }
    return json();
}

std::optional<json> parse_with_nlohmann(std::string_view text) {
    // nlohmann ends its input at a NUL byte; no JSON text holds one.
    if (std::memchr(text.data(), '\0', text.size())) return std::nullopt;
    // nlohmann skips a byte-order mark by itself; the caller has applied its policy.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) return std::nullopt;
    bool too_deep = false;
    json::parser_callback_t limit_depth = [&too_deep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            too_deep = true;
        return !too_deep;
    };
    json value = json::parse(text.begin(), text.end(), limit_depth, false);
    if (too_deep || value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace vellicor
