#pragma once
// Deferred routines: C++20 coroutines owned by a component. Each wait names its clock.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace sky {

// What a suspended routine waits for.
struct Wait {
  enum class Kind { None, GameSeconds, RealSeconds, Frame, Condition };
  Kind kind = Kind::None;
  double until = 0;     // due time on the named clock
  long long frame = 0;  // frame in which it suspended (for Frame)
  std::function<bool()> condition;
};

// Names one running routine, so it can be stopped on its own; 0 names none.
using RoutineId = std::uint64_t;

// A routine; start it with Component::startRoutine. Move-only.
class Task {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;  // what escaped the routine, reported by the runtime with its owner
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaitable that records a wait in the routine's promise.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

// Waits this many seconds of game time (stands still at time scale 0).
WaitAwaiter waitGameSeconds(double seconds);
// Waits this many seconds of real time (runs on at time scale 0).
WaitAwaiter waitRealSeconds(double seconds);
// Waits until the next frame.
WaitAwaiter nextFrame();
// Waits, checking once per frame, until `condition` holds.
// With GCC 12, a lambda that captures an owning value (shared_ptr, string...) and is written
// inside the co_await expression has its captures destroyed twice: name the lambda first
// (auto ready = [op] {...}; co_await waitUntil(ready);) or use a helper such as waitLoaded.
WaitAwaiter waitUntil(std::function<bool()> condition);

}  // namespace sky
