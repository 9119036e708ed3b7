#include "engine/platform/os.h"

#include <map>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/io/file_system.h"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::string locale = "fr";
    std::map<std::string, std::shared_ptr<Object>> plugins;
};

State& state() {
    static State s;
    return s;
}

const char* BUILT_IN_LICENSES =
    "Pelko uses these libraries and fonts, each under its own licence:\n"
    "SDL2 - zlib licence\n"
    "libepoxy - MIT licence\n"
    "FreeType - FreeType licence (BSD-style)\n"
    "stb_image, stb_image_write - public domain / MIT licence\n"
    "libsndfile - LGPL 2.1\n"
    "nlohmann/json - MIT licence\n"
    "Bullet Physics - zlib licence\n"
    "Recast/Detour - zlib licence\n"
    "librsvg - LGPL 2.1\n"
    "zlib - zlib licence\n"
    "OpenSSL - Apache licence 2.0\n"
    "Quicksand - SIL Open Font License 1.1\n"
    "DejaVu fonts - Bitstream Vera licence and public domain\n"
    "OpenMoji - CC BY-SA 4.0\n";

}  // namespace

std::string OS::get_version() {
    return PELKO_VERSION;
}

std::string OS::get_name() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return "iOS";
#else
    return "macOS";
#endif
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "Unknown";
#endif
}

bool OS::is_mobile() {
    const std::string n = get_name();
    return n == "Android" || n == "iOS";
}

std::string OS::get_locale() {
    std::lock_guard lock(state().mutex);
    return state().locale;
}

void OS::set_locale(const std::string& locale) {
    std::lock_guard lock(state().mutex);
    state().locale = locale;
}

void OS::register_plugin(const std::string& name, std::shared_ptr<Object> plugin) {
    std::lock_guard lock(state().mutex);
    if (plugin)
        state().plugins[name] = std::move(plugin);
    else
        state().plugins.erase(name);
}

void OS::unregister_plugin(const std::string& name) {
    register_plugin(name, nullptr);
}

std::shared_ptr<Object> OS::get_plugin(const std::string& name) {
    std::lock_guard lock(state().mutex);
    auto it = state().plugins.find(name);
    return it == state().plugins.end() ? nullptr : it->second;
}

bool OS::has_plugin(const std::string& name) {
    return get_plugin(name) != nullptr;
}

std::vector<std::string> OS::get_granted_permissions() {
    // Desktop systems have no run-time permissions: everything the game asks for is granted.
    return {"android.permission.RECORD_AUDIO"};
}

bool OS::request_permission(const std::string&) {
    return true;
}

bool OS::has_microphone_permission() {
    for (const std::string& p : get_granted_permissions())
        if (p == "android.permission.RECORD_AUDIO") return true;
    return false;
}

std::string OS::get_license_text() {
    auto text = files().read_text("res://data/credits/licenses.txt");
    if (text && !text->empty()) return *text;
    return BUILT_IN_LICENSES;
}

}  // namespace engine
