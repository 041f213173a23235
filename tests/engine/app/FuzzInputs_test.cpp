// Every input that once broke the program (from the list, and any a fuzz target finds)
// is loaded the way the program loads it: refused with a message, or, named "ok-...", taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Prefs.h"
#include "fuzz/FuzzHarness.h"

namespace fs = std::filesystem;

namespace {

TEST(FuzzInputs, EveryInputThatOnceBrokeTheProgramIsRefusedWithAMessage) {
    fuzz::Init(TETHERLINE_ASSETS);
    int replayed = 0;
    for (const char* kind : fuzz::kKinds) {
        fs::path dir = fs::path(TETHERLINE_SOURCE_DIR) / "fuzz" / "regressions" / kind;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> inputs(fs::directory_iterator(dir), fs::directory_iterator{});
        std::sort(inputs.begin(), inputs.end());
        for (const fs::path& input : inputs) {
            SCOPED_TRACE(input.string());
            std::ifstream in(input, std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string error = fuzz::LoadOne(kind, data.data(), data.size());
            if (input.filename().string().starts_with("ok-")) EXPECT_EQ(error, "");
            else EXPECT_NE(error, "");
            ++replayed;
        }
    }
    engine::PlayerPrefs::Close();
    EXPECT_GE(replayed, 19) << "the inputs of the issue are all there";
}

}  // namespace
