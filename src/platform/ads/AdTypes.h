#pragma once
// Plain types shared by every ad format: sizes, screen positions, kinds and rewards.
#include <string>

namespace sky {

// Size of a banner or native-express view in density-independent pixels.
class AdSize {
 public:
  // The standard 320x50 banner.
  static constexpr AdSize banner() { return AdSize(320, 50); }
  // The 300x250 medium rectangle.
  static constexpr AdSize mediumRectangle() { return AdSize(300, 250); }
  // The 468x60 full banner.
  static constexpr AdSize fullBanner() { return AdSize(468, 60); }
  // The 728x90 leaderboard.
  static constexpr AdSize leaderboard() { return AdSize(728, 90); }
  // The full width of the screen, with a height the network picks for the screen.
  static constexpr AdSize smartBanner() { return AdSize(-1, -1, true); }

  // A custom size.
  constexpr AdSize(int width, int height) : width_(width), height_(height) {}

  // Width and height as asked (-1 for a smart banner, whose size depends on the screen).
  constexpr int width() const { return width_; }
  constexpr int height() const { return height_; }
  constexpr bool isSmart() const { return smart_; }
  // Whether the network can serve this size (a smart size, or both sides positive).
  constexpr bool isValid() const { return smart_ || (width_ > 0 && height_ > 0); }

  friend constexpr bool operator==(const AdSize&, const AdSize&) = default;

 private:
  constexpr AdSize(int width, int height, bool smart) : width_(width), height_(height), smart_(smart) {}
  int width_;
  int height_;
  bool smart_ = false;
};

// Where on the screen a banner or native-express view sits.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The four ad formats.
enum class AdKind { Banner, Interstitial, NativeExpress, RewardedVideo };

// What a rewarded video pays, as the network reports it.
struct Reward {
  double amount = 0.0;
  std::string type;
};

}  // namespace sky
