#include "engine/audio/audio_server.h"

#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_math.h"
#include "engine/audio/mixer.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace engine {

namespace {

#if defined(__linux__)
// ALSA's handler for its own error lines.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its errors straight to the terminal while SDL probes for a device (eight lines on
// a machine without a sound card). SDL loads the same library, so a handler set here silences
// its probe too; the library stays loaded so that the handler stays in place.
void quiet_alsa_errors() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(&ignore_alsa_error);
        return true;
    }();
    (void)done;
}
#else
void quiet_alsa_errors() {}
#endif

struct BusInfo {
    std::string name;
    std::string send;
    double volume_db = 0.0;
    bool mute = false;
    std::vector<std::shared_ptr<AudioEffect>> effects;
    std::shared_ptr<BusState> state = std::make_shared<BusState>();
};

struct Server {
    AudioServer::Settings settings;
    AudioServer::Mode mode = AudioServer::Mode::Manual;
    bool initialized = false;
    bool sdl_audio = false;
    SDL_AudioDeviceID device = 0;
    std::string device_name;
    std::unique_ptr<Mixer> mixer;
    std::vector<BusInfo> buses;
    uint64_t last_pump_usec = 0;
    std::vector<float> scratch;

    Server() { reset_layout(); }
    ~Server() { close_device(); }

    void make_mixer() {
        Mixer::Settings ms;
        ms.mix_rate = settings.mix_rate;
        ms.block_frames = settings.block_frames;
        ms.queue_capacity = size_t(std::clamp(settings.queue_capacity, 16, 1 << 20));
        // Voices handed over before a restart end with the old mixer, so no player waits on them.
        if (mixer) mixer->reset();
        mixer = std::make_unique<Mixer>(ms);
    }

    void reset_layout() {
        buses.clear();
        BusInfo master;
        master.name = "Master";
        buses.push_back(std::move(master));
        if (!mixer) make_mixer();
        rebuild();
    }

    void close_device() {
        if (device) {
            SDL_CloseAudioDevice(device);
            device = 0;
        }
        if (sdl_audio) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdl_audio = false;
        }
        device_name.clear();
    }

    // Runs `fn` with the device callback held still; needed where the main thread touches the
    // mixing side itself.
    template <class F>
    void with_mixer_held(F&& fn) {
        if (device) SDL_LockAudioDevice(device);
        fn();
        if (device) SDL_UnlockAudioDevice(device);
    }

    void post(MixCommand&& c) {
        if (mixer->post(std::move(c))) return;
        // The queue is full: nothing has mixed for a while. Apply the backlog directly.
        with_mixer_held([&] {
            mixer->drain_commands();
            mixer->post(std::move(c));
        });
    }

    int resolve(const std::string& name) const {
        for (size_t i = 0; i < buses.size(); ++i)
            if (buses[i].name == name) return int(i);
        return -1;
    }

    // Builds the layout the mixer plays and hands it over.
    void rebuild() {
        const int n = int(buses.size());
        std::vector<int> send(size_t(n), 0);
        send[0] = -1;
        for (int i = 1; i < n; ++i) {
            const int t = resolve(buses[size_t(i)].send);
            send[size_t(i)] = t < 0 || t == i ? 0 : t;
        }
        // Cut each send loop at one of its buses, which then sends to Master; buses that
        // merely lead into a loop keep their sends.
        for (int i = 1; i < n; ++i) {
            for (;;) {
                int at = i;
                for (int steps = 0; at != 0 && steps <= n; ++steps) at = send[size_t(at)];
                if (at == 0) break;
                send[size_t(at)] = 0;  // after n steps the walk is inside the loop
            }
        }
        std::vector<int> depth(size_t(n), 0);
        for (int i = 1; i < n; ++i)
            for (int at = i; at != 0; at = send[size_t(at)]) ++depth[size_t(i)];
        auto g = std::make_shared<MixGraph>();
        g->block_frames = mixer->block_frames();
        g->buffers.assign(size_t(n) * size_t(g->block_frames) * 2, 0.0f);
        for (int i = 0; i < n; ++i) {
            MixBus mb;
            mb.state = buses[size_t(i)].state;
            mb.effects = buses[size_t(i)].effects;
            mb.send = send[size_t(i)];
            g->buses.push_back(std::move(mb));
            g->order.push_back(i);
        }
        std::stable_sort(g->order.begin(), g->order.end(),
                         [&](int a, int b) { return depth[size_t(a)] > depth[size_t(b)]; });
        post(MixCommand{nullptr, std::move(g)});
    }

    void apply_gain(BusInfo& b) {
        b.state->gain.store(b.mute ? 0.0f : float(db_to_linear(b.volume_db)));
    }

    BusInfo* bus(int index, const char* what) {
        if (index < 0 || index >= int(buses.size())) {
            log_warning(std::string("AudioServer: bus inexistant: ") + std::to_string(index) +
                        " (" + what + ")");
            return nullptr;
        }
        return &buses[size_t(index)];
    }

    static void callback(void* user, Uint8* stream, int len) {
        auto* m = static_cast<Mixer*>(user);
        m->mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
    }

    bool open_device() {
        quiet_alsa_errors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log_info(std::string("AudioServer: son indisponible: ") + SDL_GetError());
            return false;
        }
        sdl_audio = true;
        SDL_AudioSpec want{};
        want.freq = int(settings.mix_rate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = Uint16(std::clamp(settings.device_buffer_frames, 64, 8192));
        want.callback = &Server::callback;
        want.userdata = mixer.get();
        // No changes allowed: SDL converts to whatever the hardware wants.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!device) {
            // A machine without a sound card: the game runs silent, and says so once.
            log_info(std::string("AudioServer: son indisponible: ") + SDL_GetError());
            return false;
        }
        char* name = nullptr;
        SDL_AudioSpec spec{};
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
            device_name = name;
            SDL_free(name);
        } else {
            device_name = "Default";
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }
};

