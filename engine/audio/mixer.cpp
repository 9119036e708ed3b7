/*
 * Renders playing voices through a bus graph into interleaved stereo. mix cuts a request into
 * blocks; for one block, mix_block takes in queued commands, has render_voice resample the voices
 * into bus buffers, then runs the buses in graph order down to the output. Finished voices and
 * replaced graphs leave through release, which parks in pending_ what the event queue refuses
 * until a later block. Gains are ramped from the level the previous block ended on, so the
 * ramp_gain fields must survive between blocks.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

Mixer::Mixer(const Settings& settings)
    : settings_(settings), commands_(settings.queue_capacity), events_(settings.queue_capacity) {
    // The negated comparison also catches NaN, which a plain <= 0 test would let through.
    if (!(settings_.mix_rate > 0.0)) settings_.mix_rate = 44100.0;
    settings_.block_frames = std::clamp(settings_.block_frames, 16, 8192);
    pending_.reserve(settings.queue_capacity);
    voices_.reserve(settings.voice_reserve);
}

bool Mixer::post(MixCommand&& command) {
    return commands_.push(std::move(command));
}

bool Mixer::pop_event(MixEvent& out) {
    return events_.pop(out);
}

void Mixer::release(MixEvent&& event) {
    // A refused push leaves the event intact, so it can still be moved into pending_. Dropping it
    // could free a voice or graph on the mixing side.
    if (!events_.push(std::move(event))) pending_.push_back(std::move(event));
}

// Sends the oldest first and stops at the first refusal: with five waiting and two free slots, two
// go out and three stay in order.
void Mixer::flush_pending() {
    size_t sent = 0;
    while (sent < pending_.size() && events_.push(std::move(pending_[sent]))) ++sent;
    pending_.erase(pending_.begin(), pending_.begin() + long(sent));
}

void Mixer::drain_commands() {
    MixCommand c;
    while (commands_.pop(c)) {
        if (c.graph) {
            // The old graph leaves as an event before it is replaced; plain assignment could
            // destroy it in the middle of mixing.
            if (graph_) release(MixEvent{MixEvent::Kind::Released, nullptr, std::move(graph_)});
            graph_ = std::move(c.graph);
        }
        if (c.voice) voices_.push_back(std::move(c.voice));
        c = MixCommand{};
    }
}

void Mixer::reset() {
    // Taking in the queue first means a voice still waiting there is marked ended too and cannot
    // turn up in the next mix.
    drain_commands();
    for (auto& v : voices_) v->ended.store(true);
    voices_.clear();
    graph_.reset();
    pending_.clear();
    MixEvent e;
    while (events_.pop(e)) {
    }
}

void Mixer::mix(float* out, int frames) {
    while (frames > 0) {
        // With 512-frame blocks, a request for 1200 frames becomes 512, 512 and 176.
        const int n = std::min(frames, settings_.block_frames);
        mix_block(out, n);
        out += n * 2;
        frames -= n;
    }
}

// v.src is a sliding window of source frames and v.src_pos a fractional position in it, advanced
// by step per output frame: a 22050 Hz source at pitch 1 in a 44100 Hz mix moves by 0.5. The
// result is added to dst, so voices on one bus sum up.
bool Mixer::render_voice(MixVoice& v, float* dst, int frames, bool fade_out) {
    AudioStreamPlayback& pb = *v.playback;
    const double rate = pb.source_rate();
    double pitch = v.pitch.load(std::memory_order_relaxed);
    if (!(pitch > 0.0)) pitch = 1.0;
    // Bounded so that a hand-made rate cannot make one block read a whole file.
    const double step = std::min(pitch * rate / settings_.mix_rate, 64.0);
    const float target = fade_out ? 0.0f : v.gain.load(std::memory_order_relaxed);
    constexpr int kCap = MixVoice::kWindow;
    if (!v.primed) {
        // Frame 0 of the window repeats the first frame: the point before it for the curve.
        v.primed = true;
        // The first block starts at full target level, with no ramp up from a stale gain.
        v.ramp_gain = target;
        const int got = pb.read(v.src + 2, kCap - 1);
        v.consumed += got;
        v.source_done = got < kCap - 1;
        v.src[0] = got > 0 ? v.src[2] : 0.0f;
        v.src[1] = got > 0 ? v.src[3] : 0.0f;
        v.src_count = 1 + got;
        v.src_pos = 1.0;
    }
    const float g0 = v.ramp_gain;
    const float dg = (target - g0) / float(frames);
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
        // Keep frames k-1 .. k+2 in the window; what lies before k-1 is dropped.
        while (int(v.src_pos) + 2 >= v.src_count && !v.source_done) {
            // At src_pos 10.5 with 12 frames held, 9 are dropped: the position becomes 1.5 and 3
            // frames remain. The integer part stays at least 1, which keeps the k - 1 read below
            // inside the window.
            const int drop = std::max(int(v.src_pos) - 1, 0);
            if (drop > 0) {
                std::memmove(v.src, v.src + drop * 2,
                             sizeof(float) * 2 * size_t(std::max(v.src_count - drop, 0)));
                v.src_count = std::max(v.src_count - drop, 0);
                v.src_pos -= drop;
            }
            const int room = kCap - v.src_count;
            const int got = room > 0 ? pb.read(v.src + v.src_count * 2, room) : 0;
            v.consumed += got;
            v.src_count += got;
            // A full window must end the reading too, or this loop would never exit.
            if (got < room || room <= 0) v.source_done = true;
        }
        const int k = int(v.src_pos);
        // The curve needs frames k and k + 1. An empty stream holds just the repeated frame, so it
        // ends here on its first pass.
        if (k + 1 >= v.src_count) {
            ended = true;
            break;
        }
        // Four-point cubic (Catmull-Rom): smoother than a straight line when a sample is
        // slowed down a long way, and exact on the frames themselves.
        const float t = float(v.src_pos - k);
        const float* xm = v.src + (k - 1) * 2;
        const float* x0 = v.src + k * 2;
        const float* x1 = x0 + 2;
        const float* x2 = k + 2 < v.src_count ? x0 + 4 : x1;
        // Going from 0 to 1 over 512 frames, the last frame gets 511/512 and the next block opens
        // at exactly 1.
        const float g = g0 + dg * float(i);
        for (int c = 0; c < 2; ++c) {
            const float c1 = 0.5f * (x1[c] - xm[c]);
            const float c2 = xm[c] - 2.5f * x0[c] + 2.0f * x1[c] - 0.5f * x2[c];
            const float c3 = 0.5f * (x2[c] - xm[c]) + 1.5f * (x0[c] - x1[c]);
            dst[i * 2 + c] += g * (((c3 * t + c2) * t + c1) * t + x0[c]);
        }
        v.src_pos += step;
    }
    v.ramp_gain = target;
    // Right after priming with 100 frames this is 100 - 101 + 1 = 0. The count runs on through
    // loops, hence the fmod below.
    double pos = v.consumed - v.src_count + v.src_pos;
    const double len = pb.length() * rate;
    if (pb.loops() && len > 0.0) pos = std::fmod(pos, len);
    v.position.store(std::max(pos, 0.0) / rate, std::memory_order_relaxed);
    return ended;
}

namespace {
// A negative or out-of-range bus number falls back to bus 0.
int bus_of(const MixVoice& v, int bus_count) {
    const int bus = v.bus.load(std::memory_order_relaxed);
    return bus < 0 || bus >= bus_count ? 0 : bus;
}
}  // namespace

void Mixer::mix_block(float* out, int frames) {
    drain_commands();
    if (!pending_.empty()) flush_pending();
    std::fill(out, out + frames * 2, 0.0f);
    MixGraph* g = graph_.get();
    const int nbus = g ? int(g->buses.size()) : 0;
    const int stride = g ? g->block_frames * 2 : 0;
    if (g) std::fill(g->buffers.begin(), g->buffers.end(), 0.0f);

    size_t keep = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        auto& v = voices_[i];
        const bool stopping = v->stop_requested.load(std::memory_order_acquire);
        if (stopping || !v->playback) {
            // A voice cut while sounding fades out over this block instead of clicking.
            if (stopping && g && v->playback && v->primed && v->ramp_gain > 0.0f)
                render_voice(*v, g->buffers.data() + bus_of(*v, nbus) * stride, frames, true);
            release(MixEvent{MixEvent::Kind::Released, std::move(v), nullptr});
            continue;
        }
        bool ended = false;
        // Without a graph, voices are kept but do not advance, and the block stays silent.
        if (g)
            ended = render_voice(*v, g->buffers.data() + bus_of(*v, nbus) * stride, frames, false);
        if (ended) {
            // Must come before the move into the event, which leaves v null.
            v->ended.store(true, std::memory_order_release);
            release(MixEvent{MixEvent::Kind::VoiceEnded, std::move(v), nullptr});
            continue;
        }
        // Closes gaps while keeping order: if voice 1 of 4 ends, voices 2 and 3 move to slots 1
        // and 2.
        if (keep != i) voices_[keep] = std::move(v);
        ++keep;
    }
    // The slots cut off here were all moved from, so shrinking destroys no voice.
    voices_.resize(keep);
    if (!g) return;

    // A bus has to come before the bus it sends to in this order; otherwise its samples would land
    // in a buffer that was already passed on.
    for (int b : g->order) {
        MixBus& bus = g->buses[size_t(b)];
        float* buf = g->buffers.data() + b * stride;
        for (auto& e : bus.effects) e->process(buf, frames, settings_.mix_rate);
        BusState& st = *bus.state;
        const float target = st.gain.load(std::memory_order_relaxed);
        if (!st.ramp_started) {
            st.ramp_started = true;
            st.ramp_gain = target;
        }
        const float g0 = st.ramp_gain;
        const float dg = (target - g0) / float(frames);
        float pl = 0.0f, pr = 0.0f;
        float* dst = bus.send >= 0 ? g->buffers.data() + bus.send * stride : out;
        for (int i = 0; i < frames; ++i) {
            const float gi = g0 + dg * float(i);
            const float l = buf[i * 2] * gi;
            const float r = buf[i * 2 + 1] * gi;
            pl = std::max(pl, std::fabs(l));
            pr = std::max(pr, std::fabs(r));
            dst[i * 2] += l;
            dst[i * 2 + 1] += r;
        }
        st.ramp_gain = target;
        st.peak_left.store(pl, std::memory_order_relaxed);
        st.peak_right.store(pr, std::memory_order_relaxed);
    }
    for (int i = 0; i < frames * 2; ++i) {
        const float s = out[i];
        // clamp would pass NaN through, so non-finite samples become silence first. The bus peaks
        // were taken earlier and can exceed 1.
        out[i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
}

}  // namespace engine
