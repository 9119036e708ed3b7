// The picture book's shipped sounds: every page of the animals, vehicles and instruments names
// a sound that the book's own lookup finds and that decodes, whole, to 0.5 to 3 seconds of
// audible sound that never reaches full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_stream_file.h"
#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/discover_library.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "game/minigames/decouvrir/discover_pages.h"
#include "tests/content/content_support.h"

namespace {

using pelko::decouvrir::DiscoverLibrary;
using pelko::decouvrir::DiscoverMedia;
using pelko::decouvrir::DiscoverPages;
using pelko_test::built;

// Both tests start and end with the static caches of the page library, the media lookup and the
// registry cleared, so nothing found by an earlier test is reused and nothing found here reaches a
// later one. GoogleTest builds the members before SetUp and destroys them after TearDown, so both
// clearings happen while this file system is in place.
class BookSounds : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        DiscoverLibrary::clear_caches();
        DiscoverMedia::clear_caches();
        pelko::ContentRegistry::clear_caches();
    }

    // Must stay declared before scoped_, which is built from it: members are constructed in
    // declaration order and destroyed in reverse.
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, "/tmp/pelko-content-user"}};
    engine::ScopedFileSystem scoped_{fs_};
};

// The zero defaults double as the failure result: decode() returns them untouched when a step
// fails, and 0.0 seconds then misses the half-second floor in the test.
struct Decoded {
    double seconds = 0.0;
    float peak = 0.0f;
};

// Reads the whole stream through a playback, as the mixer would.
Decoded decode(const std::string& path) {
    Decoded out;
    auto bytes = engine::files().read_bytes(path);
    if (!bytes) return out;
    auto stream = engine::AudioStreamFile::load_from_bytes(std::move(*bytes), path);
    if (!stream) return out;
    auto playback = stream->instantiate_playback();
    if (!playback) return out;
    // Room for 1024 frames of two samples each. read() is asked for frames and answers in frames,
    // so the sample loop below runs to 2 * n, not n.
    std::vector<float> buffer(2 * 1024);
    int64_t frames = 0;
    // A count of zero or less ends the loop. The last block may be short, and only the samples it
    // delivered are measured, not what an earlier block left in the buffer.
    for (int n; (n = playback->read(buffer.data(), 1024)) > 0;) {
        frames += n;
        for (int i = 0; i < 2 * n; ++i) out.peak = std::max(out.peak, std::fabs(buffer[size_t(i)]));
    }
    // The length comes from the frames actually decoded, not from a header: 22050 frames at a rate
    // of 44100 give 0.5 seconds.
    out.seconds = double(frames) / playback->source_rate();
    return out;
}

TEST_F(BookSounds, EveryAnimalVehicleAndInstrumentPageSoundsForHalfASecondToThree) {
    DiscoverPages rules;
    for (const char* category : {"animaux", "vehicules", "instruments"}) {
        SCOPED_TRACE(category);
        const auto pages = DiscoverLibrary::profiles_for_category(category);
        ASSERT_GE(pages.size(), 10u);
        for (const engine::Dictionary& page : pages) {
            const std::string id = page.get("id").as_string();
            const std::string file = rules.sound_file(page);
            // The two assertions on the name and the path stop the whole test, while the length
            // and level checks below only record a failure and go on to the next page.
            ASSERT_FALSE(file.empty()) << id << " names no sound";
            const std::string path = DiscoverMedia::resolve_sound_path(file, category);
            ASSERT_FALSE(path.empty()) << id << ": " << file << " not found";
            const Decoded sound = decode(path);
            EXPECT_GE(sound.seconds, 0.5) << path;
            EXPECT_LE(sound.seconds, 3.0) << path;
            EXPECT_GT(sound.peak, 0.2f) << path << " is too quiet";
            EXPECT_LT(sound.peak, 0.99f) << path << " clips";
        }
    }
}

TEST_F(BookSounds, TheBookSoundsStayCompressedAndSmall) {
    uintmax_t total = 0;
    for (const char* folder :
         {"assets/sounds/animals", "assets/sounds/vehicules", "assets/sounds/instruments"}) {
        for (const auto& entry : std::filesystem::directory_iterator(built(folder))) {
            EXPECT_EQ(entry.path().extension(), ".ogg") << entry.path();
            total += entry.file_size();
        }
    }
    // One budget for the three folders together: 10 * 1024 * 1024 = 10485760 bytes, and the total
    // must stay under it.
    EXPECT_LT(total, 10u * 1024 * 1024);
}

}  // namespace
