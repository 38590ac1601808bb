// The memory a reply body is read into while it arrives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellicor {

// Appends one piece of a reply body, or appends nothing and answers false
// when the body would pass `limit` bytes. A body whose length was declared
// had exactly that much reserved before it began; one without a declared
// length grows by doubling while it is small, and once doubling would pass
// half the limit it grows to the limit itself. So its room never passes the
// limit, and the copy a growth makes (the old bytes and as many again) never
// holds more than the limit: a reply refused at the limit costs about the
// limit in memory, not the double or more of a string left to grow itself.
bool append_body_piece(std::string& body, std::string_view piece, size_t limit);

}  // namespace vellicor
