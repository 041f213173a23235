/*
 * Tells the data loader which interface and tutorial types exist, and binds names to their
 * members. The strings are the names under which members are registered, so renaming a C++ member
 * does not require changing its string.
 */
#include "game/ui/UiGameTypes.h"

#include "engine/core/Registry.h"
#include "game/ui/Interface.h"
#include "game/ui/Tutorial.h"

namespace game {

void RegisterUiGameTypes() {
    Types::Add<InterfaceAnimator>("InterfaceAnimator")
        .Field("_showParametr", &InterfaceAnimator::_showParametr)
        .Field("_hideParametr", &InterfaceAnimator::_hideParametr)
        .Method("Show", &InterfaceAnimator::Show)
        .Method("Hide", &InterfaceAnimator::Hide);
    Types::Add<CustomButton>("CustomButton")
        .Field("_clickedSprite", &CustomButton::_clickedSprite)
        .Field("_pressingDepth", &CustomButton::_pressingDepth, Range::Between(-1000, 1000))
        .Field("_actions", &CustomButton::_actions)
        .Field("_text", &CustomButton::_text);
    Types::Add<DarkPanel>("DarkPanel").Method("SetForward", &DarkPanel::SetForward);
    Types::Add<StartPanel>("StartPanel");
    Types::Add<Interface>("Interface")
        .Field("_winElements", &Interface::_winElements)
        .Field("_loseElements", &Interface::_loseElements)
        .Field("_levelText", &Interface::_levelText)
        .Field("_resultText", &Interface::_resultText)
        .Field("_continueButton", &Interface::_continueButton)
        .Field("_defeatActions", &Interface::_defeatActions)
        .Field("_winActions", &Interface::_winActions)
        .Field("_startActions", &Interface::_startActions);
    // The animator has no entry here; Pointer finds it on its own object.
    Types::Add<Pointer>("Pointer").Method("SetRandomPosition", &Pointer::SetRandomPosition);
    // Tutorial is abstract and is registered for the fields its subclasses share. The panel list
    // is left out because ShootTutorial fills it from its children.
    Types::Add<Tutorial>("Tutorial")
        .Field("_pointer", &Tutorial::_pointer)
        .Field("_tapDelay", &Tutorial::_tapDelay, Range::Between(0, 3600));
    // Base brings in the pointer and the tap delay.
    Types::Add<ShootTutorial>("ShootTutorial").Base<Tutorial>().Field("_textTutorial", &ShootTutorial::_textTutorial);
}

}  // namespace game
