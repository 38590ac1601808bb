#include "json_canonical.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>

#include <nlohmann/json.hpp>

#include "json_writer.hpp"
#include "url_text.hpp"

namespace vellicor {

namespace {

using json = nlohmann::json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The most that the buffer for putting members in order keeps between objects.
constexpr size_t kKeptCopy = size_t{1} << 20;

struct Member {
    std::string key;
    size_t start = 0;  // the key's opening quote
    size_t value = 0;  // where the value starts
    size_t end = 0;    // where the value ends
};

// One open array or object. Frames and their members are kept for the next
// container at the same depth, so that a text of many small objects does
// not allocate for each of them.
struct Frame {
    bool object = false;
    size_t count = 0;             // values of an array, members of an object so far
    std::vector<Member> members;  // the first `count` are the object's
};

// Where a member of a closed object ended up.
struct Placement {
    size_t member;
    size_t start;
    size_t value;
    size_t end;
};

// The events of a reading, written as they come. Objects are written in the
// order of the text and put in key order when they close.
class CanonicalWriter {
public:
    CanonicalWriter(std::string& out, std::vector<CanonicalMember>& outer, bool& outer_object)
        : out_(out), outer_(outer), outer_object_(outer_object) {}

    bool null() { return scalar("null"); }
    bool boolean(bool value) { return scalar(value ? "true" : "false"); }
    bool number_integer(std::int64_t value) { return integer(value); }
    bool number_unsigned(std::uint64_t value) { return integer(value); }
    bool number_float(double value) {
        before_value();
        if (!std::isfinite(value)) {
            out_.append("null");
        } else {
            char digits[64];
            char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
            out_.append(digits, end);
        }
        return true;
    }
    // The opening quote of a string that the caller writes.
    void start_string() {
        before_value();
        out_.push_back('"');
    }

    bool start_object() { return open(true, '{'); }
    bool start_array() { return open(false, '['); }

    // `plain`: the key was written without escapes, so it holds no quote,
    // backslash or control character and is written as it is.
    void key(const std::string& key, bool plain) {
        Frame& frame = frames_[depth_ - 1];
        if (frame.count > 0) {
            frame.members[frame.count - 1].end = out_.size();
            out_.push_back(',');
        }
        if (frame.count == frame.members.size()) frame.members.emplace_back();
        Member& member = frame.members[frame.count++];
        member.key.assign(key);
        member.start = out_.size();
        if (plain) {
            out_.push_back('"');
            out_.append(key);
            out_.push_back('"');
        } else {
            append_json_string(out_, key);
        }
        out_.push_back(':');
        member.value = out_.size();
    }

    bool end_object() {
        Frame& frame = frames_[--depth_];
        placed_.clear();
        if (frame.count > 0) {
            frame.members[frame.count - 1].end = out_.size();
            put_in_order(frame.members, frame.count);
        }
        out_.push_back('}');
        if (depth_ == 0) {
            outer_object_ = true;
            for (const Placement& place : placed_)
                outer_.push_back({frame.members[place.member].key, place.value, place.end});
        }
        return true;
    }

    bool end_array() {
        --depth_;
        out_.push_back(']');
        return true;
    }

private:
    void before_value() {
        if (depth_ == 0) return;
        Frame& frame = frames_[depth_ - 1];
        if (!frame.object && frame.count++ > 0) out_.push_back(',');
    }

    bool scalar(std::string_view text) {
        before_value();
        out_.append(text);
        return true;
    }

    template <typename Number>
    bool integer(Number value) {
        before_value();
        char digits[24];
        auto written = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, written.ptr);
        return true;
    }

    bool open(bool object, char bracket) {
        if (depth_ >= static_cast<size_t>(kMaxJsonDepth)) return false;
        before_value();
        if (depth_ == frames_.size()) frames_.emplace_back();
        Frame& frame = frames_[depth_++];
        frame.object = object;
        frame.count = 0;
        out_.push_back(bracket);
        return true;
    }

