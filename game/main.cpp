/*
 * Fills a ProgramConfig with the game's own callbacks, counters and asset path, then hands control
 * to the engine's RunProgram, whose result becomes the process's exit code.
 */
#include "engine/app/Program.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/bot/Autoplay.h"
#include "game/bot/TraceState.h"
#include "game/frame/LevelChecks.h"
#include "game/frame/LevelManager.h"
#include "game/ui/WinPanel.h"

int main(int argc, char** argv) {
    engine::ProgramConfig config;
    config.registerGameTypes = &game::RegisterGameTypes;
    config.setLaunchLevel = [](int level) { game::LevelManager::LaunchLevelOverride = level; };
    config.startAutoplay = [](bool untilFinished) { game::Autoplay::Launch(untilFinished); };
    // The bot is looked up when the callback runs, not here, and without an Autoplay in the scene
    // the seed is dropped.
    config.carelessAutoplay = [](uint32_t seed) {
        if (auto* bot = engine::FindObjectOfType<game::Autoplay>()) bot->MakeCareless(seed);
    };
    config.sourceAssets = TETHERLINE_SOURCE_ASSETS;
    config.reportCounts = {{"kills", &game::LevelKills}};
    config.checkAssets = &game::CheckLevelFrame;
    config.traceState = &game::TraceState;
    return engine::RunProgram(argc, argv, config);
}
