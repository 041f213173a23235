/*
 * Fills six lists of face materials from numbered assets, so that one index picks the same face in
 * a style's alive, die and hit lists. Initialize can be run again, because each list is cleared
 * before it is loaded.
 */
#include "game/enemies/FaceLibrary.h"

#include "engine/core/Assets.h"

namespace game {

void FaceLibrary::Initialize() {
    const int maxCount = 10;
    SetFaces(_aliveFacesStylizedPath, "AliveFace", _aliveFaces, maxCount);
    SetFaces(_dieFacesStylizedPath, "DieFace", _dieFaces, maxCount);
    SetFaces(_hitFacesStylizedPath, "HitFace", _hitFaces, maxCount);
    SetFaces(_aliveFacesStickmanPath, "AliveFace", _aliveFacesStickman, maxCount);
    SetFaces(_dieFacesStickmanPath, "DieFace", _dieFacesStickman, maxCount);
    SetFaces(_hitFacesStickmanPath, "HitFace", _hitFacesStickman, maxCount);
}

void FaceLibrary::SetFaces(const std::string& facePath, const std::string& faceName,
                           std::vector<Ref<Material>>& collection, int maxCount) {
    collection.clear();
    for (int i = 0; i < maxCount; ++i) {
        // A gap ends the set: faces are matched across variants by their number.
        Material* face = Assets::Load<Material>(facePath + faceName + std::to_string(i));
        // With numbers 0 to 3 and 5 present, the list ends with four faces.
        if (!face) break;
        collection.push_back(face);
    }
}

}  // namespace game