    // Puts the `count` members of the object being closed, which end the
    // text, in ascending key order; of members with the same key the last
    // one stays. Where each one ends up goes to placed_.
    void put_in_order(std::vector<Member>& members, size_t count) {
        bool ascending = true;
        for (size_t i = 1; ascending && i < count; ++i) ascending = members[i - 1].key < members[i].key;
        if (ascending) {
            for (size_t i = 0; i < count; ++i) placed_.push_back({i, members[i].start, members[i].value, members[i].end});
            return;
        }
        order_.resize(count);
        std::iota(order_.begin(), order_.end(), size_t{0});
        const auto before = [&](size_t a, size_t b) { return members[a].key < members[b].key; };
        if (count <= 16) {
            for (size_t i = 1; i < count; ++i)
                for (size_t j = i; j > 0 && before(order_[j], order_[j - 1]); --j) std::swap(order_[j], order_[j - 1]);
        } else {
            std::stable_sort(order_.begin(), order_.end(), before);
        }
        kept_.clear();
        for (size_t i = 0; i < count; ++i) {
            if (i + 1 < count && members[order_[i]].key == members[order_[i + 1]].key) continue;
            kept_.push_back(order_[i]);
        }
        reorder(members);
    }

    // Writes the kept members in their order over the span they take now.
    // The largest of them moves there by itself; only the others are copied
    // aside first, so that an object holding most of a large text (a
    // project's nodes) is not held twice.
    void reorder(const std::vector<Member>& members) {
        const size_t first = members.front().start;
        size_t largest = kept_.front();
        for (size_t index : kept_)
            if (members[index].end - members[index].start > members[largest].end - members[largest].start)
                largest = index;
        copy_.clear();
        for (size_t index : kept_)
            if (index != largest) copy_.append(out_, members[index].start, members[index].end - members[index].start);

        size_t at = first;
        for (size_t index : kept_) {
            const Member& member = members[index];
            placed_.push_back({index, at, at + (member.value - member.start), at + (member.end - member.start)});
            at += member.end - member.start + 1;
        }
        for (const Placement& place : placed_)
            if (place.member == largest) std::memmove(out_.data() + place.start, out_.data() + members[largest].start, place.end - place.start);
        size_t from = 0;
        for (size_t i = 0; i < placed_.size(); ++i) {
            const Placement& place = placed_[i];
            if (place.member != largest) {
                std::memcpy(out_.data() + place.start, copy_.data() + from, place.end - place.start);
                from += place.end - place.start;
            }
            if (i + 1 < placed_.size()) out_[place.end] = ',';
        }
        out_.resize(placed_.back().end);
        if (copy_.capacity() > kKeptCopy) std::string().swap(copy_);
    }

    std::string& out_;
    std::vector<CanonicalMember>& outer_;
    bool& outer_object_;
    std::vector<Frame> frames_;
    size_t depth_ = 0;
    std::vector<size_t> order_;
    std::vector<size_t> kept_;
    std::vector<Placement> placed_;
    std::string copy_;
};

// A text held whole in memory.
class WholeText {
public:
    explicit WholeText(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    // At least `count` bytes from here on, unless the text ends first.
    bool ensure(size_t count) { return static_cast<size_t>(end_ - at_) >= count; }
    const char* at() const { return at_; }
    size_t available() const { return static_cast<size_t>(end_ - at_); }
    void consume(size_t count) { at_ += count; }

private:
    const char* at_;
    const char* end_;
};

// A text read piece after piece into a buffer of its own: only a piece and
// what is left of the one before it are ever held.
class PieceText {
public:
    explicit PieceText(const ReadPiece& read) : read_(read), buffer_(new char[kPiece]) {}

    bool ensure(size_t count) {
        while (size_ - at_ < count && !ended_) fill();
        return size_ - at_ >= count;
    }
    const char* at() const { return buffer_.get() + at_; }
    size_t available() {
        if (at_ == size_ && !ended_) fill();
        return size_ - at_;
    }
    void consume(size_t count) { at_ += count; }

    // Drops the byte-order marks in front of the text; answers whether there were any.
    bool skip_marks() {
        bool any = false;
        while (ensure(kByteOrderMark.size()) && std::string_view(at(), kByteOrderMark.size()) == kByteOrderMark) {
            consume(kByteOrderMark.size());
            any = true;
        }
        return any;
    }

private:
    static constexpr size_t kPiece = size_t{1} << 20;

    // Keeps what is left and adds the next piece after it.
    void fill() {
        const size_t left = size_ - at_;
        std::memmove(buffer_.get(), buffer_.get() + at_, left);
        at_ = 0;
        size_ = left;
        const size_t got = read_(buffer_.get() + size_, kPiece - size_);
        if (got == 0) ended_ = true;
        size_ += got;
    }

