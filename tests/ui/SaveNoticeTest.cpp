// A save that fails is told to the player once a run, on screen, and the notice goes again.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "TestSupport.h"
#include "platform/device/DataDir.h"
#include "platform/store/FastStore.h"
#include "platform/ui/SaveNotice.h"
#include "platform/ui/Widgets.h"

namespace sky {
namespace {

class SaveNoticeTest : public skytest::RuntimeTest {
 protected:
  // The text of the notice on screen, empty when there is none.
  std::string shownText() {
    SceneObject* card = runtime().find("Save notice");
    if (!card) return {};
    const Transform* text = card->transform().find("Band/Text");
    return text && text->object().get<ui::Text>() ? text->object().get<ui::Text>()->text : "?";
  }
};

TEST_F(SaveNoticeTest, AFailedSaveIsShownOnceForAFewSecondsAndLetsThePointerThrough) {
  startRuntime();
  // A data folder that is a file: nothing can be written into it.
  data_->write("blocker", "x");
  FastStore store(data_->str() + "/blocker/a.bin");
  store.setInt("Coins", 5);
  frames(2);
  EXPECT_EQ(shownText(), "");
  EXPECT_FALSE(store.flush());
  frames(1);
  EXPECT_EQ(shownText().rfind("Progress could not be saved: ", 0), 0u) << shownText();
  EXPECT_EQ(log_.count(shownText() + " (" + data_->str() + "/blocker/a.bin)"), 1);
  const auto* band = runtime().find("Save notice")->transform().find("Band")->object().get<ui::Image>();
  ASSERT_NE(band, nullptr);
  EXPECT_FALSE(band->takesPointer);
  runFor(ui::SaveNotice::kShownSeconds + 0.1);
  EXPECT_EQ(shownText(), "");
  // Once a run: later failures are in the log only.
  EXPECT_FALSE(store.flush());
  frames(2);
  EXPECT_EQ(shownText(), "");
}

TEST_F(SaveNoticeTest, AFullDeviceIsCalledSo) {
  startRuntime();
  SaveOutcome::noteFailed(data_->str() + "/a.bin", ENOSPC);
  frames(1);
  EXPECT_EQ(shownText(), "Progress could not be saved: the device is full");
  // A later good save of that file ends the failure: the run no longer reports one.
  SaveOutcome::noteSaved(data_->str() + "/a.bin");
  EXPECT_EQ(SaveOutcome::standingFailure(), "");
}

}  // namespace
}  // namespace sky
