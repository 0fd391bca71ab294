#include "platform/audio/SoundLibrary.h"

namespace sky {

SoundLibrary::SoundLibrary() { addBuiltinSounds(*this); }

SoundLibrary& SoundLibrary::instance() {
  static SoundLibrary library;
  return library;
}

void SoundLibrary::add(std::string name, Maker maker) { entries_[std::move(name)] = Entry{std::move(maker), nullptr}; }

void SoundLibrary::addLoop(std::string name, Maker maker) {
  entries_[std::move(name)] = Entry{std::move(maker), nullptr, true};
}

bool SoundLibrary::isLoop(std::string_view name) const {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second.loop;
}

void SoundLibrary::add(ClipRef clip) {
  if (!clip) return;
  std::string name = clip->name();
  entries_[std::move(name)] = Entry{nullptr, std::move(clip)};
}

bool SoundLibrary::has(std::string_view name) const { return entries_.find(name) != entries_.end(); }

ClipRef SoundLibrary::get(std::string_view name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  if (!e.clip) {
    std::vector<float> samples = e.maker ? e.maker() : std::vector<float>{};
    e.clip = std::make_shared<const SoundClip>(it->first, std::move(samples));
  }
  return e.clip;
}

int SoundLibrary::dropUnused() {
  int dropped = 0;
  for (auto& [name, e] : entries_) {
    if (!e.maker || !e.clip || e.clip.use_count() > 1) continue;
    e.clip.reset();
    ++dropped;
  }
  return dropped;
}

float SoundLibrary::length(std::string_view name) {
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
