#pragma once
// The game-wide library of enemy face materials: three variants (alive, hit, dead) in two styles,
// numbered from 0 without gaps. Filled once at game start.
#include <string>
#include <vector>

#include "engine/render/Material.h"

namespace game {
using namespace engine;

class FaceLibrary {
public:
    /// Loads the six sets in order: stylized alive, die, hit, then stickman alive, die, hit;
    /// at most 10 faces each.
    static void Initialize();
    /// Replaces `collection` with the materials `facePath` + `faceName` + 0, 1, ... up to the
    /// first missing one, at most `maxCount`.
    static void SetFaces(const std::string& facePath, const std::string& faceName, std::vector<Ref<Material>>& collection,
                         int maxCount);

    static const std::vector<Ref<Material>>& AliveFaces() { return _aliveFaces; }
    static const std::vector<Ref<Material>>& DieFaces() { return _dieFaces; }
    static const std::vector<Ref<Material>>& HitFaces() { return _hitFaces; }
    static const std::vector<Ref<Material>>& AliveFacesStickman() { return _aliveFacesStickman; }
    static const std::vector<Ref<Material>>& DieFacesStickman() { return _dieFacesStickman; }
    static const std::vector<Ref<Material>>& HitFacesStickman() { return _hitFacesStickman; }

    static inline const std::string _aliveFacesStylizedPath = "Materials/Faces/Stylized/Alive/";
    static inline const std::string _dieFacesStylizedPath = "Materials/Faces/Stylized/Die/";
    static inline const std::string _hitFacesStylizedPath = "Materials/Faces/Stylized/Hit/";
    static inline const std::string _aliveFacesStickmanPath = "Materials/Faces/Stickman/Alive/";
    static inline const std::string _dieFacesStickmanPath = "Materials/Faces/Stickman/Die/";
    static inline const std::string _hitFacesStickmanPath = "Materials/Faces/Stickman/Hit/";

private:
    static inline std::vector<Ref<Material>> _aliveFaces;
    static inline std::vector<Ref<Material>> _dieFaces;
    static inline std::vector<Ref<Material>> _hitFaces;
    static inline std::vector<Ref<Material>> _aliveFacesStickman;
    static inline std::vector<Ref<Material>> _dieFacesStickman;
    static inline std::vector<Ref<Material>> _hitFacesStickman;
};

}  // namespace game
