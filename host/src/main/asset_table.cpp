/*
 * Answers page requests from Brotli streams held in memory. A request path is decoded and tried as
 * several keys; the first stream that decompresses gives the body, whose leading bytes or
 * requested name give the MIME type. For HTML files the configured policy is parsed, extended by
 * the global and the page's own hashes, and written out again. The table must be filled before it
 * is served from, and it keeps views of the streams, not their bytes.
 */
#include "asset_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <brotli/decode.h>

#include "url_text.hpp"

namespace vellicor {

void AssetTable::add_file(std::string key, std::string_view brotli_stream) {
    // Only the view is stored, so the stream's bytes must outlive the table. Adding a key again
    // replaces its stream.
    files_[std::move(key)] = brotli_stream;
}

void AssetTable::add_global_hash(PolicyHash::Kind kind, std::string source) {
    global_hashes_.push_back(PolicyHash{kind, std::move(source)});
}

void AssetTable::add_page(std::string key, std::vector<PolicyHash> hashes) {
    pages_[std::move(key)] = std::move(hashes);
}

std::optional<std::string> AssetTable::lookup(std::string_view key) const {
    auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    // Nothing is cached: each lookup decompresses the file again and returns a fresh copy.
    return brotli_decompress(it->second);
}

std::vector<PolicyHash> AssetTable::page_hashes(std::string_view key) const {
    std::vector<PolicyHash> hashes = global_hashes_;
    auto it = pages_.find(std::string(key));
    // A key without an entry of its own still gets the global hashes.
    if (it != pages_.end()) hashes.insert(hashes.end(), it->second.begin(), it->second.end());
    return hashes;
}

std::vector<std::string> AssetTable::keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, stream] : files_) keys.push_back(key);
    // The hash map has no fixed order, so sorting makes the result repeatable.
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<std::string> brotli_decompress(std::string_view stream) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::nullopt;
    std::string out;
    size_t available_in = stream.size();
    auto next_in = reinterpret_cast<const uint8_t*>(stream.data());
    std::array<uint8_t, 65536> buffer;
    BrotliDecoderResult result;
    // All the input is offered at once, and the decoder advances next_in and available_in itself.
    // Each round empties a buffer of 65536 bytes, so 150000 plain bytes take rounds of 65536,
    // 65536 and 18928. A stream cut short ends the loop by asking for more input, and is then
    // refused.
    do {
        size_t available_out = buffer.size();
        uint8_t* next_out = buffer.data();
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        // available_out is the space left over, so the difference is what this round wrote.
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    // A complete stream ends exactly at the end of its bytes.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
    return out;
}

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Known binary formats by their leading bytes.
std::optional<std::string> sniff_binary(std::string_view b) {
    // The offset serves formats whose mark is not at the start: "ftyp" follows a four-byte size.
    struct Magic {
        std::string_view prefix;
        size_t offset;
        const char* type;
    };
    // Prefixes with zero bytes carry an explicit length, because a view made from a plain literal
    // would end at the first zero. Split literals such as "\x00" "asm" keep the hex escape from
    // swallowing a following letter that is also a hex digit.
    static const Magic magics[] = {
        {"\x89PNG\r\n\x1a\n", 0, "image/png"},
        {"\xFF\xD8\xFF", 0, "image/jpeg"},
        {"GIF87a", 0, "image/gif"},
        {"GIF89a", 0, "image/gif"},
        {"BM", 0, "image/bmp"},
        {std::string_view("\x00\x00\x01\x00", 4), 0, "image/x-icon"},
        {"ftypavif", 4, "image/avif"},
        {"wOFF", 0, "font/woff"},
        {"wOF2", 0, "font/woff2"},
        {std::string_view("\x00\x01\x00\x00\x00", 5), 0, "font/ttf"},
        {"OTTO", 0, "font/otf"},
        {std::string_view("\x00" "asm", 4), 0, "application/wasm"},
        {"%PDF-", 0, "application/pdf"},
        {"PK\x03\x04", 0, "application/zip"},
        {"\x1f\x8b", 0, "application/gzip"},
        {"\x7f" "ELF", 0, "application/x-executable"},
        {"ID3", 0, "audio/mpeg"},
        {"OggS", 0, "audio/ogg"},
        {"fLaC", 0, "audio/x-flac"},
        {"ftypisom", 4, "video/mp4"},
        {"ftypmp42", 4, "video/mp4"},
        {"\x1a\x45\xdf\xa3", 0, "video/webm"},
    };
    for (const auto& m : magics) {
        // The size test comes first because substr throws when the offset lies past the end, as
        // with offset 4 in a file of 3 bytes.
        if (b.size() >= m.offset + m.prefix.size() && b.substr(m.offset, m.prefix.size()) == m.prefix) return m.type;
    }
    // Bytes 4 to 7 of a RIFF file hold its size and bytes 8 to 11 its kind; another kind falls
    // through to the extension.
    if (b.size() >= 12 && starts_with(b, "RIFF")) {
        const auto kind = b.substr(8, 4);
        if (kind == "WEBP") return "image/webp";
        if (kind == "WAVE") return "audio/wav";
        if (kind == "AVI ") return "video/x-msvideo";
    }
    return std::nullopt;
}

