/*
 * Evaluates the collected Animators first and advances the ClipPlayers second, so a fade begun by
 * a state change already gets this frame's time.
 */
#include "platform/animation/AnimationSystem.h"

#include <memory>

#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"

namespace sky {

void AnimationSystem::frameEnd() {
  const Time& time = rt_.time();
  found_.clear();
  rt_.collect(TypeInfo::of<Animator>(), found_, true);
  for (Component* c : found_)
    if (c->isLive()) static_cast<Animator*>(c)->evaluate();

  found_.clear();
  rt_.collect(TypeInfo::of<ClipPlayer>(), found_, true);
  for (Component* c : found_) {
    // The list was gathered before any player advanced, so each entry's liveness is checked just
    // before its turn.
    if (!c->isLive()) continue;
    auto* p = static_cast<ClipPlayer*>(c);
    p->advance(p->unscaledTime ? time.realDelta : time.gameDelta);
  }
}

namespace {
const bool systemRegistered =
    Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<AnimationSystem>(rt)); });
}  // namespace

}  // namespace sky
