/*
 * When the hook comes home, runs the common arm reaction first and then settles the Hand: a catch
 * that still exists is connected, anything else ends the wait.
 */
#include "game/player/LeftHandAnimator.h"

#include "game/grapple/Hand.h"
#include "game/grapple/IHit.h"

namespace game {

void LeftHandAnimator::Init() {
    HandAnimator::Init();
    _hand = GetComponent<Hand>();
}

void LeftHandAnimator::OnHookIsBack(IInHandObject* inHandObject) {
    HandAnimator::OnHookIsBack(inHandObject);
    if (!_hand) return;
    if (inHandObject && inHandObject->GetObject())
        _hand->Connect(inHandObject);
    else
        _hand->StopConnect();
}

}  // namespace game
