/*
 * Decodes WAV bytes into float samples and wraps them as an asset. LoadFile reads the whole file
 * into memory and passes it to ReadWav, which walks the chunks until the first data chunk and
 * needs the format chunk before it. Chunks with other ids are skipped.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Builds the little-endian value byte by byte, whatever the machine's own order. The uint8_t casts
// stop a negative char from spreading its sign bits; the caller checks that four bytes are there.
uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

}  // namespace

// out is written only once a data chunk has passed its checks, so a false return leaves it
// untouched.
bool AudioClip::ReadWav(const std::string& b, ClipSamples& out, std::string& error) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    int channels = 0, rate = 0;
    size_t at = 12;
    // Chunks are walked by their stated sizes, each checked against what the file holds.
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint64_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction can't wrap.
        if (size > b.size() - body) {
            error = "chunk \"" + id + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            const uint16_t format = U16(b, body);
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            const uint16_t bits = U16(b, body + 14);
            if (format != 1 || bits != 16) {
                error = "only 16-bit PCM is read (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
                return false;
            }
            if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000) {
                error = "unsupported layout: " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            // Drops a partial frame at the end: 10 bytes of stereo hold 5 samples, of which 4 are
            // kept. The format check has made sure channels isn't zero.
            const size_t count = size / 2 / channels * channels;
            out.sampleRate = rate;
            out.channels = channels;
            out.samples.resize(count);
            // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
            for (size_t i = 0; i < count; ++i)
                out.samples[i] = static_cast<int16_t>(U16(b, body + 2 * i)) / 32768.0f;
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

// Returns a newly allocated clip, or null with error set when the file can't be opened or decoded.
Object* AudioClip::LoadFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return nullptr;
    }
    std::ostringstream s;
    s << in.rdbuf();
    auto data = std::make_shared<ClipSamples>();
    if (!ReadWav(s.str(), *data, error)) return nullptr;
    return new AudioClip(std::move(data));
}

}  // namespace engine
