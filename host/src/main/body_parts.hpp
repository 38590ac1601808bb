// A command's body that the page sends in several parts as it makes them, so
// that the bytes cross to the host while the page is still at work on the
// rest. The parts are kept until the page sends the last piece with the
// count of parts before it; the command then runs once, on all of them
// joined in order, exactly as if the body had come in one request. Nothing
// of an upload reaches a command before that, so an upload that fails or is
// given up leaves everything as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace vellicor {

// What the query of a command's request asks about a body in parts:
// "part=<upload>&index=<n>" (one part), "parts=<upload>&count=<n>" (the last
// piece, which runs the command), "drop=<upload>" (the page gave it up).
// An upload's name is 1 to 64 letters, digits or dashes.
struct BodyPartQuery {
    enum class Kind { Part, Last, Drop };
    Kind kind;
    std::string upload;
    std::uint64_t number = 0;  // the part's index, or the count of parts before the last piece
};

std::optional<BodyPartQuery> body_part_query(std::string_view query);

// Why an upload's parts were refused: they hold more than the command takes,
// or they do not fit together (a part twice, one missing, another upload's).
enum class BodyPartsFault { TooLarge, Invalid };

// The parts of the one upload that is under way. A part of another upload
// forgets this one: the page sends one body in parts at a time, and one that
// it left unfinished (it went away in the middle) takes no memory for long.
class BodyParts {
public:
    // Keeps part `index` of `upload`, a body for `command`. Parts may come in
    // any order; those that come in order are joined at once, so that the
    // last piece finds the body almost whole. Fails, forgetting the upload,
    // when the index comes twice or the parts together hold more than
    // `limit` bytes.
    Result<Done, BodyPartsFault> add(std::string_view command, std::string_view upload, std::uint64_t index,
                                     std::string bytes, size_t limit);

    // The whole body: parts 0 to `count` - 1, then `last`; the upload is
    // forgotten either way. With parts, fails when the upload is not the one
    // under way, was for another command, misses a part or holds more than
    // `count`; with none (`count` 0), `last` is the body and an upload under
    // way is left as it is. Fails too when all of it holds more than `limit`
    // bytes. `padding` spare bytes are
    // reserved past the end (a JSON reader then reads the body in place).
    Result<std::string, BodyPartsFault> finish(std::string_view command, std::string_view upload,
                                               std::uint64_t count, std::string_view last, size_t limit,
                                               size_t padding = 0);

    // Forgets `upload` when it is the one under way.
    void drop(std::string_view upload);

    // The bytes held, for tests.
    size_t held() const { return size_; }

private:
    void forget();

    std::string command_;
    std::string upload_;
    std::string joined_;                            // parts 0 to next_ - 1, in order
    std::uint64_t next_ = 0;                        // the index of the part that comes next in order
    std::map<std::uint64_t, std::string> waiting_;  // parts that came before an earlier one
    size_t size_ = 0;                               // the bytes of all of them
};

}  // namespace vellicor
