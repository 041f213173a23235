#include "game/route/ShootBacklight.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"

namespace game {

namespace {
// The node of the camera the player sees through; null when the scene has none.
Transform* MainCameraNode() {
    GameObject* camera = FindGameObjectWithTag("MainCamera");
    return camera ? camera->transform() : nullptr;
}
}  // namespace

void ShootBacklight::Activate() {
    if (_blinkImage) _blinkImage->SetActive(true);
    _lookAtCamera = StartCoroutine(CorLookAtCamera());
    _grow = StartCoroutine(CorGrow());
}

void ShootBacklight::Deactivate() {
    if (_blinkImage) _blinkImage->SetActive(false);
    StopCoroutine(_lookAtCamera);
    StopCoroutine(_grow);
    _isActive = false;
}

Routine ShootBacklight::CorLookAtCamera() {
    _isActive = true;
    while (_isActive) {
        if (Transform* camera = MainCameraNode()) transform()->LookAt(camera->position());
        co_await EndOfFrame{};
    }
}

Routine ShootBacklight::CorGrow() {
    co_await WaitForSeconds{0.1};
    float start = Time::time();
    float s = transform()->localScale().x / 100.0f;
    float T = FlySettings::TimeToShoot() / 100.0f;
    // From -s at the start linearly towards 0 over the time to shoot; negative on every axis, so
    // the camera-facing image shows point-mirrored.
    while (_isActive) {
        if (Time::timeScale() != 0.0f) {
            float v = Clamp(s * ((Time::time() - start) / T - 100.0f), -1000.0f, 0.0f);
            v = Clamp(v, -1.0f, -_minScale);
            transform()->localScale(Vector3(v, v, v));
        } else {
            start += Time::deltaTime();
        }
        co_await EndOfFrame{};
    }
}

}  // namespace game
