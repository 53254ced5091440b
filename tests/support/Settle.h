#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace kestrowan::testing {

// How a coroutine ended: its value, or the exception it threw; `finished` stays
// false when it was still running when the limit passed.
template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool finished = false;
    std::optional<Value> value;
    std::exception_ptr error;

    // The thrown exception as E, or nothing when it ended otherwise.
    template <typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {

// Shared with the capturing coroutine, which may outlive settle() when the
// limit passes first.
template <typename T>
struct Settling {
    Outcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Settling<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->outcome.value.emplace();
        } else {
            state->outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

// Runs the event loop until `task` ends (or `limit` passes) and reports how it
// ended. Unlike QCoro::waitFor it does not hang when the task throws.
template <typename T>
Outcome<T> settle(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto state = std::make_shared<detail::Settling<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto runner = detail::capture(std::move(task), state);
    if (!state->outcome.finished) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state->loop = nullptr;
    return state->outcome;
}

} // namespace kestrowan::testing
