/*
 * Admits a project's text only after its encoding and format have passed, and puts new bytes under
 * the target's name in a single rename, so a failed write leaves the old file as it was. A save
 * checks the text, probes the target by opening it, then goes to replace_file_atomic. Replacing
 * and creating share write_temp_sibling and differ in the rename they use and in whether
 * permission bits carry over. That function hands back a file that is still open and still on
 * disk, so its caller must rename it or call discard_temp.
 */
#include "project_files.hpp"

#include <chrono>
#include <random>

#include "file_formats.hpp"
#include "json_fault.hpp"
#include "json_reader.hpp"
#include "path_text.hpp"

namespace vellicor {

namespace {

constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::uint64_t random_seed() {
    std::uint64_t seed;
    platform::fill_random(&seed, sizeof seed);
    return seed;
}

std::string with_path(const platform::OsError& error, const std::string& path) {
    return error.text() + " at path " + debug_path(path);
}

bool is_temp_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}


// An absent or empty parent becomes ".", so the folder sync after a rename has a directory to
// open.
std::string folder_of(const std::string& path) {
    auto folder = parent_folder(path);
    return folder && !folder->empty() ? *folder : std::string(".");
}

// The message for a text that the reader refused, naming what is wrong with it.
std::string unreadable_project_text(std::string_view text) {
    // Scans the text a second time, on the failure path alone. The marks are skipped here because
    // the reader skipped them too.
    switch (json_fault(skip_byte_order_marks(text))) {
    case JsonFault::TooDeep: return "项目文件的嵌套超过 127 层。";
    case JsonFault::UnpairedSurrogate: return "项目中有文本含不成对的 Unicode 代理字符。";
    case JsonFault::NumberOutOfRange: return "项目中有数字超出可保存的范围。";
    case JsonFault::None:
    case JsonFault::Syntax: break;
    }
    return "项目文件不是有效的 JSON。";
}

}  // namespace

void discard_temp(TempFile& temp) {
    (void)platform::remove_file(temp.path);
    temp.file.close();
}

bool has_json_padding(const std::string& text) {
    // Capacity is never below size, so the subtraction cannot wrap. If the padding were 64, a text
    // of 100 bytes would need a capacity of at least 164.
    return text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING;
}

Status validate_project_text(std::string_view text, bool padded) {
    auto document = JsonDocument::read(text, BomPolicy::SkipAll, padded);
    if (!document) return fail(unreadable_project_text(text));
    // The document offers its content as an element or, when that pointer is null, as a value;
    // both go through the project check. A check that holds something is an error.
    FormatCheck check = document.element() ? validate_project(*document.element()) : validate_project(*document.value());
    if (check) return fail(display_file_format_error(*check));
    return done();
}

Result<std::string> read_project_file(const std::string& path) {
    // Asks for spare capacity up front so that the check below can parse the text where it lies.
    auto text = platform::read_regular_file(path, simdjson::SIMDJSON_PADDING);
    if (!text) return fail("无法读取项目：" + text.error().text());
    if (!is_utf8(*text)) return fail("无法读取项目：stream did not contain valid UTF-8");
    if (auto checked = validate_project_text(*text, has_json_padding(*text)); !checked) return checked.failure();
    return std::move(text).value();
}

bool is_temp_name(std::string_view name) {
    constexpr std::string_view kPrefix = ".tmp";
    // The length must be 4 + 6 = 10: ".tmpAb3x9Z" can pass, ".tmpAb3x9" cannot.
    if (name.size() != kPrefix.size() + 6 || name.substr(0, kPrefix.size()) != kPrefix) return false;
    for (char c : name.substr(kPrefix.size()))
        if (!is_temp_character(c)) return false;
    return true;
}

void remove_stale_temp(const platform::File& folder, const platform::DirectoryEntry& entry) {
    if (entry.kind != platform::EntryKind::Regular || !is_temp_name(entry.name)) return;
    auto status = platform::entry_status(folder, entry.name);
    // Asks again about kind, since the name may have changed hands after the folder was listed.
    if (!status || status->kind != platform::EntryKind::Regular || !status->owned_by_current_user) return;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // At 599 seconds the file stays, at 600 it goes. A modification time in the future gives a
    // negative age, so that file stays too.
    if (now - status->modified < kStaleTempSeconds) return;
    (void)platform::remove_file(folder, entry.name);
}

std::string random_temp_name(int attempt) {
    thread_local std::mt19937_64 generator(random_seed());
    // Six characters out of 62 give about 57 billion names, so three collisions in a row hardly
    // come by chance; a new seed leaves the sequence that produced them.
    if (attempt == 4) generator.seed(random_seed());
    // Both bounds are inclusive: 61 is the index of the last character, and 62 would pick the
    // string's terminating null.
    std::uniform_int_distribution<int> pick(0, 61);
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) name += kTempAlphabet[pick(generator)];
    return name;
}

