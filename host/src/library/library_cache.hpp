// The local copy of an account's cloud library: one file per account in the
// folder "cloud-libraries" of the library home.
#pragma once

#include <string>

#include "main/result.hpp"

namespace vellicor {

inline constexpr const char* kInvalidCacheKey = "云端节点库账号标识无效。";

// Stores `contents` as the copy for the account `key` (64 hexadecimal
// digits), replacing an older copy atomically. The contents are not checked.
Status library_cache_account(const std::string& key, const std::string& contents);

}  // namespace vellicor
