#pragma once
// The music service's own reader of plain PCM WAV files, used when the decoder library cannot
// load a packaged track. Every field is bounds-checked: a damaged or hand-made file gives no
// stream and a French reason, never a read past the end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_stream_sample.h"

namespace pelko {

/// What the reader made of a file.
struct PcmWavResult {
    /// The samples, not looping; null when the file was refused.
    std::shared_ptr<engine::AudioStreamSample> stream;
    /// The stream's facts, or the reason for refusing it.
    std::string details;
};

/// The WAVE format code of plain PCM.
inline constexpr int WAV_FORMAT_PCM = 1;

/// Reads a whole WAV file's bytes.
PcmWavResult read_pcm_wav(const std::vector<uint8_t>& bytes);
/// Reads the file at `path` through the file-system seam.
PcmWavResult read_pcm_wav_file(const std::string& path);

}  // namespace pelko
