// The handle through which a command answers the page: exactly once, from any
// thread. A handle dropped without an answer still answers, with an error, so
// the page never waits forever.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "command.hpp"

namespace vellicor {

class ReplyHandle {
public:
    using Sink = std::function<void(CommandOutcome)>;

    explicit ReplyHandle(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

    // The first call answers; later calls are ignored.
    void send(CommandOutcome outcome) const { state_->send(std::move(outcome)); }

private:
    struct State {
        explicit State(Sink s) : sink(std::move(s)) {}
        ~State() {
            if (!sent.load()) send(fail("the command ended without an answer"));
        }
        void send(CommandOutcome outcome) {
            if (sent.exchange(true)) return;
            if (sink) sink(std::move(outcome));
        }
        std::atomic<bool> sent{false};
        Sink sink;
    };
    std::shared_ptr<State> state_;
};

}  // namespace vellicor
