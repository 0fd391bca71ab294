/*
 * Converts camera components into the CameraView the renderer takes and decides which cameras draw
 * and in what order. The main camera is picked from that same sorted list, so its fallback is
 * simply the first world camera found.
 */
#include "platform/render/ViewCamera.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {

CameraView ViewCamera::view() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
  v.nearPlane = std::max(nearPlane, 0.001f);
  // Keeps the far plane beyond the near one, so the depth range never collapses: near 5 with far 2
  // gives a far plane of 5.05.
  v.farPlane = std::max(farPlane, v.nearPlane * 1.01f);
  v.layer = overlay ? CameraLayer::Overlay : CameraLayer::World;
  return v;
}

std::vector<ViewCamera*> ViewCamera::inDrawOrder() {
  std::vector<ViewCamera*> cameras;
  for (ViewCamera* c : rt().findAll<ViewCamera>())
    if (c->isLive()) cameras.push_back(c);
  // The stable sort leaves cameras that tie on depth and overlay in the order findAll gave them.
  std::stable_sort(cameras.begin(), cameras.end(), [](const ViewCamera* a, const ViewCamera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->overlay < b->overlay;  // at equal depth the world goes first, the gun over it
  });
  return cameras;
}

ViewCamera* ViewCamera::main() {
  ViewCamera* best = nullptr;
  for (ViewCamera* c : inDrawOrder()) {
    if (c->overlay) continue;
    // A tagged camera wins even over an untagged one of lower depth already held in best.
    if (c->object().hasTag("MainCamera")) return c;
    if (!best) best = c;
  }
  return best;
}

static const bool registered = registerComponent<ViewCamera>("ViewCamera", [](auto& t) {
  t.field("fieldOfView", &ViewCamera::fieldOfView)
      .field("nearPlane", &ViewCamera::nearPlane)
      .field("farPlane", &ViewCamera::farPlane)
      .field("depth", &ViewCamera::depth)
      .field("overlay", &ViewCamera::overlay);
});

}  // namespace sky