Server& server() {
    static Server s;
    return s;
}

}  // namespace

bool AudioServer::init(Mode mode, const Settings& settings) {
    Server& s = server();
    if (s.initialized) shutdown();
    s.settings = settings;
    if (!(s.settings.mix_rate >= 8000.0 && s.settings.mix_rate <= 192000.0))
        s.settings.mix_rate = 44100.0;
    s.make_mixer();
    s.reset_layout();
    s.mode = mode;
    s.initialized = true;
    s.last_pump_usec = clock().ticks_usec();
    if (mode == Mode::Manual) return true;
    if (s.open_device()) return true;
    s.close_device();
    return false;
}

void AudioServer::shutdown() {
    Server& s = server();
    s.close_device();
    s.mixer->reset();
    s.initialized = false;
    s.mode = Mode::Manual;
    s.reset_layout();
}

bool AudioServer::is_initialized() {
    return server().initialized;
}
AudioServer::Mode AudioServer::get_mode() {
    return server().mode;
}
bool AudioServer::has_device() {
    return server().device != 0;
}
double AudioServer::get_mix_rate() {
    return server().mixer->mix_rate();
}

std::vector<float> AudioServer::mix(int frames) {
    std::vector<float> out(size_t(std::max(frames, 0)) * 2, 0.0f);
    mix_into(out.data(), std::max(frames, 0));
    return out;
}

