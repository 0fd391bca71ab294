/*
 * Each late step works out the bar and the bite mark afresh from the hunter's health, hurt point
 * and hurt time. Between steps only the handle to the hunter is kept, and the search by tag
 * repeats while that handle is empty. A null hunter is passed on to both methods, which is what
 * empties the bar and hides the mark.
 */
#include "player/HealthDisplay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"
#include "player/playercontroller.h"

namespace sky {

void HealthDisplay::onLateStep() {
  if (!player)
    if (SceneObject* hunter = rt().findWithTag("Player")) player = hunter->get<playercontroller>();
  // A fallen hunter's bar reads empty and no mark is left over him.
  const playercontroller* p = player.get();
  showHealth(p);
  showMark(p);
}

void HealthDisplay::showHealth(const playercontroller* p) {
  SceneObject* f = fill.get();
  ui::UIRect* rect = f ? f->get<ui::UIRect>() : nullptr;
  if (!rect) return;
  const float whole = p && p->maxhitpoints > 0 ? std::clamp(p->hitpoints / p->maxhitpoints, 0.0f, 1.0f) : 0.0f;
  // With the left anchor at 0.1 and half health, the right anchor lands at 0.1 + 0.9 * 0.5 = 0.55;
  // at zero health the two anchors meet.
  rect->anchorMax.x = rect->anchorMin.x + (1.0f - rect->anchorMin.x) * whole;
  if (ui::Image* image = f->get<ui::Image>()) {
    // Fully red up to 0.2 of health and fully green from 0.8; half health gives 0.5, an even mix.
    const float t = std::clamp((whole - 0.2f) / 0.6f, 0.0f, 1.0f);
    const Vec3 red(0.86f, 0.2f, 0.16f), green(0.42f, 0.78f, 0.3f);
    const Vec3 c = red + (green - red) * t;
    image->setColor(Vec4(c, image->color[3]));
  }
}

void HealthDisplay::showMark(const playercontroller* p) {
  SceneObject* m = mark.get();
  if (!m) return;
  const float age = p ? static_cast<float>(rt().time().gameTime) - p->hurtTime : -1.0f;
  const bool shown = p && p->hurtTime >= 0 && age >= 0 && age < markSeconds;
  if (m->ownActive() != shown) m->setActive(shown);
  if (!shown) return;
  // The bearing of the biter from the way the hunter faces: 0 ahead, positive to his right.
  const Transform& t = p->transform();
  const Vec3 d = p->hurtFrom - t.position();
  const float x = glm::dot(d, t.right()), z = glm::dot(d, t.forward());
  // A biter straight above or below has no bearing, so it counts as ahead.
  const float bearing = x * x + z * z > 1e-8f ? std::atan2(x, z) : 0.0f;
  // A bite from the right has a bearing of 90 degrees and puts the mark at (markRadius, 0).
  if (ui::UIRect* rect = m->get<ui::UIRect>()) rect->position = Vec2(std::sin(bearing), std::cos(bearing)) * markRadius;
  if (ui::Image* image = m->get<ui::Image>()) {
    const float deg = glm::degrees(bearing);
    image->sprite = std::abs(deg) <= 45    ? "arrowUp"
                    : std::abs(deg) >= 135 ? "arrowDown"
                    : deg > 0              ? "arrowRight"
                                           : "arrowLeft";
    // Solid for the first half of its time, then fading out.
    image->setAlpha(std::min(1.0f, 2.0f * (1.0f - age / markSeconds)));
  }
}

static const bool registered = registerComponent<HealthDisplay>("HealthDisplay", [](auto& t) {
  t.field("fill", &HealthDisplay::fill)
      .field("mark", &HealthDisplay::mark)
      .field("markRadius", &HealthDisplay::markRadius)
      .field("markSeconds", &HealthDisplay::markSeconds)
      .field("player", &HealthDisplay::player);
});

}  // namespace sky
