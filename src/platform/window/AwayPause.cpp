#include "platform/window/AwayPause.h"

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace sky {

namespace {
// The hunt's heads-up display, reached by name: its pause turns look control off, its resume
// restarts time and gives look control back a moment later.
constexpr const char* kHud = "HUDMenuController";
// A dimmed screen with "Paused" across it, above every other canvas; it lives through a load
// that finishes while the player is away.
ObjectRef makeCard(Runtime& rt) {
  SceneObject* card = rt.create("Paused card");
  card->surviveLoads();
  ui::Canvas* canvas = card->add<ui::Canvas>();
  canvas->sortOrder = 1000;
  card->add<ui::Image>()->color = Vec4(0.02f, 0.04f, 0.06f, 0.6f);
  SceneObject* label = rt.create("Paused", card);
  ui::Text* text = label->add<ui::Text>();
  text->text = "Paused";
  text->fontSize = 64;
  text->bold = true;
  text->alignment = ui::TextAlignment::Centre;
  return card->ref();
}

}  // namespace

bool pressPauseButton(Runtime& rt) {
  SceneObject* o = rt.find("PauseButton");
  ui::Button* b = o ? o->get<ui::Button>() : nullptr;
  return b && b->canInteract() && b->press();
}

int callOnEach(Runtime& rt, const char* typeName, const char* op) {
  const TypeInfo* type = TypeInfo::find(typeName);
  if (!type) return 0;
  std::vector<Component*> found;
  rt.collect(*type, found, true);
  int called = 0;
  for (Component* c : found) {
    if (!c->isLive()) continue;
    if (const OpInfo* info = c->type().op(op, ArgKind::None)) {
      info->call(*c, Value{});
      ++called;
    }
  }
  return called;
}

void AwayPause::update(Runtime& rt, bool away) {
  if (away)
    hold(rt);
  else
    release(rt);
}

void AwayPause::hold(Runtime& rt) {
  if (!holding_) {
    holding_ = true;
    savedScale_ = 0.0f;
    audioMixer().setSuspended(true);
    card_ = makeCard(rt);
  }
  // Whatever starts time meanwhile (a screen shown by a finished load) is stopped again, and
  // its time scale is what the player gets back.
  const float scale = rt.time().timeScale;
  if (scale <= 0.0f) return;
  savedScale_ = scale;
  callOnEach(rt, kHud, "Pause");
  rt.setTimeScale(0.0f);
}

void AwayPause::release(Runtime& rt) {
  if (!holding_) return;
  holding_ = false;
  audioMixer().setSuspended(false);
  if (SceneObject* c = card_.get()) rt.destroy(c);
  card_.reset();
  if (savedScale_ <= 0.0f || rt.time().timeScale > 0.0f) return;
  callOnEach(rt, kHud, "Resume");
  rt.setTimeScale(savedScale_);
}

}  // namespace sky
