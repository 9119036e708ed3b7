#pragma once
// AnimalGameplayDatabase: the read-only catalogue of the animals the living mini-games show.
// The data file is read once per process; every instance shares the records, the group and
// biome answers and a picture list of its own over the texture cache. Every answer is a copy.
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/core/texture_backend.h"

namespace pelko {

class AnimalGameplayDatabase {
  public:
    /// The animal data file in the resource folder.
    static constexpr const char* DATA_PATH = "data/animals/animal_gameplay_data.json";
    /// Length of the picture list, and the limit passed to the texture cache.
    static constexpr int TEXTURE_CACHE_LIMIT = 128;
    /// Default largest side of `texture_for` (pixels).
    static constexpr int DEFAULT_DISPLAY_TEXTURE_MAX_SIDE = 384;

    /// Cheap: reads nothing until the first query.
    AnimalGameplayDatabase() = default;

    /// Copies of every record, in file order.
    engine::Array get_all_animals();
    /// Copies of the records whose group or one of whose groups matches (trimmed, any case).
    engine::Array get_animals_by_group(std::string_view group);
    /// Copies of the records of a biome (trimmed, any case).
    engine::Array get_animals_by_biome(std::string_view biome);
    /// A copy of one record (id trimmed, case kept), or an empty dictionary.
    engine::Dictionary get_animal(std::string_view id);

    /// The record's picture downscaled to `max_side` (0: full size), with a full-size retry;
    /// adds `texture_source_size` [w, h] to `record` when the file's size is known.
    TextureRef texture_for(engine::Dictionary& record,
                           int max_side = DEFAULT_DISPLAY_TEXTURE_MAX_SIDE);
    TextureRef full_texture_for(engine::Dictionary& record) { return texture_for(record, 0); }
    /// Shortens the picture list to `cache_limit` entries (0 or less: empties it).
    static void trim_texture_cache(int cache_limit);

    /// One raw record normalised into an AnimalEntry; empty when refused (warnings logged).
    static engine::Dictionary normalize_record(const engine::Dictionary& raw);
    /// Gives core code (the save's item ids, the navigation's cache trim) its animal answers.
    /// Runs when this file is linked in; the app calls it too, so it never depends on that.
    static void install_animal_facts();
    /// Forgets everything process-wide so that the next query reads the file again (tests).
    static void reset_process_cache();

  private:
    void ensure_loaded();
    bool loaded_ = false;
};

}  // namespace pelko
