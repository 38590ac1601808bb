#include "project_files.hpp"

#include <random>

#include "file_formats.hpp"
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


std::string folder_of(const std::string& path) {
    auto folder = parent_folder(path);
    return folder && !folder->empty() ? *folder : std::string(".");
}

}  // namespace

void discard_temp(TempFile& temp) {
    (void)platform::remove_file(temp.path);
    temp.file.close();
}

bool has_json_padding(const std::string& text) {
    return text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING;
}

Status validate_project_text(std::string_view text, bool padded) {
    auto document = JsonDocument::read(text, BomPolicy::SkipAll, padded);
    if (!document) return fail("项目文件不是有效的 JSON。");
    FormatCheck check = document.element() ? validate_project(*document.element()) : validate_project(*document.value());
    if (check) return fail(display_file_format_error(*check));
    return done();
}

Result<std::string> read_project_file(const std::string& path) {
    auto text = platform::read_regular_file(path, simdjson::SIMDJSON_PADDING);
    if (!text) return fail("无法读取项目：" + text.error().text());
    if (!is_utf8(*text)) return fail("无法读取项目：stream did not contain valid UTF-8");
    if (auto checked = validate_project_text(*text, has_json_padding(*text)); !checked) return checked.failure();
    return std::move(text).value();
}

std::string random_temp_name(int attempt) {
    thread_local std::mt19937_64 generator(random_seed());
    if (attempt == 4) generator.seed(random_seed());
    std::uniform_int_distribution<int> pick(0, 61);
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) name += kTempAlphabet[pick(generator)];
    return name;
}

namespace detail {

Result<TempFile> write_temp_sibling(const std::string& path, std::string_view bytes,
                                    std::optional<unsigned> permissions, const TempNameSource& names,
                                    const TempFileTexts& texts) {
    const auto folder = parent_folder(path);
    if (!folder) return fail("无法确定项目所在的文件夹。");

    TempFile temp;
    for (int attempt = 1;; ++attempt) {
        if (attempt > kTempNameAttempts)
            return fail(std::string(texts.create) + "too many temporary files exist at path " + debug_path(*folder));
        temp.path = join_path(*folder, names(attempt));
        auto created = platform::create_new_file(temp.path);
        if (created) {
            temp.file = std::move(created).value();
            break;
        }
        if (!created.error().already_exists()) return fail(texts.create + with_path(created.error(), temp.path));
    }

    if (permissions) {
        if (auto set = platform::set_permissions(temp.file, *permissions); !set) {
            discard_temp(temp);
            return fail(texts.write + with_path(set.error(), temp.path));
        }
    }
    if (auto written = platform::write_all(temp.file, bytes); !written) {
        discard_temp(temp);
        return fail(texts.write + with_path(written.error(), temp.path));
    }
    if (auto synced = platform::sync(temp.file); !synced) {
        discard_temp(temp);
        return fail(texts.write + synced.error().text());
    }
    return temp;
}

}  // namespace detail

Result<TempFile> write_temp_sibling(const std::string& path, std::string_view bytes,
                                    std::optional<unsigned> permissions, const TempFileTexts& texts) {
    return detail::write_temp_sibling(path, bytes, permissions, random_temp_name, texts);
}

Status replace_file_atomic(const std::string& path, std::string_view bytes) {
    // A private file stays private: the new file takes the old one's bits.
    std::optional<unsigned> permissions;
    if (auto old = platform::status_of(path, false); old && old->kind == platform::EntryKind::Regular)
        permissions = old->permissions;

    auto temp = write_temp_sibling(path, bytes, permissions);
    if (!temp) return temp.failure();
    if (auto renamed = platform::rename_replacing(temp->path, path); !renamed) {
        discard_temp(*temp);
        return fail("无法保存项目：" + renamed.error().text());
    }
    temp->file.close();
    (void)platform::sync_directory(folder_of(path));
    return done();
}

Status create_file_atomic(const std::string& path, std::string_view bytes) {
    auto temp = write_temp_sibling(path, bytes);
    if (!temp) return temp.failure();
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

    auto file = platform::open_existing_for_writing(path);
    if (!file) {
        if (file.error().symlink_loop()) return fail("原项目路径不是可写文件。");
        return fail("无法写入原项目文件：" + file.error().text());
    }
    auto status = platform::status_of(*file);
    if (!status) return fail(status.error().text());
    if (status->kind != platform::EntryKind::Regular) return fail("原项目路径不是可写文件。");
    file->close();  // nothing was written through it

    return replace_file_atomic(path, text);
}

}  // namespace vellicor
