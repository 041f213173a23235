#pragma once
// Tutorials stop game time, show a hand pointer and wait for the one tap they teach; then they
// give game time back and remove themselves for good. All their waits are in real time.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace game {
using namespace engine;

class Waypoint;

/// The animated hand pointer. Interface objects sit at their screen position (pixels, z = 0).
class Pointer : public Component {
public:
    /// A random place in the middle of the screen: x in [w - w/1.3, w/1.3], y likewise.
    void SetRandomPosition();
    /// Puts the pointer at `position` and restarts its animation from its first frame.
    void SetPosition(Vector3 position);
    void Start() override;

    Ref<Animator> _animator;
};

/// What the three tutorials share.
class Tutorial : public Component {
public:
    /// Activates (or deactivates) the object of every panel controller, in list order.
    void SetPanelsState(bool value);

    Ref<Pointer> _pointer;
    float _tapDelay = 3.0f;  // real seconds the pointer stays in one place
    std::vector<Ref<Animator>> _animators;
    bool _activated = false;
    bool _tutorial = true;  // not shown yet

protected:
    virtual void StartTutorial() = 0;
    virtual void EndTutorial() = 0;
};

/// At the first shooting point of the route: tap to fire the grapple.
class ShootTutorial : public Tutorial {
public:
    void OnStartWay(Waypoint* waypoint);
    void OnClick(Vector3 mousePos);
    void Start() override;
    void OnDestroy() override;

    Ref<Text> _textTutorial;

protected:
    void StartTutorial() override;
    void EndTutorial() override;

private:
    Routine CorStart();
    Routine CorNextTap();
    void Unsubscribe();
    bool _subscribed = false;
};

}  // namespace game
