#pragma once
// One input of each kind the program reads from outside, loaded the way the program loads it.
// The libFuzzer targets (fuzz/fuzz_*.cpp, built with clang by tools/fuzz.sh) and the test that
// replays every input a fuzzer once broke on (fuzz/regressions/KIND/) share these.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// "scene", "prefab", "animator", "material", "physics", "prefs", "taps", "cmdline", and "json":
/// any text, which the data files' one-pass reading must read exactly as the JSON library does.
extern const char* const kKinds[9];

/// Registers the engine's and the game's types once, with the real assets for what inputs refer
/// to; `assetsDir` is the repository's assets folder.
void Init(const std::string& assetsDir);
/// Loads `data` as a file of `kind`. Bad input must end in an error message, never a crash, a
/// hang or unbounded memory. Returns that message, "" when the input was taken. A "json" text
/// read otherwise than the library reads it aborts, so that the fuzzer keeps it.
std::string LoadOne(const std::string& kind, const uint8_t* data, size_t size);

}  // namespace fuzz
