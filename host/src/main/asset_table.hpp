// The front end's files carried inside the executable, and how the page's
// requests to the application's own origin are answered from them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "result.hpp"

namespace vellicor {

struct PolicyHash {
    enum class Kind { Script, Style };
    Kind kind = Kind::Script;
    std::string source;  // e.g. 'sha256-…'
};

class AssetTable {
public:
    void add_file(std::string key, std::string_view brotli_stream);
    void add_global_hash(PolicyHash::Kind kind, std::string source);
    void add_page(std::string key, std::vector<PolicyHash> hashes = {});

    // The plain bytes of a file, or nothing when the key is unknown or its
    // stream does not decode.
    std::optional<std::string> lookup(std::string_view key) const;
    bool contains(std::string_view key) const { return files_.count(std::string(key)) != 0; }

    // The global script hashes, then the page's own.
    std::vector<PolicyHash> page_hashes(std::string_view key) const;

    const std::vector<PolicyHash>& global_hashes() const { return global_hashes_; }
    std::vector<std::string> keys() const;

private:
    std::unordered_map<std::string, std::string_view> files_;
    std::vector<PolicyHash> global_hashes_;
    std::map<std::string, std::vector<PolicyHash>> pages_;
};

// The table built from the front end at build time.
const AssetTable& embedded_asset_table();

// Decompresses one complete Brotli stream; nothing when it does not decode.
std::optional<std::string> brotli_decompress(std::string_view stream);

struct ServedAsset {
    std::string bytes;
    std::string mime_type;
    std::optional<std::string> content_security_policy;
};

// Answers a request path of the application's origin. Fails with
// "asset not found: " + path.
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path, std::string_view configured_policy);

// The configured policy extended by the page's hashes.
std::string page_policy(std::string_view configured_policy, const std::vector<PolicyHash>& hashes);

// The MIME type of a served file: known binary formats by their leading bytes,
// otherwise by the requested name's extension ("text/html" when unknown).
std::string asset_mime_type(std::string_view requested_name, std::string_view bytes);

}  // namespace vellicor
