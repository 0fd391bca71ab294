#pragma once
// Birds in the air: FlyingBirdAI chases the object tagged "Pos", which RandomPositionScript
// drifts round its box; BirdDeadScript is the carcass of a shot bird, falling until it lands.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

class ClipPlayer;

class FlyingBirdAI : public Component {
 public:
  int isDead = 0;
  ObjectRef targetObject;
  float rotationSpeed = 1;
  float accelerate = 1.8f;

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;
  void onCollisionEnter(const Collision& c) override;

 private:
  Ref<ClipPlayer> clips_;
};

class RandomPositionScript : public Component {
 public:
  float angleForRot = 0;
  float xPos1 = 0, xPos2 = 0, yPos1 = 0, yPos2 = 0, zPos1 = 0, zPos2 = 0;

  void onFirstFrame() override;
  void onStep() override;
  void onCollisionEnter(const Collision& c) override;
  // Puts the object at a random point of its box.
  void placeInBox();
};

class BirdDeadScript : public Component {
 public:
  float waitTime = 5;

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;
  void onCollisionEnter(const Collision& c) override;

 private:
  void keepFalling();
  Ref<ClipPlayer> clips_;
};

}  // namespace sky
