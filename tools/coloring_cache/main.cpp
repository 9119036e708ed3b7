// Build-time program: makes the prebuilt region cache of every packaged colouring template in
// a built resource folder. Templates are named exactly as the game's catalogue names them
// (folder of the content registry, then the file name), so the game's lookups hit.
//
//   pelko_coloring_cache --res <built resource folder> [--stamp <file>]
//
// Without templates it writes nothing and succeeds: the game then builds indexes at run time.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"
#include "game/data/content_registry.h"
#include "game/drawing/coloring_region_cache.h"

namespace {

void touch(const std::string& path) {
    if (!path.empty()) std::ofstream(path, std::ios::trunc) << "ok\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string res_dir;
    std::string stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--res")
            res_dir = argv[i + 1];
        else if (flag == "--stamp")
            stamp = argv[i + 1];
    }
    if (res_dir.empty()) {
        std::fputs("usage: pelko_coloring_cache --res <dossier des ressources> [--stamp <f>]\n",
                   stderr);
        return 2;
    }
    while (res_dir.size() > 1 && res_dir.back() == '/') res_dir.pop_back();
    engine::PosixFileSystem fs(engine::FileRoots{res_dir, res_dir + "/.user"});
    engine::ScopedFileSystem scope(fs);

    const std::vector<std::string> paths =
        pelko::ContentRegistry::png_files_in_roots(pelko::ColoringRegionCache::template_folders());
    engine::Dictionary entries;
    for (const std::string& path : paths) {
        std::optional<engine::Image> image =
            pelko::ColoringRegionCache::load_coloring_image_for_cache(path);
        if (!image) {
            engine::log_warning("pelko_coloring_cache: modele illisible: " + path);
            continue;
        }
        const pelko::CompactRegionIndex index =
            pelko::ColoringRegionCache::build_compact_region_index_for_image(*image);
        const pelko::RegionCacheEntry entry =
            pelko::ColoringRegionCache::make_entry(path, &*image, index);
        entries.set(entry.path, entry.to_dictionary());
    }
    if (entries.empty()) {
        engine::log_info("pelko_coloring_cache: aucun modele dans " + res_dir);
        touch(stamp);
        return 0;
    }
    engine::Dictionary payload;
    payload.set("template_count", int64_t(entries.size()));
    payload.set("entries", std::move(entries));
    const bool ok = pelko::ColoringRegionCache::write_cache(
        payload, res_dir + "/data/coloring_region_cache.dat",
        res_dir + "/data/coloring_region_cache");
    if (!ok) return 1;
    engine::log_info("pelko_coloring_cache: " + std::to_string(paths.size()) + " modeles");
    touch(stamp);
    return 0;
}
