// The embedded front end: what the page's requests to the app origin receive.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "main/app_config.hpp"
#include "main/asset_table.hpp"

namespace fs = std::filesystem;
using namespace vellicor;

namespace {

// Binary mode keeps the bytes unchanged for the comparisons below. A file that cannot be opened
// gives an empty string and no error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Builds a hash source as a content security policy spells it: the raw 32-byte digest in base64,
// 44 characters, with the single quotes as part of the source. It is computed here from the file's
// bytes, so the table's own hashes are checked against an independent result.
std::string sha256_source(const std::string& bytes) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    guint8 digest[32];
    // Goes in as the size of the buffer and comes back as the number of bytes written.
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    // GLib allocates this text; it is copied into `source` before g_free releases it.
    gchar* base64 = g_base64_encode(digest, length);
    std::string source = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return source;
}

// The files of the front end's build output, keyed as the table keys them.
std::map<std::string, fs::path> dist_files() {
    // The map's ascending key order matters: the tests compare it with the order of the table's
    // keys and with the order of hashes in the policy.
    std::map<std::string, fs::path> files;
    const fs::path dist = VELLICOR_DIST_DIR;
    // Folders are walked but get no entry. A file assets/index-x.js below the output folder gets
    // the key "/assets/index-x.js", with forward slashes.
    for (const auto& entry : fs::recursive_directory_iterator(dist))
        if (entry.is_regular_file()) files["/" + fs::relative(entry.path(), dist).generic_string()] = entry.path();
    return files;
}

// Gives the first matching key in ascending order, or an empty string when there is none, so a
// caller must check before using it.
std::string bundle_key() {
    for (const auto& [key, path] : dist_files())
        if (key.rfind("/assets/index-", 0) == 0 && key.size() > 3 && key.substr(key.size() - 3) == ".js") return key;
    return {};
}

const AssetTable& table() { return embedded_asset_table(); }

}  // namespace

// Compares the unpacked bytes file by file. The assertion on the lookup ends the test at a missing
// key, since the result is dereferenced right after it.
TEST(EmbeddedAssets, HoldsEveryFileOfTheBuildOutput) {
    std::vector<std::string> expected;
    for (const auto& [key, path] : dist_files()) {
        expected.push_back(key);
        auto plain = table().lookup(key);
        ASSERT_TRUE(plain) << key;
        EXPECT_EQ(*plain, read_file(path)) << key;
    }
    // Comparing the whole list also catches an embedded file that the build output lacks, and a
    // different order.
    EXPECT_EQ(table().keys(), expected);
}

// Several spellings of a path must end at the same page, with the configured policy extended by
// the hash of each script. For scripts a.js and b.js the added part is script-src 'self', then the
// hash of a.js, then that of b.js.
TEST(EmbeddedAssets, RootServesThePageWithTheExtendedPolicy) {
    std::string expected_policy = std::string(kContentSecurityPolicy) + "; script-src 'self'";
    int scripts = 0;
    for (const auto& [key, path] : dist_files()) {  // ascending key order
        // The size check keeps size() - 3 from wrapping around on a short key, where substr would
        // throw.
        if (key.size() > 3 && key.substr(key.size() - 3) == ".js") {
            expected_policy += " " + sha256_source(read_file(path));
            ++scripts;
        }
    }
    // With no script at all the expected text would be wrong, because page_policy adds no
    // directive for an empty list of hashes.
    ASSERT_GE(scripts, 1);
    const std::string page = read_file(fs::path(VELLICOR_DIST_DIR) / "index.html");
    // Unknown names, the empty path and a bare folder fall back to the index page instead of
    // failing.
    for (const char* path : {"/", "/index.html", "/index.html/", "/nowhere", "", "/assets/"}) {
        auto served = serve_asset(table(), path, kContentSecurityPolicy);
        ASSERT_TRUE(served) << path;
        EXPECT_EQ(served->mime_type, "text/html") << path;
        EXPECT_EQ(served->bytes, page) << path;
        ASSERT_TRUE(served->content_security_policy) << path;
        EXPECT_EQ(*served->content_security_policy, expected_policy) << path;
    }
}

TEST(EmbeddedAssets, FilesAreServedByteForByteWithTheirTypes) {
    const std::string bundle = bundle_key();
    ASSERT_FALSE(bundle.empty());
    const std::string plain = read_file(dist_files()[bundle]);

    // One letter and the hyphen written percent-encoded reach the same file.
    std::string encoded = bundle;
    // "index-" is six characters long. %65 is "e" and %2D is the hyphen, so the decoded path
    // equals the bundle's key. The search cannot miss, because bundle_key matched that very
    // prefix.
    encoded.replace(encoded.find("index-"), 6, "ind%65x%2D");
    for (const std::string& path : {bundle, encoded}) {
        auto served = serve_asset(table(), path, kContentSecurityPolicy);
        ASSERT_TRUE(served) << path;
        EXPECT_EQ(served->mime_type, "text/javascript");
        // The policy belongs to pages; a script is served without one.
        EXPECT_FALSE(served->content_security_policy);
        EXPECT_EQ(served->bytes, plain);
    }

    auto icon = serve_asset(table(), "/vellicor.png", kContentSecurityPolicy);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->mime_type, "image/png");
    EXPECT_EQ(icon->bytes, read_file(fs::path(VELLICOR_DIST_DIR) / "vellicor.png"));

    for (const auto& [key, path] : dist_files()) {
        if (key.size() > 4 && key.substr(key.size() - 4) == ".css") {
            auto css = serve_asset(table(), key, kContentSecurityPolicy);
            ASSERT_TRUE(css);
            EXPECT_EQ(css->mime_type, "text/css");
        }
    }
}

