/*
 * Registers a subsystem that checks at the end of each frame for a standing save failure and, on
 * the first one, logs it and builds a card from plain scene objects. The card is held by reference
 * with a real-time deadline, and a later frame end destroys it.
 */
#include "platform/ui/SaveNotice.h"

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"

namespace sky::ui {
namespace {

const bool registered = Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<SaveNotice>(rt)); });

// A dark band across the top with the text on it; it survives scene loads while it is shown.
ObjectRef makeCard(Runtime& rt, const std::string& text) {
  SceneObject* card = rt.create("Save notice");
  card->surviveLoads();
  card->add<Canvas>()->sortOrder = 1001;
  SceneObject* band = rt.create("Band", card);
  UIRect* rect = band->add<UIRect>();
  // Both anchors lie on the parent's top edge, so the height is 90 alone: in a 1280 by 720 parent
  // the band spans y 630 to 720.
  rect->setLayout({Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f), Vec2(0.0f, 90.0f)});
  Image* image = band->add<Image>();
  image->color = Vec4(0.35f, 0.05f, 0.05f, 0.85f);
  image->takesPointer = false;
  SceneObject* label = rt.create("Text", band);
  label->add<UIRect>()->setLayout(RectLayout::stretch());
  Text* words = label->add<Text>();
  words->text = text;
  words->fontSize = 36;
  words->bold = true;
  words->fit = true;
  words->alignment = TextAlignment::Centre;
  return card->ref();
}

}  // namespace

std::string SaveNotice::textFor(const std::string& reason) { return "Progress could not be saved: " + reason; }

void SaveNotice::frameEnd() {
  // Expiry comes before the told_ check, because that early return would otherwise leave the card
  // up for good.
  if (SceneObject* card = card_.get(); card && rt_.time().realTime >= until_) {
    rt_.destroy(card);
    card_.reset();
  }
  if (told_) return;
  const std::string reason = SaveOutcome::standingFailure();
  if (reason.empty()) return;
  told_ = true;
  const std::string text = textFor(reason);
  Log::warning(text + " (" + SaveOutcome::standingPath() + ")");
  card_ = makeCard(rt_, text);
  until_ = rt_.time().realTime + kShownSeconds;
}

}  // namespace sky::ui