namespace detail {

Result<TempFile> write_temp_sibling(const std::string& path, std::string_view bytes,
                                    std::optional<unsigned> permissions, const TempNameSource& names,
                                    const PermissionSetter& set_permissions, const TempFileTexts& texts) {
    const auto folder = parent_folder(path);
    if (!folder) return fail("无法确定项目所在的文件夹。");

    TempFile temp;
    for (int attempt = 1;; ++attempt) {
        if (attempt > kTempNameAttempts)
            return fail(std::string(texts.create) + "too many temporary files exist at path " + debug_path(*folder));
        // The temporary file shares the target's folder because an atomic rename cannot cross file
        // systems.
        temp.path = join_path(*folder, names(attempt));
        auto created = platform::create_new_file(temp.path);
        if (created) {
            temp.file = std::move(created).value();
            break;
        }
        // Only a taken name is worth another attempt; any other error would come back for the next
        // name as well.
        if (!created.error().already_exists())
            return fail(texts.create + with_path(created.error(), texts.named_path.value_or(temp.path)));
    }

    const std::string& named = texts.named_path ? *texts.named_path : temp.path;
    // The mode is set while the file is still empty, so the contents of a private project never
    // sit under wider permissions.
    if (permissions) {
        // Carrying the mode over is best effort: where the file system has no
        // modes to change, the save goes on with the mode the file got.
        if (auto set = set_permissions(temp.file, *permissions); !set && !set.error().mode_unsupported()) {
            discard_temp(temp);
            return fail(texts.write + with_path(set.error(), named));
        }
    }
    if (auto written = platform::write_all(temp.file, bytes); !written) {
        discard_temp(temp);
        return fail(texts.write + with_path(written.error(), named));
    }
    // The flush must come before the caller's rename, or a crash could leave the target's name on
    // data that never reached the disk.
    if (auto synced = platform::sync(temp.file); !synced) {
        discard_temp(temp);
        if (texts.named_path) return fail(texts.write + with_path(synced.error(), named));
        return fail(texts.write + synced.error().text());
    }
    return temp;
}

}  // namespace detail

Result<TempFile> write_temp_sibling(const std::string& path, std::string_view bytes,
                                    std::optional<unsigned> permissions, const TempFileTexts& texts) {
    return detail::write_temp_sibling(path, bytes, permissions, random_temp_name, platform::set_permissions, texts);
}

Status replace_file_atomic(const std::string& path, std::string_view bytes, const TempFileTexts& texts) {
    // A private file stays private: the new file takes the old one's bits.
    std::optional<unsigned> permissions;
    // When the target is missing or is not a regular file, no bits are passed and the new file
    // keeps the mode it was created with.
    if (auto old = platform::status_of(path, false); old && old->kind == platform::EntryKind::Regular)
        permissions = old->permissions;

    auto temp = write_temp_sibling(path, bytes, permissions, texts);
    if (!temp) return temp.failure();
    if (auto renamed = platform::rename_replacing(temp->path, path); !renamed) {
        discard_temp(*temp);
        return fail("无法保存项目：" + renamed.error().text());
    }
    // After the rename the temporary name is gone, so closing is all that is left; a folder sync
    // that fails is not reported, as the new file is already in place.
    temp->file.close();
    (void)platform::sync_directory(folder_of(path));
    return done();
}

Status create_file_atomic(const std::string& path, std::string_view bytes, const TempFileTexts& texts) {
    auto temp = write_temp_sibling(path, bytes, std::nullopt, texts);
    if (!temp) return temp.failure();
    // Checking for the name and taking it are one step, so a file that appears after a caller's
    // own existence check makes this fail instead of being overwritten.
    if (auto renamed = platform::rename_no_replace(temp->path, path); !renamed) {
        discard_temp(*temp);
        return fail("无法另存为项目：" + renamed.error().text());
    }
    temp->file.close();
    (void)platform::sync_directory(folder_of(path));
    return done();
}

Status save_existing_project(const std::string& path, const std::string& text) {
    if (auto checked = validate_project_text(text, has_json_padding(text)); !checked) return checked;

    // A rename needs write access to the folder, not to the file, so without this probe a
    // read-only project would be replaced.
    auto file = platform::open_existing_for_writing(path);
    if (!file) {
        if (file.error().symlink_loop()) return fail("原项目路径不是可写文件。");
        return fail("无法写入原项目文件：" + file.error().text());
    }
    // Asks the open file rather than the path, so the kind checked is that of the file just
    // opened.
    auto status = platform::status_of(*file);
    if (!status) return fail(status.error().text());
    if (status->kind != platform::EntryKind::Regular) return fail("原项目路径不是可写文件。");
    file->close();  // nothing was written through it

    return replace_file_atomic(path, text);
}

}  // namespace vellicor
