/*
 * Checks MD5 digests and the binary container that stores a Dictionary as compressed JSON behind a
 * 16-byte header. A sample with nested and mixed values goes through packing and unpacking, first
 * in memory and then through files. Damaged copies show that each fault is refused with its own
 * message, not with a crash or a partial value.
 */
#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/dictionary_container.h"
#include "engine/io/md5.h"
#include "support/temp_folder.h"

using namespace engine;

TEST(Md5, KnownDigests) {
    EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    // Only the length is checked: 16 digest bytes make 32 hex digits, also for a path with bytes
    // beyond ASCII.
    EXPECT_EQ(md5_hex("assets/coloriages/animaux/\xc3\xa2ne.png").size(), 32u);
}

namespace {
Dictionary sample() {
    Dictionary d;
    d.set("name", "poule");
    d.set("count", 3);
    d.set("list", Array{Variant(1.5), Variant("x"), Variant(true)});
    Dictionary inner;
    inner.set("k", Variant());
    d.set("inner", inner);
    return d;
}
}  // namespace

TEST(DictionaryContainer, RoundTrip) {
    std::string bytes = pack_dictionary(sample());
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), "PLKZ");
    auto r = unpack_dictionary(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    // The integer 3 comes back as the real 3.0, as the next check shows, so this equality relies
    // on Variant comparing numbers by value.
    EXPECT_EQ(r.value, sample());
    EXPECT_TRUE(r.value.get("count").is_real()) << "numbers come back as JSON gives them";
}

TEST(DictionaryContainer, DamagedBytesAreRefused) {
    std::string good = pack_dictionary(sample());
    // Changes one byte of a good container, so each case has a single fault. Bytes 0 to 3 are the
    // signature and byte 4 belongs to the version. Bytes 8 to 11 hold a length, lowest byte first:
    // 0x7f in byte 11 makes it more than two billion, which is refused as excessive, while adding
    // 1 to byte 8 passes that limit and is caught only when the data is unpacked.
    auto with = [&](size_t at, char c) {
        std::string b = good;
        b[at] = c;
        return b;
    };
    std::string not_object = pack_dictionary(Dictionary{});
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "conteneur trop court"},
        {good.substr(0, 15), "conteneur trop court"},
        {with(0, 'X'), "signature inconnue"},
        {with(4, 2), "version non prise en charge"},
        {with(11, char(0x7f)), "longueur excessive"},
        {good.substr(0, good.size() - 1), "longueur compressee incoherente"},
        {good + "z", "longueur compressee incoherente"},
        {with(good.size() - 3, char(good[good.size() - 3] ^ 0x55)),
         "donnees compressees endommagees"},
        {with(8, char(good[8] + 1)), "donnees compressees endommagees"},
    };
    for (const auto& c : cases) {
        auto r = unpack_dictionary(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.why);
    }
    EXPECT_TRUE(unpack_dictionary(not_object).ok) << "an empty dictionary is still a dictionary";
}

TEST(DictionaryContainer, FilesThroughTheSeam) {
    pelko_test::ScopedTempFiles t;
    EXPECT_TRUE(store_dictionary_file("user://album.dat", sample()));
    auto back = load_dictionary_file("user://album.dat");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());
    // At 20 bytes with the right signature, this text passes the first two checks and fails at the
    // version, where it has a space.
    t.put(t.user("bad.dat"), "PLKZ garbage garbage");
    LogCapture log;
    EXPECT_FALSE(load_dictionary_file("user://bad.dat"));
    EXPECT_FALSE(load_dictionary_file("user://none.dat"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "DictionaryContainer: version non prise en charge"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "DictionaryContainer: impossible de lire"));
}
