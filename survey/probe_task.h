#pragma once
// The coroutine types of a probe. BKProbeTask is one item's whole probe: it
// starts suspended, the engine resumes it and, after each resume, looks
// whether it has ended. BKProbeStep<T> is one step of it, a coroutine the
// probe awaits (co_await Step(...)): it starts when awaited and hands its
// value back to the awaiting coroutine when it ends. Destroying a task that
// waits somewhere destroys its steps too, their RAII locals included: that
// is how a cancelled probe ends.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "survey/probe_result.h"

// Owns a coroutine frame; destroys it with itself.
template <typename Promise>
class BKCoroutineOwner {
 public:
  BKCoroutineOwner() = default;
  explicit BKCoroutineOwner(std::coroutine_handle<Promise> h) : m_h(h) {}
  BKCoroutineOwner(BKCoroutineOwner&& other) noexcept : m_h(std::exchange(other.m_h, {})) {}
  BKCoroutineOwner& operator=(BKCoroutineOwner&& other) noexcept {
    if (this != &other) {
      if (m_h) m_h.destroy();
      m_h = std::exchange(other.m_h, {});
    }
    return *this;
  }
  ~BKCoroutineOwner() {
    if (m_h) m_h.destroy();
  }

 protected:
  std::coroutine_handle<Promise> m_h;
};

template <typename T>
class BKProbeStep {
 public:
  struct promise_type {
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_continuation;

    BKProbeStep get_return_object() {
      return BKProbeStep(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Back to the awaiting coroutine without growing the stack.
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        return h.promise().m_continuation;
      }
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_value(T value) { m_value = std::move(value); }
    void unhandled_exception() noexcept { m_error = std::current_exception(); }
  };

  explicit BKProbeStep(std::coroutine_handle<promise_type> h) : m_frame(h) {}

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    m_frame.Handle().promise().m_continuation = awaiting;
    return m_frame.Handle();
  }
  T await_resume() {
    promise_type& promise = m_frame.Handle().promise();
    if (promise.m_error) std::rethrow_exception(promise.m_error);
    return std::move(*promise.m_value);
  }

 private:
  struct Frame : BKCoroutineOwner<promise_type> {
    using BKCoroutineOwner<promise_type>::BKCoroutineOwner;
    std::coroutine_handle<promise_type> Handle() const { return this->m_h; }
  };
  Frame m_frame;
};

class BKProbeTask {
 public:
  struct promise_type {
    BKProbeResult m_result;
    BKProbeTask get_return_object() {
      return BKProbeTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_value(BKProbeResult result) { m_result = std::move(result); }
    void unhandled_exception() noexcept { m_result = {false, "UnKnownError"}; }
  };

  BKProbeTask() = default;
  explicit BKProbeTask(std::coroutine_handle<promise_type> h) : m_frame(h) {}

  std::coroutine_handle<> Handle() const { return m_frame.Handle(); }
  bool Done() const { return !m_frame.Handle() || m_frame.Handle().done(); }
  const BKProbeResult& Result() const { return m_frame.Handle().promise().m_result; }

 private:
  struct Frame : BKCoroutineOwner<promise_type> {
    using BKCoroutineOwner<promise_type>::BKCoroutineOwner;
    std::coroutine_handle<promise_type> Handle() const { return this->m_h; }
  };
  Frame m_frame;
};
