/*
 * Reads loosely typed catalogue data and settles which profile an entry uses. The readers turn
 * missing, blank or mistyped values into the caller's fallback, and the loader and profile lookup
 * are built on them. The loader filters records and normalises movement and depth, which the
 * fallback profile then reads.
 */
#include "game/minigames/aquarium/aquarium_profile.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/strings.h"

namespace pelko::aquarium {
namespace {

// Nil becomes empty text, which the callers treat like a missing value.
std::string value_text(const engine::Variant& v) {
    switch (v.type()) {
        case engine::Variant::Type::Nil:
            return {};
        case engine::Variant::Type::String:
            return v.string();
        case engine::Variant::Type::Bool:
            return v.as_bool() ? "true" : "false";
        case engine::Variant::Type::Int:
            return std::to_string(v.as_int());
        default:
            return v.to_debug_string();
    }
}

std::string entry_text(const engine::Dictionary& entry, std::string_view key,
                       std::string_view fallback = {}) {
    return profile_string(entry, key, fallback);
}

}  // namespace

std::string profile_string(const engine::Dictionary& profile, std::string_view key,
                           std::string_view fallback) {
    const engine::Variant* v = profile.find(key);
    if (!v) return std::string(fallback);
    // Trimming comes before the blank test, so a value of spaces also yields the fallback. The
    // fallback itself is returned untrimmed.
    std::string text = engine::trim(value_text(*v));
    return text.empty() ? std::string(fallback) : text;
}

std::vector<std::string> profile_string_array(const engine::Dictionary& profile,
                                              std::string_view key) {
    std::vector<std::string> out;
    const engine::Variant* v = profile.find(key);
    if (!v) return out;
    if (v->is_array()) {
        for (const engine::Variant& item : v->array()) {
            std::string text = engine::trim(value_text(item));
            if (!text.empty()) out.push_back(std::move(text));
        }
        return out;
    }
    // A single value is accepted in place of a list and becomes a list of one; blank text gives an
    // empty list, as blank items are dropped above.
    std::string text = engine::trim(value_text(*v));
    if (!text.empty()) out.push_back(std::move(text));
    return out;
}

// Numeric text such as "5" is not parsed and gives the fallback, as do NaN and infinity.
int profile_int(const engine::Dictionary& profile, std::string_view key, int fallback) {
    const engine::Variant* v = profile.find(key);
    if (!v || !v->is_number()) return fallback;
    if (v->is_real() && !std::isfinite(v->as_real())) return fallback;
    int64_t n = v->is_int() ? v->as_int() : engine::to_int_saturated(v->as_real(), fallback);
    // Bounding the value before narrowing to int keeps huge data from wrapping, and leaves callers
    // room to add steps and bonuses: 5000000 becomes 1000000.
    return int(engine::clamp_safe<int64_t>(n, -1000000, 1000000));
}

double profile_real(const engine::Dictionary& profile, std::string_view key, double fallback) {
    const engine::Variant* v = profile.find(key);
    if (!v || !v->is_number()) return fallback;
    double d = v->as_real(fallback);
    return std::isfinite(d) ? d : fallback;
}

// Only an explicit boolean false disables a profile; a missing key, the number 0 or the text
// "false" leaves it enabled.
bool profile_enabled(const engine::Dictionary& profile) {
    const engine::Variant* v = profile.find("enabled");
    return !(v && v->is_bool() && !v->as_bool());
}

// The words match anywhere in the path, folder names included. Only the path is lowered, so the
// listed words must be in lower case to match.
bool is_forbidden_aquarium_image_path(std::string_view path) {
    std::string lowered = engine::to_lower(path);
    for (const char* word : FORBIDDEN_AQUARIUM_IMAGE_WORDS) {
        if (lowered.find(word) != std::string::npos) return true;
    }
    return false;
}

engine::Array load_aquarium_animals(const engine::Array& aquatic_records) {
    engine::Array catalogue;
    for (const engine::Variant& record : aquatic_records) {
        if (!record.is_dictionary()) continue;
        engine::Dictionary entry = record.dictionary();
        std::string id = entry_text(entry, "id");
        bool disabled = false;
        for (const char* off : AQUARIUM_DISABLED_IDS) disabled = disabled || id == off;
        if (disabled) continue;
        std::string image = entry_text(entry, "image_path");
        if (is_forbidden_aquarium_image_path(image)) {
            engine::log_warning("Aquarium: image de coloriage ignoree: " + image);
            continue;
        }
        // Movement is taken from `behavior` and replaces any `movement` the record had. A behavior
        // of "special_event" thus later makes the entry's population kind "rare".
        entry.set("movement", entry_text(entry, "behavior", "idle"));
        entry.set("depth", entry_text(entry, "depth", "middle"));
        catalogue.emplace_back(std::move(entry));
    }
    // An empty catalogue is reported but still returned, so callers must cope with having no
    // species.
    if (catalogue.empty()) {
        engine::log_warning("Aquarium: aucun animal aquatique charge depuis la bibliotheque.");
    }
    return catalogue;
}

engine::Dictionary fallback_profile_for_entry(const engine::Dictionary& entry) {
    std::string movement =
        entry_text(entry, "movement", entry_text(entry, "behavior", "horizontal"));
    std::string depth = entry_text(entry, "depth", "middle");
    // Tested before rare, so a rare bottom dweller gets the seabed profile. It keeps its own
    // movement, while its depth is forced to "bottom".
    if (movement == "bottom_crawl" || depth == "bottom") {
        return engine::Dictionary{
            {"profile", "bottom_dweller"},
            {"role", "seabed"},
            {"zones", engine::Array{engine::Variant("seabed_walk_lane")}},
            {"spawn_mode", "habitat"},
            {"min_size", 1},
            {"max_size", 1},
            {"movement", movement},
            {"depth", "bottom"},
            {"z_layer", "bottom"},
            {"speed_multiplier", 0.5},
            {"amplitude", 1.5},
        };
    }
    // Rare entries get fixed horizontal movement at the back, whatever movement and depth they
    // carry.
    const engine::Variant* rare = entry.find("rare");
    if (rare && rare->truthy()) {
        return engine::Dictionary{
            {"profile", "rare_large_encounter"},
            {"role", "background_large"},
            {"zones", engine::Array{engine::Variant("background_large_lane")}},
            {"spawn_mode", "transit"},
            {"min_size", 1},
            {"max_size", 1},
            {"movement", "horizontal"},
            {"depth", "back"},
            {"z_layer", "back_large"},
            {"speed_multiplier", 0.55},
            {"amplitude", 2.0},
        };
    }
    // An ordinary entry gets an empty profile, so readers of it end up with their own fallbacks.
    return {};
}

// The entry's own profile wins, then the first school profile with a matching id, then the
// fallback.
engine::Dictionary profile_for_entry(const engine::Dictionary& entry,
                                     const std::vector<AquariumSchoolProfile>& school_profiles) {
    const engine::Variant* own = entry.find("aquarium_profile");
    // An empty dictionary counts as no profile, so the search goes on.
    if (own && own->is_dictionary() && !own->dictionary().empty()) return own->dictionary();
    std::string id = entry_text(entry, "id");
    for (const AquariumSchoolProfile& p : school_profiles) {
        // The entry's id is already trimmed, so the profile's id is trimmed as well; stray spaces
        // would otherwise prevent a match.
        if (engine::trim(p.animal_id) == id) return p.to_dictionary();
    }
    return fallback_profile_for_entry(entry);
}

}  // namespace pelko::aquarium
