#pragma once
// Facts about the system and the application that the game asks for: version, system name,
// the engine's locale, optional plug-ins by name, the microphone permission, licence texts.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class OS {
  public:
    /// The application's version ("0.1.0"), from the build.
    static std::string get_version();
    /// "Linux", "Windows", "macOS", "Android", "iOS" or "Unknown".
    static std::string get_name();
    /// True on Android and iOS.
    static bool is_mobile();

    /// The engine's current locale ("fr" until set); the game sets the chosen one.
    static std::string get_locale();
    static void set_locale(const std::string& locale);

    /// Optional plug-in objects reached by name; none exist in desktop builds.
    static void register_plugin(const std::string& name, std::shared_ptr<Object> plugin);
    static void unregister_plugin(const std::string& name);
    /// The plug-in of that name, or null.
    static std::shared_ptr<Object> get_plugin(const std::string& name);
    static bool has_plugin(const std::string& name);

    /// Run-time permissions as the mobile system names them; off Android every one counts as
    /// granted and a request succeeds at once.
    static std::vector<std::string> get_granted_permissions();
    static bool request_permission(const std::string& name);
    /// "android.permission.RECORD_AUDIO" granted (always true off Android).
    static bool has_microphone_permission();

    /// Licence texts of the application and its libraries: "res://data/credits/licenses.txt",
    /// else the short list the application set (empty until set).
    static std::string get_license_text();
    static void set_built_in_license_text(std::string text);
};

}  // namespace engine