    const ReadPiece& read_;
    std::unique_ptr<char[]> buffer_;
    size_t at_ = 0;
    size_t size_ = 0;
    bool ended_ = false;
};

// What a byte inside a string asks for.
enum ByteClass : unsigned char { kPlain, kQuote, kBackslash, kControl, kMultiByte };

constexpr std::array<unsigned char, 256> kStringBytes = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = kControl;
    for (int c = 0x80; c < 0x100; ++c) table[c] = kMultiByte;
    table['"'] = kQuote;
    table['\\'] = kBackslash;
    return table;
}();

void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Reads one JSON value by the rules of the strict reader (RFC 8259, UTF-8,
// nesting at most kMaxJsonDepth deep) and hands it to the writer event by
// event; strings are written straight to the canonical text.
template <typename Text>
class Scanner {
public:
    Scanner(Text& text, CanonicalWriter& writer, std::string& out) : text_(text), writer_(writer), out_(out) {}

    bool document() {
        if (!value()) return false;
        skip_blanks();
        return text_.available() == 0;
    }

private:
    void skip_blanks() {
        for (;;) {
            size_t available = text_.available();
            if (available == 0) return;
            const char* at = text_.at();
            size_t i = 0;
            while (i < available && (at[i] == ' ' || at[i] == '\n' || at[i] == '\r' || at[i] == '\t')) ++i;
            text_.consume(i);
            if (i < available) return;
        }
    }

    int next() {
        skip_blanks();
        return text_.available() ? static_cast<unsigned char>(*text_.at()) : -1;
    }

    bool value() {
        switch (next()) {
        case '{': return container(true);
        case '[': return container(false);
        case '"':
            text_.consume(1);
            writer_.start_string();
            if (!string<true>(out_)) return false;
            out_.push_back('"');
            return true;
        case 't': return literal("true") && writer_.boolean(true);
        case 'f': return literal("false") && writer_.boolean(false);
        case 'n': return literal("null") && writer_.null();
        default: return number();
        }
    }

    bool literal(std::string_view word) {
        if (!text_.ensure(word.size()) || std::string_view(text_.at(), word.size()) != word) return false;
        text_.consume(word.size());
        return true;
    }

    // The rest of an object or an array after its opening bracket.
    bool container(bool object) {
        text_.consume(1);
        if (!(object ? writer_.start_object() : writer_.start_array())) return false;
        const char close = object ? '}' : ']';
        if (next() != close) {
            for (;;) {
                if (object && !member_key()) return false;
                if (!value()) return false;
                if (next() != ',') break;
                text_.consume(1);
            }
            if (next() != close) return false;
        }
        text_.consume(1);
        return object ? writer_.end_object() : writer_.end_array();
    }

    bool member_key() {
        if (next() != '"') return false;
        text_.consume(1);
        key_.clear();
        escapes_ = false;
        if (!string<false>(key_)) return false;
        writer_.key(key_, !escapes_);
        if (next() != ':') return false;
        text_.consume(1);
        return true;
    }

    // The rest of a string after its opening quote, closing quote included.
    // Escaped: written as json::dump() writes a string (the caller wrote the
    // opening quote and writes the closing one); otherwise its characters.
    template <bool Escaped>
    bool string(std::string& to) {
        for (;;) {
            const size_t available = text_.available();
            if (available == 0) return false;
            const auto* at = reinterpret_cast<const unsigned char*>(text_.at());
            size_t plain = 0;
            while (plain < available && kStringBytes[at[plain]] == kPlain) ++plain;
            to.append(reinterpret_cast<const char*>(at), plain);
            text_.consume(plain);
            if (plain == available) continue;
            switch (kStringBytes[at[plain]]) {
            case kQuote: text_.consume(1); return true;
            case kControl: return false;
            case kMultiByte: {
                text_.ensure(4);
                const size_t length = utf8_sequence_length(std::string_view(text_.at(), std::min<size_t>(text_.available(), 4)));
                if (length == 0) return false;
                to.append(text_.at(), length);
                text_.consume(length);
                break;
            }
            default:
                if (!escape<Escaped>(to)) return false;
            }
        }
    }

    template <bool Escaped>
    bool escape(std::string& to) {
        escapes_ = true;
        if (!text_.ensure(2)) return false;
        const char letter = text_.at()[1];
        if (letter != 'u') {
            char plain;
            switch (letter) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            default: return false;
            }
            text_.consume(2);
            put<Escaped>(to, static_cast<unsigned char>(plain));
            return true;
        }
        int code = unit();
        if (code < 0) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!text_.ensure(2) || text_.at()[0] != '\\' || text_.at()[1] != 'u') return false;
            const int low = unit();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        put<Escaped>(to, static_cast<unsigned>(code));
        return true;
    }

