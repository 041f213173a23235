#include "engine/app/Program.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    engine::ProgramConfig config;
    config.registerGameTypes = &game::RegisterGameTypes;
    config.sourceAssets = TETHERLINE_SOURCE_ASSETS;
    return engine::RunProgram(argc, argv, config);
}
