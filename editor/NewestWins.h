// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/dispatch/Dispatch.h"

namespace brimlux {

/// Background renders for what the screen shows, one at a time: a render
/// uses every core already, so a request made while one runs waits, and a
/// newer request replaces the one waiting. Each request has a generation;
/// a result is handed to `deliver` on the main queue only while nothing
/// asked for since makes it stale (see Delivery). Main thread only; `work`
/// runs on the global queue and must not touch the screen.
template <class Request, class Result>
class NewestWins {
public:
    /// Which results reach `deliver`: the newest request's alone, or also
    /// those of requests made since (a slider's previews show as they come,
    /// in order), though never one older than the last delivered or than a
    /// cancel.
    enum class Delivery { newestOnly, inOrder };
    using Work = std::function<Result(const Request&)>;
    using Deliver = std::function<void(uint64_t generation, const Request&, Result)>;

    NewestWins(Work work, Deliver deliver, Delivery delivery) : state_(std::make_shared<State>()) {
        state_->work = std::move(work);
        state_->deliver = std::move(deliver);
        state_->delivery = delivery;
    }
    /// A render in flight finishes unseen.
    ~NewestWins() = default;
    NewestWins(const NewestWins&) = delete;
    NewestWins& operator=(const NewestWins&) = delete;

    /// Returns the request's generation.
    uint64_t request(Request request) {
        state_->pending.emplace(++state_->generation, std::move(request));
        if (!state_->inFlight) startPending(state_);
        return state_->generation;
    }
    /// Nothing asked for so far is delivered.
    void cancel() {
        state_->pending.reset();
        state_->delivered = state_->generation;
    }
    bool busy() const { return state_->inFlight || state_->pending; }
    /// The newest request's generation, and the newest delivered (or cancelled).
    uint64_t generation() const { return state_->generation; }
    uint64_t delivered() const { return state_->delivered; }
    /// Replaces the work (tests that gate renders or make them out of order).
    void setWork(Work work) { state_->work = std::move(work); }

private:
    struct State {
        Work work;
        Deliver deliver;
        Delivery delivery = Delivery::newestOnly;
        uint64_t generation = 0;
        uint64_t delivered = 0;
        bool inFlight = false;
        std::optional<std::pair<uint64_t, Request>> pending;
    };

    static void startPending(const std::shared_ptr<State>& state) {
        if (!state->pending) return;
        auto [generation, request] = std::move(*state->pending);
        state->pending.reset();
        state->inFlight = true;
        std::weak_ptr<State> weak = state;
        dispatch::globalQueue(dispatch::QoS::userInitiated).async([weak, generation, request, work = state->work]() mutable {
            Result result = work(request);
            dispatch::mainQueue().async([weak, generation, request = std::move(request), result = std::move(result)]() mutable {
                if (auto state = weak.lock()) finished(state, generation, request, std::move(result));
            });
        });
    }

    static void finished(const std::shared_ptr<State>& state, uint64_t generation, const Request& request, Result result) {
        state->inFlight = false;
        const bool current =
            state->delivery == Delivery::newestOnly ? generation == state->generation : generation > state->delivered;
        if (current && generation > state->delivered) {
            state->delivered = generation;
            state->deliver(generation, request, std::move(result));
        }
        startPending(state);
    }

    std::shared_ptr<State> state_;
};

}  // namespace brimlux
