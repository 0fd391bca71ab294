#pragma once
// One event of an ad (loaded, closed, rewarded...). Any number of handlers may listen; the ad network
// calls them on the main thread from AdNetwork::pump(), in the order they subscribed.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace sky {

namespace ads_detail {
struct Dispatch;
}

template <typename... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler; returns its id for unsubscribe() (0 for an empty handler, which is ignored).
  int subscribe(Handler handler) {
    if (!handler) return 0;
    handlers_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  // Removes the handler with that id (unknown ids are ignored).
  void unsubscribe(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                    handlers_.end());
  }
  // Removes every handler.
  void clear() { handlers_.clear(); }
  // How many handlers listen.
  int handlerCount() const { return static_cast<int>(handlers_.size()); }

 private:
  friend struct ads_detail::Dispatch;

  // Calls every handler. A handler may subscribe or unsubscribe others while this runs: the ones
  // added are called from the next delivery on, the ones removed are not called any more.
  void emit(const Args&... args) const {
    std::vector<std::pair<int, Handler>> snapshot = handlers_;
    for (auto& [id, handler] : snapshot) {
      bool still = std::any_of(handlers_.begin(), handlers_.end(), [id = id](const auto& h) { return h.first == id; });
      if (still) handler(args...);
    }
  }

  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};

}  // namespace sky
