// Turning received bytes into UTF-8 text.
#pragma once

#include <string>

namespace vellicor {

// Replaces each invalid sequence with U+FFFD, one replacement per maximal
// subpart of a valid sequence ("a\xFF\xFE" "b" gives "a\uFFFD\uFFFDb", a
// sequence cut short after two of its three bytes gives one U+FFFD). Valid
// text, a byte-order mark included, is left as it is without being copied.
void repair_utf8(std::string& bytes);

}  // namespace vellicor
