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
#include "result.hpp"

namespace vellicor {

// 32 lower-case hexadecimal digits from the system's random source.
std::string new_choice_name();

// The reply of a dialog shown alone: {"choice": the kept place's name}, or
// null when the dialog was cancelled.
CommandReply choice_reply(const std::optional<std::string>& choice);

template <typename Place>
class OneTimeChoice {
public:
    // A new dialog: forgets the place of one that never sent its bytes, then
    // keeps the place that `show` answers (a Result<std::optional<Place>>).
    // Returns the name the page gives with the bytes, or nullopt when the
    // dialog was cancelled.
    template <typename Show>
    Result<std::optional<std::string>> choose(Show&& show) {
        forget();
        auto chosen = show();
        if (!chosen) return chosen.failure();
        if (!*chosen) return std::optional<std::string>();
        return std::optional<std::string>(keep(std::move(**chosen)));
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
    void forget() {
        std::lock_guard<std::mutex> held(lock_);
        choice_.clear();
        place_ = Place{};
    }

    std::string keep(Place place) {
        std::lock_guard<std::mutex> held(lock_);
        choice_ = new_choice_name();
        place_ = std::move(place);
        return choice_;
    }

    std::mutex lock_;
    std::string choice_;
    Place place_{};
};

}  // namespace vellicor