    // The four hexadecimal digits of "\uXXXX" at the text, or -1.
    int unit() {
        if (!text_.ensure(6)) return -1;
        int code = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hex_value(text_.at()[i]);
            if (digit < 0) return -1;
            code = code * 16 + digit;
        }
        text_.consume(6);
        return code;
    }

    template <bool Escaped>
    void put(std::string& to, unsigned code) {
        if (Escaped && (code < 0x20 || code == '"' || code == '\\')) {
            const char one = static_cast<char>(code);
            scratch_.clear();
            append_json_string(scratch_, std::string_view(&one, 1));
            to.append(scratch_, 1, scratch_.size() - 2);  // without the quotes
            return;
        }
        append_utf8(to, code);
    }

    bool number() {
        number_.clear();
        const auto take_digits = [this] {
            size_t count = 0;
            while (text_.ensure(1) && *text_.at() >= '0' && *text_.at() <= '9') {
                number_.push_back(*text_.at());
                text_.consume(1);
                ++count;
            }
            return count;
        };
        const auto take = [this](char c) {
            if (!text_.ensure(1) || *text_.at() != c) return false;
            number_.push_back(c);
            text_.consume(1);
            return true;
        };
        take('-');
        const size_t integer_start = number_.size();
        if (take_digits() == 0) return false;
        if (number_.size() - integer_start > 1 && number_[integer_start] == '0') return false;
        bool integral = true;
        if (take('.')) {
            integral = false;
            if (take_digits() == 0) return false;
        }
        if (take('e') || take('E')) {
            integral = false;
            if (!take('+')) take('-');
            if (take_digits() == 0) return false;
        }
        const char* first = number_.data();
        const char* last = first + number_.size();
        if (integral) {
            if (number_[0] == '-') {
                std::int64_t value;
                if (std::from_chars(first, last, value).ec == std::errc()) return writer_.number_integer(value);
            } else {
                std::uint64_t value;
                if (std::from_chars(first, last, value).ec == std::errc()) return writer_.number_unsigned(value);
            }
        }
        double value;
        if (std::from_chars(first, last, value).ec != std::errc()) {
            // Out of range: nlohmann's reading decides, as it would for the
            // whole text (an overflow fails, an underflow reads as it rounds).
            json read = json::parse(number_, nullptr, false);
            if (read.is_discarded() || !read.is_number()) return false;
            value = read.get<double>();
        }
        if (!std::isfinite(value)) return false;
        return writer_.number_float(value);
    }

    Text& text_;
    CanonicalWriter& writer_;
    std::string& out_;
    std::string key_;
    bool escapes_ = false;  // the string being read has escapes
    std::string number_;
    std::string scratch_;
};

template <typename Text>
std::optional<CanonicalJson> write_canonical(Text& text, size_t expected, std::string lead) {
    CanonicalJson result;
    result.text = std::move(lead);
    result.text.reserve(result.text.size() + expected);
    CanonicalWriter writer(result.text, result.members, result.object);
    Scanner<Text> scanner(text, writer, result.text);
    if (!scanner.document()) return std::nullopt;
    return result;
}

}  // namespace

const CanonicalMember* CanonicalJson::member(std::string_view key) const {
    for (const auto& found : members)
        if (found.key == key) return &found;
    return nullptr;
}

std::optional<CanonicalJson> canonical_json(std::string_view text, BomPolicy bom, std::string lead) {
    if (bom == BomPolicy::SkipAll) {
        text = skip_byte_order_marks(text);
    } else if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        return std::nullopt;
    }
    WholeText whole(text);
    return write_canonical(whole, text.size(), std::move(lead));
}

std::optional<CanonicalJson> canonical_json(const ReadPiece& read, size_t expected, BomPolicy bom, std::string lead) {
    PieceText pieces(read);
    if (pieces.skip_marks() && bom == BomPolicy::Reject) return std::nullopt;
    return write_canonical(pieces, expected, std::move(lead));
}

}  // namespace vellicor
