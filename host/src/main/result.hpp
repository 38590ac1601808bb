// A value or one failure text: how every host operation reports its outcome.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vellicor {

struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

// A value of type T, or an error of type E. With the default error type the
// error is one failure text, and error() gives that text.
template <class T, class E = Failure>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& failure() const { return std::get<1>(state_); }
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Failure>)
            return (std::get<1>(state_).message);
        else
            return (std::get<1>(state_));
    }

private:
    std::variant<T, E> state_;
};

// Success without a value.
struct Done {};
using Status = Result<Done>;
inline Status done() { return Done{}; }

}  // namespace vellicor
