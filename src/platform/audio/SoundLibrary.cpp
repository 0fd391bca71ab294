/*
 * Keeps a map from sound name to a maker, a finished clip or both, and fills in clips when they
 * are asked for. get() makes one clip on the calling thread, while make() makes a batch on
 * several. Both store the result in the entry, where it stays until dropUnused() clears it or the
 * name is registered again.
 */
#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace sky {

SoundLibrary::SoundLibrary() { addBuiltinSounds(*this); }

SoundLibrary& SoundLibrary::instance() {
  static SoundLibrary library;
  return library;
}

void SoundLibrary::add(std::string name, Maker maker) { entries_[std::move(name)] = Entry{std::move(maker), nullptr}; }

void SoundLibrary::addLoop(std::string name, Maker maker, bool halfRate) {
  entries_[std::move(name)] = Entry{std::move(maker), nullptr, true, halfRate};
}

bool SoundLibrary::isLoop(std::string_view name) const {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second.loop;
}

void SoundLibrary::add(ClipRef clip) {
  if (!clip) return;
  // The name is copied out before the clip is moved into the entry.
  std::string name = clip->name();
  entries_[std::move(name)] = Entry{nullptr, std::move(clip)};
}

bool SoundLibrary::has(std::string_view name) const { return entries_.find(name) != entries_.end(); }

ClipRef SoundLibrary::get(std::string_view name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  if (!e.clip) {
    // An entry with neither clip nor maker yields an empty clip, not a null one.
    std::vector<float> samples = e.maker ? e.maker() : std::vector<float>{};
    e.clip = std::make_shared<const SoundClip>(it->first, samples, e.halfRate);
  }
  return e.clip;
}

int SoundLibrary::make(const std::vector<std::string>& names) {
  std::vector<Entry*> due;
  std::vector<const std::string*> dueNames;
  for (const std::string& name : names) {
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second.clip || !it->second.maker) continue;
    // A name listed twice is made once. Map entries do not move, so these pointers hold while the
    // workers run.
    if (std::find(due.begin(), due.end(), &it->second) != due.end()) continue;
    due.push_back(&it->second);
    dueNames.push_back(&it->first);
  }
  // The makers are pure functions of their recipe, so they run side by side; each worker takes
  // the next clip not yet taken. Long loops come first, so no worker is left with one at the end,
  // but one at a time: each is megabytes of floats until it is made.
  constexpr std::size_t kLoopsAtOnce = 1;
  std::vector<std::size_t> loops, effects;
  for (std::size_t i = 0; i < due.size(); ++i) (due[i]->loop ? loops : effects).push_back(i);
  std::vector<ClipRef> made(due.size());
  std::atomic<std::size_t> nextLoop{0}, nextEffect{0};
  auto makeOne = [&](std::size_t i) {
    // No index is handed out twice, so each slot of `made` has one writer. The entries themselves
    // are not touched until the threads have joined.
    made[i] = std::make_shared<const SoundClip>(*dueNames[i], due[i]->maker(), due[i]->halfRate);
  };
  auto work = [&](bool takesLoops) {
    for (std::size_t k; takesLoops && (k = nextLoop.fetch_add(1)) < loops.size();) makeOne(loops[k]);
    for (std::size_t k; (k = nextEffect.fetch_add(1)) < effects.size();) makeOne(effects[k]);
  };
  // This thread counts as one worker: five clips on eight cores start four threads.
  // hardware_concurrency() may return 0, hence the max with 1.
  const std::size_t workers =
      std::min<std::size_t>(due.size(), std::max(1u, std::thread::hardware_concurrency())) - (due.empty() ? 0 : 1);
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work, w + 1 < kLoopsAtOnce);
  work(true);  // this thread takes its share too
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < due.size(); ++i) due[i]->clip = std::move(made[i]);
  return static_cast<int>(due.size());
}

int SoundLibrary::dropUnused() {
  int dropped = 0;
  for (auto& [name, e] : entries_) {
    // A count of 1 means that only the library holds the clip. An entry without a maker is kept,
    // as it could not be made again.
    if (!e.maker || !e.clip || e.clip.use_count() > 1) continue;
    e.clip.reset();
    ++dropped;
  }
  return dropped;
}

float SoundLibrary::length(std::string_view name) {
  // Asking for the length synthesises the clip if it is not made yet.
  ClipRef clip = get(name);
  return clip ? clip->length() : 0.0f;
}

bool SoundLibrary::isMade(std::string_view name) const {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second.clip != nullptr;
}

std::vector<std::string> SoundLibrary::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

}  // namespace sky
