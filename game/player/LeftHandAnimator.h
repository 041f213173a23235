#pragma once
// The arm that holds the player's Hand: an arm animator that, when the hook comes home, also hands
// the caught object to the hand, or tells the hand that nothing is coming.
#include "game/player/CameraController.h"

namespace game {

class Hand;

class LeftHandAnimator : public HandAnimator {
public:
    /// The arm's subscriptions, then the hand on this object.
    void Init() override;
    /// The "Connected" trigger as any arm, then the living catch to the hand, or the hand told to
    /// stop waiting (also when the catch died on the way).
    void OnHookIsBack(IInHandObject* inHandObject) override;

    Ref<Hand> _hand;  // found on this object
};

}  // namespace game
