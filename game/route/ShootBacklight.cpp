#include "game/route/ShootBacklight.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"

namespace game {

namespace {
constexpr const char* kMainCameraTag = "MainCamera";
}  // namespace

Transform* ShootBacklight::MainCameraNode() {
    // Searching the scenes every frame cost more than the rest of the highlight: the camera found
    // is kept while it lives, stays active and keeps its tag, and looked for again otherwise.
    GameObject* kept = _mainCamera ? _mainCamera->gameObject() : nullptr;
    if (!kept || !kept->activeInHierarchy() || !kept->CompareTag(kMainCameraTag)) {
        GameObject* camera = FindGameObjectWithTag(kMainCameraTag);
        _mainCamera = camera ? camera->transform() : nullptr;
    }
    return _mainCamera.get();
}

void ShootBacklight::Activate() {
    _mainCamera = nullptr;  // the camera of this aim, not of the last one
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
