#pragma once
// A reader of plain PCM WAV files, for when the decoder library cannot load one (the music
// service falls back to it for packaged tracks). Every field is bounds-checked: a damaged or
// hand-made file gives no stream and a French reason, never a read past the end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_stream_sample.h"

namespace engine {

/// What the reader made of a file.
struct PcmWavResult {
    /// The samples, not looping; null when the file was refused.
    std::shared_ptr<AudioStreamSample> stream;
    /// The stream's facts, or the reason for refusing it.
    std::string details;
};

/// The WAVE format code of plain PCM.
inline constexpr int WAV_FORMAT_PCM = 1;

/// Reads a whole WAV file's bytes.
PcmWavResult read_pcm_wav(const std::vector<uint8_t>& bytes);
/// Reads the file at `path` through the file-system seam.
PcmWavResult read_pcm_wav_file(const std::string& path);

}  // namespace engine
