#pragma once
// The pulsing highlight that marks a shoot or attract point while the player is to aim at it: it
// faces the camera and shrinks over the time to shoot.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class ShootBacklight : public Component {
public:
    /// Shows the image, then starts facing the camera and the countdown.
    void Activate();
    /// Hides the image and stops both routines; the scale stays where it is.
    void Deactivate();

    Ref<GameObject> _blinkImage;    // set in the scene
    float _minScale = 0.00512886f;  // the smallest size it shrinks to
    bool _isActive = false;

private:
    Routine CorLookAtCamera();
    Routine CorGrow();
    /// The node of the camera the player sees through; null when the scenes have none.
    Transform* MainCameraNode();

    Coroutine _lookAtCamera;
    Coroutine _grow;
    Ref<Transform> _mainCamera;  // found at the first look of an aim
};

}  // namespace game
