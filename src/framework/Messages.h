#pragma once
// Names of the messages that the player, the guns and the quarry send each other. Senders and
// receivers both use these, so a renamed handler cannot silently stop hearing its message.
// Only "pickAmmo" needs a receiver: the scene loader checks that every gun of a weapon inventory
// has one (see requireReceiver). The others may find nobody and are then dropped.
namespace sky::msg {

// A hit takes hit points: raycastfire to what it struck, a beast's bite to the player (float).
inline constexpr const char* Damage = "Damage";
// Where a shot struck flesh, for the beast's death push (vector).
inline constexpr const char* hitvector = "hitvector";
// The camera kicks up after a shot (float, the gun's recoil).
inline constexpr const char* dorecoil = "dorecoil";
// The view jolts and settles back after the player is hurt (float, damage / 3).
inline constexpr const char* flinch = "flinch";
// Where the harm that follows comes from: a beast's bite to the player (vector, world position).
inline constexpr const char* hurtfrom = "hurtfrom";
// The weapon inventory lowers the gun in hand (none).
inline constexpr const char* doRetract = "doRetract";
// The weapon inventory raises a gun again (none).
inline constexpr const char* doNormal = "doNormal";
// The gun in hand learns its new reserve total (int); it must have a handler.
inline constexpr const char* pickAmmo = "pickAmmo";

}  // namespace sky::msg
