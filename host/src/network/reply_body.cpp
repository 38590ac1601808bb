#include "reply_body.hpp"

#include <algorithm>

namespace vellicor {

bool append_body_piece(std::string& body, std::string_view piece, size_t limit) {
    if (piece.size() > limit - body.size()) return false;
    const size_t needed = body.size() + piece.size();
    if (needed > body.capacity()) {
        size_t room = std::max(needed, body.capacity() * 2);
        if (room > limit / 2) room = limit;
        // A fresh string takes exactly the room asked for; reserve() on the
        // old one may round it up to twice its capacity, past the limit.
        std::string grown;
        grown.reserve(room);
        grown.append(body);
        body.swap(grown);
    }
    body.append(piece);
    return true;
}

}  // namespace vellicor
