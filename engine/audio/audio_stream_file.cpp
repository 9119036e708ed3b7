#include "engine/audio/audio_stream_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace {

// Reading position over bytes kept in memory, for libsndfile's virtual I/O.
struct MemoryFile {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size());
}
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = sf_count_t(m->bytes->size());
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
    m->pos = std::clamp<sf_count_t>(base + offset, 0, size);
    return m->pos;
}
sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = sf_count_t(m->bytes->size());
    const sf_count_t n = std::clamp<sf_count_t>(size - m->pos, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(ptr, m->bytes->data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t mem_write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t mem_tell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

SF_VIRTUAL_IO memory_io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = mem_length;
    io.seek = mem_seek;
    io.read = mem_read;
    io.write = mem_write;
    io.tell = mem_tell;
    return io;
}

std::string format_name_of(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
            return "wav";
        case SF_FORMAT_OGG:
            return "ogg";
        case SF_FORMAT_MPEG:
            return "mp3";
        case SF_FORMAT_FLAC:
            return "flac";
        default:
            return "other";
    }
}

SNDFILE* open_sound(bool from_bytes, const std::string& path,
                    const std::shared_ptr<const std::vector<uint8_t>>& bytes, MemoryFile& memory,
                    SF_INFO& info) {
    info = SF_INFO{};
    if (!from_bytes) return sf_open(path.c_str(), SFM_READ, &info);
    memory.bytes = bytes;
    memory.pos = 0;
    SF_VIRTUAL_IO io = memory_io();
    return sf_open_virtual(&io, SFM_READ, &info, &memory);
}

}  // namespace

// One open decoder. Opened on the main thread; read() runs on the mixer thread.
class AudioFileDecoder : public AudioStreamPlayback {
  public:
    static std::shared_ptr<AudioFileDecoder> open(const AudioStreamFile& s) {
        auto d = std::shared_ptr<AudioFileDecoder>(new AudioFileDecoder());
        SF_INFO info{};
        d->file_ = open_sound(s.from_bytes_, s.source_, s.bytes_, d->memory_, info);
        if (!d->file_) return nullptr;
        if (info.channels < 1 || info.samplerate < 1) return nullptr;
        d->channels_ = info.channels;
        d->rate_ = info.samplerate;
        d->frames_ = info.frames == SF_COUNT_MAX ? 0 : info.frames;
        d->loop_ = s.loop_;
        d->scratch_.resize(size_t(kChunk) * size_t(d->channels_));
        return d;
    }

    ~AudioFileDecoder() override {
        if (file_) sf_close(file_);
    }

    void seek(double seconds) override {
        if (!file_) return;
        sf_count_t f = seconds > 0.0 && std::isfinite(seconds) ? sf_count_t(seconds * rate_) : 0;
        if (frames_ > 0 && f >= frames_) f = loop_ ? f % frames_ : frames_;
        if (sf_seek(file_, f, SEEK_SET) < 0 && f > 0) ended_ = true;
    }

    int read(float* stereo, int frames) override {
        int done = 0;
        bool restarted = false;
        while (done < frames && !ended_) {
            const int want = std::min(frames - done, kChunk);
            const sf_count_t got = sf_readf_float(file_, scratch_.data(), want);
            if (got <= 0) {
                // A file that gives nothing right after a restart would loop forever.
                if (!loop_ || restarted || sf_seek(file_, 0, SEEK_SET) < 0) {
                    ended_ = true;
                    break;
                }
                restarted = true;
                continue;
            }
            restarted = false;
            for (sf_count_t i = 0; i < got; ++i) {
                const float* in = scratch_.data() + i * channels_;
                const float l = in[0];
                const float r = channels_ > 1 ? in[1] : l;
                // Guard the mix against garbage from a damaged stream.
                stereo[(done + i) * 2] = std::isfinite(l) ? std::clamp(l, -4.0f, 4.0f) : 0.0f;
                stereo[(done + i) * 2 + 1] = std::isfinite(r) ? std::clamp(r, -4.0f, 4.0f) : 0.0f;
            }
            done += int(got);
        }
        return done;
    }

    double source_rate() const override { return rate_; }
    double length() const override { return frames_ > 0 ? double(frames_) / rate_ : 0.0; }
    bool loops() const override { return loop_; }

  private:
    static constexpr int kChunk = 256;
    AudioFileDecoder() = default;

    SNDFILE* file_ = nullptr;
    MemoryFile memory_;
    int channels_ = 0;
    int rate_ = 0;
    sf_count_t frames_ = 0;
    bool loop_ = false;
    bool ended_ = false;
    std::vector<float> scratch_;
};

std::shared_ptr<AudioStreamFile> AudioStreamFile::check(std::shared_ptr<AudioStreamFile> s) {
    SF_INFO info{};
    MemoryFile memory;
    SNDFILE* f = open_sound(s->from_bytes_, s->source_, s->bytes_, memory, info);
    if (!f) {
        log_error("AudioStreamFile: fichier audio illisible: " + s->source_ + " (" +
                  sf_strerror(nullptr) + ")");
        return nullptr;
    }
    bool ok = info.channels >= 1 && info.samplerate >= 1;
    // A header that opens but no frame that decodes is a damaged file too.
    float probe[64];
    if (ok && info.channels <= 8 && sf_readf_float(f, probe, 1) < 1 && info.frames > 0) ok = false;
    sf_close(f);
    if (!ok) {
        log_error("AudioStreamFile: fichier audio endommage: " + s->source_);
        return nullptr;
    }
    s->rate_ = info.samplerate;
    s->channels_ = info.channels;
    // Some decoders report an unknown length as the largest count.
    s->frames_ = info.frames < 0 || info.frames == SF_COUNT_MAX ? 0 : info.frames;
    s->format_name_ = format_name_of(info.format);
    return s;
}

std::shared_ptr<AudioStreamFile> AudioStreamFile::load_from_file(const std::string& path) {
    auto s = std::shared_ptr<AudioStreamFile>(new AudioStreamFile());
    s->source_ = path;
    return check(std::move(s));
}

std::shared_ptr<AudioStreamFile> AudioStreamFile::load_from_bytes(std::vector<uint8_t> bytes,
                                                                  std::string_view label) {
    auto s = std::shared_ptr<AudioStreamFile>(new AudioStreamFile());
    s->source_ = label.empty() ? std::string("<memoire>") : std::string(label);
    s->from_bytes_ = true;
    if (bytes.empty()) {
        log_error("AudioStreamFile: donnees audio vides: " + s->source_);
        return nullptr;
    }
    s->bytes_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return check(std::move(s));
}

double AudioStreamFile::get_length() const {
    return rate_ > 0 ? double(frames_) / rate_ : 0.0;
}

std::shared_ptr<AudioStreamPlayback> AudioStreamFile::instantiate_playback() {
    auto d = AudioFileDecoder::open(*this);
    if (!d) log_error("AudioStreamFile: ouverture impossible: " + source_);
    return d;
}

}  // namespace engine
