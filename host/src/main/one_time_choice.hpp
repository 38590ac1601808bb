// A place the user chose in a save dialog that was shown before the bytes to
// write there were sent, kept under a random name until they come. Only a
// place the user chose is ever kept, so the page can write nowhere else
// through it; it is used once, and any attempt to use it, right or wrong,
// uses it up so that it cannot be guessed at; a new dialog forgets one that
// was never used.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "command.hpp"

namespace vellicor {

// 32 lower-case hexadecimal digits from the system's random source.
std::string new_choice_name();

// The reply of a dialog shown alone: {"choice": the kept place's name}, or
// null when the dialog was cancelled.
CommandReply choice_reply(const std::optional<std::string>& choice);

template <typename Place>
class OneTimeChoice {
public:
    // Before a new dialog shows: the place of one that never sent its bytes is forgotten.
    void forget() {
        std::lock_guard<std::mutex> held(lock_);
        choice_.clear();
        place_ = Place{};
    }

    // Keeps the chosen place; returns the name the page gives with the bytes.
    std::string keep(Place place) {
        std::lock_guard<std::mutex> held(lock_);
        choice_ = new_choice_name();
        place_ = std::move(place);
        return choice_;
    }

    // The place kept under `choice`, or nullopt; either way nothing is kept afterwards.
    std::optional<Place> take(const std::string& choice) {
        std::lock_guard<std::mutex> held(lock_);
        const bool kept = !choice_.empty() && choice == choice_;
        Place place = std::move(place_);
        choice_.clear();
        place_ = Place{};
        if (!kept) return std::nullopt;
        return place;
    }

private:
    std::mutex lock_;
    std::string choice_;
    Place place_{};
};

}  // namespace vellicor