// The table here has no /index.html, so the last fallback of the embedded table is missing and a
// real miss can be seen. Adding a damaged stream raises no error; it shows when the file is looked
// up.
TEST(AssetTable, ResolvesFallbacksAndReportsMisses) {
    // A table of our own: brotli streams made by the embed tool are not needed
    // here, an empty stream is a valid Brotli stream of nothing.
    const std::string_view empty_stream("\x06", 1);
    AssetTable t;
    t.add_file("/docs.html", empty_stream);
    t.add_file("/guide/index.html", empty_stream);
    t.add_file("/broken.js", "not brotli");
    t.add_file("/data", empty_stream);

    struct Case {
        const char* path;
        const char* mime;
        bool policy;
    } cases[] = {
        {"/docs", "text/html", true},          // name + ".html"
        {"/guide", "text/html", true},         // name + "/index.html"
        {"/data", "text/html", false},         // no extension, no policy: not an html key
        {"/./docs.html", "text/html", true},   // "." stays in the key: no match, and no page either
    };
    // The policy follows the key that matched, not the path asked for: "/docs" has no extension,
    // yet it reaches "/docs.html" and gets one, while "/data" matches itself and gets none.
    for (const auto& c : cases) {
        auto served = serve_asset(t, c.path, "default-src 'self'");
        // Compared as a string, since comparing two char pointers would compare addresses.
        if (std::string(c.path) == "/./docs.html") {
            ASSERT_FALSE(served);
            EXPECT_EQ(served.error(), "asset not found: /./docs.html");
            continue;
        }
        ASSERT_TRUE(served) << c.path;
        EXPECT_EQ(served->mime_type, c.mime) << c.path;
        EXPECT_EQ(served->content_security_policy.has_value(), c.policy) << c.path;
    }
    // A damaged stream counts as missing.
    EXPECT_FALSE(t.lookup("/broken.js"));
    EXPECT_FALSE(serve_asset(t, "/broken.js", "").ok());
}

TEST(AssetTable, PolicyGetsSelfAndEveryScriptHashInOrder) {
    const std::string configured(kContentSecurityPolicy);
    std::vector<PolicyHash> hashes{{PolicyHash::Kind::Script, "'sha256-a'"},
                                   {PolicyHash::Kind::Script, "'sha256-b'"},
                                   {PolicyHash::Kind::Script, "'sha256-c'"}};
    EXPECT_EQ(page_policy(configured, hashes), configured + "; script-src 'self' 'sha256-a' 'sha256-b' 'sha256-c'");
    // Without hashes the text comes back unchanged, with no script-src directive added.
    EXPECT_EQ(page_policy(configured, {}), configured);
    // An existing directive is extended, 'self' is not repeated, style hashes go to style-src.
    EXPECT_EQ(page_policy("script-src 'self' x; style-src a", {{PolicyHash::Kind::Style, "'sha256-s'"},
                                                               {PolicyHash::Kind::Script, "'sha256-j'"}}),
              "script-src 'self' x 'sha256-j'; style-src a 'self' 'sha256-s'");
}

// The content's signature wins over the name: PNG bytes called logo.txt are image/png. Otherwise
// the extension decides, in either letter case, and text/html is the last resort. The explicit
// lengths, 8 + 4 = 12 and 4 + 4 + 8 = 16, matter for the RIFF sample, whose zero bytes would end a
// plain C string.
TEST(AssetTable, MimeTypeBySignatureThenRequestedExtension) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* mime;
    } cases[] = {
        {"logo.txt", std::string("\x89PNG\r\n\x1a\n....", 12), "image/png"},
        {"a.CSS", "body{}", "text/css"},
        {"a.js", "x", "text/javascript"},
        {"a.mjs", "x", "text/javascript"},
        {"a.json", "{}", "application/json"},
        {"a.svg", "<svg/>", "image/svg+xml"},
        {"a.unknownext", "x", "text/html"},
        {"README", "x", "text/html"},
        {"photo", "GIF89a...", "image/gif"},
        {"pic", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
    };
    for (const auto& c : cases) EXPECT_EQ(asset_mime_type(c.name, c.bytes), c.mime) << c.name;
}

TEST(AppContext, CarriesTheCompiledInConfiguration) {
    AppContext context = build_app_context(table());
    EXPECT_EQ(context.config.product_name, "Vellicor");
    EXPECT_EQ(context.config.version, "0.1.0");
    EXPECT_EQ(context.config.identifier, "com.vellicor.editor");
    EXPECT_EQ(context.config.window.label, "main");
    EXPECT_EQ(context.config.window.width, 1440);
    EXPECT_EQ(context.config.window.height, 900);
    EXPECT_EQ(context.config.window.min_width, 480);
    EXPECT_EQ(context.config.window.min_height, 440);
    // The two policies are pinned by length, so an edit that changes the length needs a new number
    // here.
    EXPECT_EQ(context.config.content_security_policy.size(), 131u);
    EXPECT_EQ(context.config.development_policy.size(), 186u);
    EXPECT_EQ(context.config.content_security_policy.find("1420"), std::string::npos);
    EXPECT_EQ(context.package.description, "A visual node editor");
    EXPECT_EQ(context.package.version.minor, 1);
    // An address comparison: the context must point to the table it was given, not to a copy.
    EXPECT_EQ(context.assets, &table());
}