void AudioServer::mix_into(float* out, int frames) {
    Server& s = server();
    if (frames <= 0) return;
    if (s.device) {
        log_warning("AudioServer: mix() ignore, la sortie audio mixe deja");
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    s.mixer->mix(out, frames);
}

void AudioServer::pump() {
    Server& s = server();
    const uint64_t now = clock().ticks_usec();
    if (s.device && SDL_GetAudioDeviceStatus(s.device) == SDL_AUDIO_STOPPED) {
        // The output went away (unplugged): carry on silently like a machine without one.
        log_warning("AudioServer: sortie audio perdue, son coupe");
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
        s.device_name.clear();
    }
    if (s.initialized && s.mode == Mode::Device && !s.device) {
        // No device: keep time moving so streams still end. At most a quarter second a call,
        // so a stalled frame does not skip a whole track.
        const double secs = double(now - std::min(now, s.last_pump_usec)) / 1e6;
        int frames = int(std::min(secs, 0.25) * s.mixer->mix_rate());
        s.scratch.resize(size_t(s.mixer->block_frames()) * 2);
        while (frames > 0) {
            const int n = std::min(frames, s.mixer->block_frames());
            s.mixer->mix(s.scratch.data(), n);
            frames -= n;
        }
    }
    s.last_pump_usec = now;
    std::vector<MixEvent> ended;
    MixEvent e;
    while (s.mixer->pop_event(e)) {
        if (e.kind == MixEvent::Kind::VoiceEnded) ended.push_back(std::move(e));
        e = MixEvent{};
    }
    // Handlers may start players again; they run after the queue is read.
    for (auto& ev : ended)
        if (ev.voice && ev.voice->on_end) ev.voice->on_end(ev.voice.get());
}

int AudioServer::get_bus_count() {
    return int(server().buses.size());
}

int AudioServer::add_bus() {
    Server& s = server();
    BusInfo b;
    for (int n = int(s.buses.size());; ++n) {
        std::string name = "Bus " + std::to_string(n);
        if (s.resolve(name) < 0) {
            b.name = std::move(name);
            break;
        }
    }
    b.send = "Master";
    s.buses.push_back(std::move(b));
    s.rebuild();
    return int(s.buses.size()) - 1;
}

int AudioServer::get_bus_index(const std::string& name) {
    return server().resolve(name);
}

std::string AudioServer::get_bus_name(int bus) {
    BusInfo* b = server().bus(bus, "get_bus_name");
    return b ? b->name : std::string();
}

bool AudioServer::set_bus_name(int bus, const std::string& name) {
    Server& s = server();
    BusInfo* b = s.bus(bus, "set_bus_name");
    if (!b) return false;
    if (bus == 0 || name.empty() || (s.resolve(name) >= 0 && s.resolve(name) != bus)) {
        log_warning("AudioServer: nom de bus refuse: " + name);
        return false;
    }
    b->name = name;
    s.rebuild();
    return true;
}

void AudioServer::set_bus_send(int bus, const std::string& target) {
    Server& s = server();
    BusInfo* b = s.bus(bus, "set_bus_send");
    if (!b || bus == 0) return;
    b->send = target;
    s.rebuild();
}

std::string AudioServer::get_bus_send(int bus) {
    BusInfo* b = server().bus(bus, "get_bus_send");
    return b ? b->send : std::string();
}

void AudioServer::set_bus_volume_db(int bus, double db) {
    Server& s = server();
    BusInfo* b = s.bus(bus, "set_bus_volume_db");
    if (!b) return;
    b->volume_db = std::isnan(db) ? 0.0 : std::clamp(db, -200.0, 24.0);
    s.apply_gain(*b);
}

double AudioServer::get_bus_volume_db(int bus) {
    BusInfo* b = server().bus(bus, "get_bus_volume_db");
    return b ? b->volume_db : 0.0;
}

void AudioServer::set_bus_mute(int bus, bool mute) {
    Server& s = server();
    BusInfo* b = s.bus(bus, "set_bus_mute");
    if (!b) return;
    b->mute = mute;
    s.apply_gain(*b);
}

bool AudioServer::is_bus_mute(int bus) {
    BusInfo* b = server().bus(bus, "is_bus_mute");
    return b && b->mute;
}

double AudioServer::get_bus_peak_volume_db(int bus, int channel) {
    BusInfo* b = server().bus(bus, "get_bus_peak_volume_db");
    if (!b) return AUDIO_SILENCE_DB;
    return linear_to_db(channel == 1 ? b->state->peak_right.load() : b->state->peak_left.load());
}

void AudioServer::add_bus_effect(int bus, std::shared_ptr<AudioEffect> effect, int at_position) {
    Server& s = server();
    BusInfo* b = s.bus(bus, "add_bus_effect");
    if (!b || !effect) return;
    if (at_position < 0 || at_position > int(b->effects.size()))
        b->effects.push_back(std::move(effect));
    else
        b->effects.insert(b->effects.begin() + at_position, std::move(effect));
    s.rebuild();
}

void AudioServer::remove_bus_effect(int bus, int effect_index) {
    Server& s = server();
    BusInfo* b = s.bus(bus, "remove_bus_effect");
    if (!b || effect_index < 0 || effect_index >= int(b->effects.size())) return;
    b->effects.erase(b->effects.begin() + effect_index);
    s.rebuild();
}

int AudioServer::get_bus_effect_count(int bus) {
    BusInfo* b = server().bus(bus, "get_bus_effect_count");
    return b ? int(b->effects.size()) : 0;
}

std::shared_ptr<AudioEffect> AudioServer::get_bus_effect(int bus, int effect_index) {
    BusInfo* b = server().bus(bus, "get_bus_effect");
    if (!b || effect_index < 0 || effect_index >= int(b->effects.size())) return nullptr;
    return b->effects[size_t(effect_index)];
}

std::string AudioServer::get_output_device() {
    return server().device_name;
}

std::vector<std::string> AudioServer::get_output_device_list() {
    std::vector<std::string> out;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) return out;
    out.push_back("Default");
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) out.push_back(name);
    return out;
}

int AudioServer::resolve_bus(const std::string& name) {
    const int i = server().resolve(name);
    return i < 0 ? 0 : i;
}

void AudioServer::submit_voice(std::shared_ptr<MixVoice> voice) {
    if (voice) server().post(MixCommand{std::move(voice), nullptr});
}

}  // namespace engine
