/*
 * Answers static queries about the platform and keeps the locale, plug-ins and fallback licence
 * text in one process-wide state. A single mutex guards that state, and callers get copies, so
 * nothing they hold depends on the lock.
 */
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
    std::string built_in_licenses;
};

// Built on the first call, which C++ makes thread-safe, so it also works during static
// initialisation elsewhere.
State& state() {
    static State s;
    return s;
}

}  // namespace

std::string OS::get_version() {
    return PELKO_VERSION;
}

// Android is tested before Linux because its compilers define __linux__ too.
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
    // A null plug-in erases the entry, which is how unregister_plugin works.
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
    // The returned shared_ptr keeps the plug-in alive even if it is unregistered meanwhile.
    return it == state().plugins.end() ? nullptr : it->second;
}

// Takes no lock itself: get_plugin does, and the mutex is not recursive.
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

void OS::set_built_in_license_text(std::string text) {
    std::lock_guard lock(state().mutex);
    state().built_in_licenses = std::move(text);
}

std::string OS::get_license_text() {
    // Read before locking, so file access never holds up other threads; a missing or empty file
    // falls through to the built-in text.
    auto text = files().read_text("res://data/credits/licenses.txt");
    if (text && !text->empty()) return *text;
    std::lock_guard lock(state().mutex);
    return state().built_in_licenses;
}

}  // namespace engine