std::string mime_for_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "text/html";
    std::string ext(name.substr(dot + 1));
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<const char*, const char*> types[] = {
        {"html", "text/html"}, {"htm", "text/html"}, {"css", "text/css"}, {"js", "text/javascript"},
        {"mjs", "text/javascript"}, {"json", "application/json"}, {"map", "application/json"},
        {"svg", "image/svg+xml"}, {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"webp", "image/webp"}, {"ico", "image/x-icon"}, {"bmp", "image/bmp"},
        {"avif", "image/avif"}, {"woff", "font/woff"}, {"woff2", "font/woff2"}, {"ttf", "font/ttf"},
        {"otf", "font/otf"}, {"wasm", "application/wasm"}, {"txt", "text/plain"}, {"xml", "application/xml"},
        {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"mp3", "audio/mpeg"}, {"mp4", "video/mp4"},
        {"webm", "video/webm"}, {"wav", "audio/wav"},
    };
    for (const auto& [known, type] : types) {
        if (ext == known) return type;
    }
    return "text/html";
}

}  // namespace

std::string asset_mime_type(std::string_view requested_name, std::string_view bytes) {
    // Content wins over the name: PNG bytes requested as "logo.txt" are served as image/png.
    if (auto type = sniff_binary(bytes)) return *type;
    return mime_for_extension(requested_name);
}

std::string page_policy(std::string_view configured_policy, const std::vector<PolicyHash>& hashes) {
    struct Directive {
        std::string name;
        std::vector<std::string> sources;
    };
    std::vector<Directive> directives;
    size_t start = 0;
    // The last directive needs no semicolon: with 10 characters and none found, end is 10 and
    // start becomes 11, which ends the loop. Empty parts, as after a trailing semicolon, yield no
    // words and are dropped.
    while (start <= configured_policy.size()) {
        size_t end = configured_policy.find(';', start);
        if (end == std::string_view::npos) end = configured_policy.size();
        std::string_view part = configured_policy.substr(start, end - start);
        std::vector<std::string> words;
        size_t pos = 0;
        while (pos < part.size()) {
            while (pos < part.size() && std::isspace(static_cast<unsigned char>(part[pos]))) ++pos;
            size_t word_end = pos;
            while (word_end < part.size() && !std::isspace(static_cast<unsigned char>(part[word_end]))) ++word_end;
            if (word_end > pos) words.emplace_back(part.substr(pos, word_end - pos));
            pos = word_end;
        }
        if (!words.empty()) directives.push_back({words.front(), {words.begin() + 1, words.end()}});
        start = end + 1;
    }

    // Without hashes of its kind a directive is left untouched. A directive that has to be created
    // no longer falls back to default-src in the browser, so 'self' is added to keep the
    // application's own files allowed. With one script hash, a policy without script-src gains
    // "script-src 'self' 'sha256-…'" at its end.
    auto extend = [&](const char* name, PolicyHash::Kind kind) {
        std::vector<std::string> sources;
        for (const auto& hash : hashes)
            if (hash.kind == kind) sources.push_back(hash.source);
        if (sources.empty()) return;
        auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
        if (it == directives.end()) {
            directives.push_back({name, {}});
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = directives.end() - 1;
        }
        if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end())
            it->sources.push_back("'self'");
        it->sources.insert(it->sources.end(), sources.begin(), sources.end());
    };
    extend("script-src", PolicyHash::Kind::Script);
    extend("style-src", PolicyHash::Kind::Style);

    std::string policy;
    for (const auto& directive : directives) {
        if (!policy.empty()) policy += "; ";
        policy += directive.name;
        for (const auto& source : directive.sources) policy += " " + source;
    }
    return policy;
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path, std::string_view configured_policy) {
    std::string_view trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    // The slash is trimmed before decoding, so an encoded "%2F" at the end stays part of the name.
    const std::string decoded = to_valid_utf8(percent_decode_bytes(trimmed));
    std::string name = decoded.empty() ? std::string("index.html") : decoded;
    if (!name.empty() && name.front() == '/') name.erase(0, 1);

    // "/docs/" becomes "docs" and tries "/docs", "/docs.html", "/docs/index.html" and then
    // "/index.html". The last one answers unknown paths with the main page, so the request fails
    // only when that page cannot be read either.
    const std::string candidates[] = {"/" + name, "/" + name + ".html", "/" + name + "/index.html", "/index.html"};
    for (const auto& key : candidates) {
        auto bytes = table.lookup(key);
        // A stream that does not decode counts as absent, and the next candidate is tried.
        if (!bytes) continue;
        ServedAsset served;
        served.mime_type = asset_mime_type(name, *bytes);
        // The hashes are looked up by the key that matched, so a request for "/" gets those of
        // "/index.html".
        if (ends_with(key, ".html")) served.content_security_policy = page_policy(configured_policy, table.page_hashes(key));
        // The move comes last because the MIME type is read from these bytes.
        served.bytes = std::move(*bytes);
        return served;
    }
    return fail("asset not found: " + std::string(path));
}

}  // namespace vellicor
