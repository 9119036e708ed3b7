/*
 * Tests the image codecs from both sides. Files made by ImageMagick are decoded and probed at
 * chosen pixels, and pictures saved here are read back by this code or by ImageMagick. Damaged,
 * missing or impossible input must end in an empty image or an empty size, usually with an error
 * in the log. Log checks read a LogCapture created before the call under test, and files on disk
 * live in a TempDir that belongs to the test. The save tests install a file system that fails on
 * demand, then compare what is on disk with the picture saved before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/image/image_codec.h"
#include "engine/image/image_file.h"
#include "engine/io/faulty_file_system.h"
#include "engine/io/posix_file_system.h"
#include "tests/engine/image/magick_fixtures.h"

using namespace engine;
using pelko_test::magick;
using pelko_test::TempDir;

namespace {

// A failed read is recorded without stopping, because gtest's fatal assertions cannot be used in a
// function that returns a value. The caller then goes on with whatever is in `bytes`.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(read_image_file(path, bytes)) << path;
    return bytes;
}

struct PixelProbe {
    int x, y;
    // Pictures without alpha read back with ff in the low byte, and L8 repeats its grey in the
    // three colour bytes, as in 0x808080ff for grey.jpg.
    uint32_t rgba;  // expected 0xRRGGBBAA
    int tolerance;  // per channel (lossy formats)
};

struct OddFile {
    const char* name;
    const char* args;  // ImageMagick arguments before the output file
    int width, height;
    // The format expected after decoding, not the one stored in the file: the 1-bit PNG becomes
    // L8, the palette one RGB8, and 16-bit samples come down to RGBA8.
    ImageFormat format;
    std::vector<PixelProbe> probes;
};

// Compares each channel by itself, so an error in one byte cannot carry into the next. With tol 1,
// 0x66666680 matches 0x6666667f, although the two differ in the last byte. The casts to int keep
// the difference signed.
bool near(uint32_t a, uint32_t b, int tol) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tol) return false;
    return true;
}

// Built on the first call and kept until the program ends, so the reference stays valid. Expected
// values follow from the drawing arguments: alpha 0.6 in deep16.png is 0.6 * 255 = 153 = 0x99, and
// 40% grey is 102 = 0x66.
const std::vector<OddFile>& odd_files() {
    static const std::vector<OddFile> files = {
        {"bilevel.png",
         "-size 8x6 xc:white -fill black -draw 'rectangle 0,0 3,5' -type bilevel -depth 1",
         8,
         6,
         ImageFormat::L8,
         {{0, 0, 0x000000ff, 0}, {7, 5, 0xffffffff, 0}}},
        {"palette.png",
         "-size 9x7 xc:red -fill blue -draw 'rectangle 0,0 4,6' PNG8:",
         9,
         7,
         ImageFormat::RGB8,
         {{0, 0, 0x0000ffff, 0}, {8, 6, 0xff0000ff, 0}}},
        {"grey_alpha.png",
         "-size 6x4 xc:'graya(40%,0.5)' -depth 8 -define png:color-type=4",
         6,
         4,
         ImageFormat::RGBA8,
         {{5, 3, 0x66666680, 1}}},
        {"deep16.png",
         "-size 5x3 xc:'rgba(255,0,0,0.6)' -fill 'rgb(0,0,255)' -draw 'point 4,2' -depth 16 "
         "PNG64:",
         5,
         3,
         ImageFormat::RGBA8,
         {{0, 0, 0xff000099, 1}, {4, 2, 0x0000ffff, 0}}},
        {"interlaced.png",
         "-size 33x17 xc:'rgb(0,128,255)' -fill 'rgb(255,255,0)' -draw 'rectangle 20,0 32,16' "
         "-interlace PNG PNG24:",
         33,
         17,
         ImageFormat::RGB8,
         {{0, 0, 0x0080ffff, 0}, {32, 16, 0xffff00ff, 0}}},
        {"single.png",
         "-size 1x1 xc:'rgba(10,20,30,0.5)' PNG32:",
         1,
         1,
         ImageFormat::RGBA8,
         {{0, 0, 0x0a141e7f, 0}}},
        {"progressive.jpg",
         "-size 40x30 xc:'rgb(200,100,50)' -interlace JPEG -quality 95",
         40,
         30,
         ImageFormat::RGB8,
         {{0, 0, 0xc86432ff, 3}, {39, 29, 0xc86432ff, 3}}},
        {"grey.jpg",
         "-size 40x30 xc:gray50 -colorspace Gray",
         40,
         30,
         ImageFormat::L8,
         {{20, 15, 0x808080ff, 2}}},
    };
    return files;
}

}  // namespace

TEST(ImageCodec, DecodesOddFilesMadeByImageMagick) {
    PELKO_REQUIRE_MAGICK();
    TempDir dir;
    for (const OddFile& f : odd_files()) {
        // Adds the file name to each failure in this pass; otherwise a failed probe would not tell
        // which table entry it came from.
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        ASSERT_TRUE(magick(f.args, path));
        Image img = load_image(path);
        // The size is asserted, not just expected, because the probes below read pixels that exist
        // only at this size. A mismatch ends the whole test, including the entries still to come.
        ASSERT_EQ(img.width(), f.width);
        ASSERT_EQ(img.height(), f.height);
        EXPECT_EQ(img.format(), f.format);
        for (const PixelProbe& p : f.probes) {
            // On failure EXPECT_PRED3 prints its arguments in decimal, so the pixel is added in
            // hex, where the channels can be told apart.
            EXPECT_PRED3(near, img.get_pixel_rgba32(p.x, p.y), p.rgba, p.tolerance)
                << std::hex << img.get_pixel_rgba32(p.x, p.y) << " at " << std::dec << p.x << ","
                << p.y;
        }
        // The same bytes through the in-memory path give the same picture.
        EXPECT_EQ(decode_image(file_bytes(path), f.name), img);
        // The size reader looks for a PNG signature, so the JPEG entries skip this check.
        if (std::string(f.name).ends_with(".png")) {
            EXPECT_EQ(png_size_from_file(path), (ImageSize{f.width, f.height}));
        }
    }
}

// A sound interlaced PNG and progressive JPEG to damage.
class ImageDamagedFiles : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so both files are made afresh. A fatal failure
    // here keeps the test body from running, which lets the tests take the files for granted.
    void SetUp() override {
        PELKO_REQUIRE_MAGICK();
        png = dir.file("noise.png");
        jpg = dir.file("noise.jpg");
        ASSERT_TRUE(magick("-size 64x48 -seed 5 plasma:fractal -interlace PNG PNG32:", png));
        ASSERT_TRUE(magick("-size 64x48 -seed 5 plasma:fractal -interlace JPEG", jpg));
    }
    TempDir dir;
    std::string png, jpg;
};

TEST_F(ImageDamagedFiles, GiveAnErrorNeverACrash) {
    const std::vector<uint8_t> good_png = file_bytes(png), good_jpg = file_bytes(jpg);

    // Byte 1 is the 'P' of the PNG signature.
    std::vector<uint8_t> wrong_signature = good_png;
    wrong_signature[1] = 'Q';
    std::vector<uint8_t> huge_header = good_png;  // IHDR claims 100000 x 100000
    // Width starts at byte 16, after the 8-byte signature, the 4-byte chunk length and the 4-byte
    // chunk type; height follows at 20. Both are big-endian: 00 01 86 a0 is 100000.
    for (int off : {16, 20}) {
        huge_header[off] = 0x00;
        huge_header[off + 1] = 0x01;
        huge_header[off + 2] = 0x86;
        huge_header[off + 3] = 0xa0;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // 33 bytes are exactly the signature (8) and the IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC), so the PNG stops before any pixel data.
    const std::vector<Case> cases = {
        {"truncated png", {good_png.begin(), good_png.begin() + good_png.size() / 2}},
        {"png header only", {good_png.begin(), good_png.begin() + 33}},
        {"wrong signature", wrong_signature},
        {"absurd size in header", huge_header},
        {"jpeg header only", {good_jpg.begin(), good_jpg.begin() + 20}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count below belongs to this one decode.
        LogCapture log;
        Image img = decode_image(c.bytes, c.name);
        EXPECT_TRUE(img.is_empty());
        // Exactly one error: a refusal must not be silent, nor be reported again by a second
        // layer.
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.name));
    }
    // A truncated JPEG may decode as a grey-padded picture; it must never overrun.
    std::vector<uint8_t> cut_jpg(good_jpg.begin(), good_jpg.begin() + good_jpg.size() / 2);
    LogCapture log;
    Image partial = decode_image(cut_jpg, "cut.jpg");
    EXPECT_TRUE(partial.is_empty() || (partial.width() == 64 && partial.height() == 48));
}

// Bytes damaged anywhere, as on a failing card: the decoders must stay inside their buffers
// (the sanitizer build checks) and either refuse or give a picture of the header's size.
TEST_F(ImageDamagedFiles, RandomlyDamagedBytesNeverCrash) {
    // The fixed seed repeats the same damage in each run. Both files draw from this one generator,
    // so changing the number of draws for the PNG also changes the damage done to the JPEG.
    Random rng(1234);
    for (const std::string& path : {png, jpg}) {
        const std::vector<uint8_t> good = file_bytes(path);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bad = good;
            // One to four bytes are overwritten, in turn by round. A hit may land on the same
            // place twice or write the value already there, so a round can leave the file
            // unchanged.
            const int hits = 1 + round % 4;
            for (int i = 0; i < hits; ++i)
                bad[size_t(rng.randi_range(0, int64_t(bad.size()) - 1))] = uint8_t(rng.randi());
            // Rounds 0, 7, 14 and so on also cut the file, keeping at least one byte.
            if (round % 7 == 0) bad.resize(size_t(rng.randi_range(1, int64_t(bad.size()))));
            LogCapture log;
            Image img = decode_image(bad, path);
            if (img.is_empty()) {
                ++refused;
                EXPECT_EQ(log.count(LogLevel::Error), 1u);
            } else {
                // The damage may have changed the size in the header, so the picture is checked
                // against its own size and not against 64x48. An intact RGBA8 one would hold 64 *
                // 48 * 4 = 12288 bytes.
                EXPECT_TRUE(Image::is_valid_size(img.width(), img.height(), img.format()));
                EXPECT_EQ(img.data().size(),
                          size_t(img.width()) * img.height() * bytes_per_pixel(img.format()));
            }
        }
        // Shows that the damage reaches the decoder's checks; if every round decoded, the refusal
        // branch above would have tested nothing.
        EXPECT_GT(refused, 0) << path;
    }
}

TEST(ImageCodec, MissingFileIsLoggedWithItsPath) {
    LogCapture log;
    EXPECT_TRUE(load_image("/nonexistent/dir/picture.png").is_empty());
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "Image: fichier illisible: /nonexistent/dir/picture.png"));
    // The size reader reports the missing file through its result, an empty ImageSize.
    EXPECT_EQ(png_size_from_file("/nonexistent/dir/picture.png"), ImageSize{});
}

TEST(ImageCodec, PngHeaderSize) {
    // Signature, IHDR length 13, "IHDR", width 640, height 480.
    const std::vector<uint8_t> header = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n',
                                         0,    0,   0,   13,   'I',  'H',  'D',  'R',
                                         0,    0,   2,   0x80, 0,    0,    1,    0xe0};
    // The 24 bytes stop right after the height, so the reader must manage without the rest of the
    // chunk. 0x0280 is 640 and 0x01e0 is 480.
    EXPECT_EQ(png_size_from_header(header), (ImageSize{640, 480}));
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // Each case changes one byte of the good header, so a refusal can be traced to that field.
    for (const Case& c : std::vector<Case>{{"signature", 0, 0x88},
                                           {"chunk length", 11, 12},
                                           {"chunk type", 12, 'i'},
                                           {"zero width", 18, 0},
                                           {"width above 2^31-1", 16, 0x80}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = header;
        bad[c.offset] = c.value;
        // 640 is stored as 00 00 02 80. Clearing byte 18 alone would leave a valid width of 128,
        // so byte 19 has to go too.
        if (std::string(c.name) == "zero width") bad[19] = 0;
        EXPECT_EQ(png_size_from_header(bad), ImageSize{});
    }
    // One byte short: the last byte of the height is missing.
    EXPECT_EQ(png_size_from_header({header.begin(), header.begin() + 23}), ImageSize{});
}

TEST(ImageCodec, PngRoundTripKeepsEveryFormatExactly) {
    TempDir dir;
    for (ImageFormat format : {ImageFormat::L8, ImageFormat::RGB8, ImageFormat::RGBA8}) {
        Image img = Image::create(37, 23, Color::transparent(), format);
        // Values change along both axes, and alpha runs from 255 down to 197, so swapped channels,
        // shifted rows or lost alpha would show. Formats that hold less drop the rest here, before
        // the comparison.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.set_pixel_rgba32(x, y,
                                     uint32_t(x * 7) << 24 | uint32_t(y * 11) << 16 |
                                         uint32_t(x * y) << 8 | uint32_t(255 - x - y));
        std::vector<uint8_t> png = encode_png(img);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(png_size_from_header(png), (ImageSize{37, 23}));
        EXPECT_EQ(decode_image(png), img);
        // The same name serves all three formats, so the second and third saves replace an
        // existing file.
        const std::string path = dir.file("round.png");
        ASSERT_TRUE(save_png(img, path, 9));
        EXPECT_EQ(load_image(path), img);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

TEST(ImageCodec, PngWrittenByUsIsReadByImageMagick) {
    PELKO_REQUIRE_MAGICK();
    TempDir dir;
    Image img = Image::create(5, 4, Color::from_rgba8(10, 200, 30, 128));
    const std::string path = dir.file("ours.png"), back = dir.file("back.png");
    ASSERT_TRUE(save_png(img, path));
    // -flop mirrors left to right. The picture has a single colour, so the mirrored copy must
    // still equal the original.
    ASSERT_TRUE(magick("'" + path + "' -flop PNG32:", back));
    EXPECT_EQ(load_image(back), img);
}

/// A private user folder behind a file system that fails chosen calls, installed as files(),
/// and two pictures to write over each other.
struct FaultyPictureFolder {
    // The order of the members matters: each of the first four is built from the one before it,
    // and they are destroyed in reverse, so the scope ends while the file systems it refers to
    // still exist.
    TempDir dir;
    PosixFileSystem posix{FileRoots{dir.file("res"), dir.file("user")}};
    FaultyFileSystem faulty{posix};
    ScopedFileSystem scope{faulty};
    const Image first = Image::create(4, 3, Color(1, 0, 0));
    const Image second = Image::create(4, 3, Color(0, 0, 1));
};

// Pictures go through the file-system seam: user:// addressing works, and a failed write,
// sync or rename leaves the previous picture whole and no temporary file behind.
TEST(ImageCodec, SavingThroughTheFileSystemNeverLeavesAHalfPicture) {
    FaultyPictureFolder f;
    // The names bind by position and refer to the members of f without copying. Reordering or
    // adding a member in the struct means changing this line too.
    auto& [dir, posix, faulty, scope, first, second] = f;
    ASSERT_TRUE(save_png(first, "user://drawings/a.png"));
    EXPECT_EQ(load_image(dir.file("user/drawings/a.png")), first);
    EXPECT_EQ(png_size_from_file("user://drawings/a.png"), (ImageSize{4, 3}));
    // A failing Close counts as a failed save as well, because a write error may surface only
    // there.
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Sync, FileOp::Close, FileOp::Rename}) {
        SCOPED_TRACE(int(op));
        faulty.clear_faults();
        faulty.fail({op, 1, "a.png"});
        LogCapture log;
        EXPECT_FALSE(save_png(second, "user://drawings/a.png"));
        EXPECT_TRUE(
            log.contains(LogLevel::Error, "Image: ecriture impossible: user://drawings/a.png"));
        // Lifted before reading back, so that the fault cannot disturb the check itself.
        faulty.clear_faults();
        EXPECT_EQ(load_image("user://drawings/a.png"), first);
        // Asks the real file system directly, past the faulty layer.
        EXPECT_FALSE(posix.exists("user://drawings/a.png.tmp"));
    }
    // The file is intact here; a failing read must give the same error as a missing file.
    faulty.fail({FileOp::Read, 1, "a.png"});
    LogCapture log;
    EXPECT_TRUE(load_image("user://drawings/a.png").is_empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "Image: fichier illisible: user://drawings/a.png"));
}

// A thumbnail-like picture skips the syncs but keeps the temporary name and the rename.
TEST(ImageCodec, AReplaceablePictureIsNotSyncedYetNeverHalfWritten) {
    FaultyPictureFolder f;
    auto& [dir, posix, faulty, scope, first, second] = f;
    const auto replaceable = WriteDurability::Replaceable;
    faulty.fail({FileOp::Sync, 0, "b.png"});
    ASSERT_TRUE(save_png(first, "user://b.png", 6, replaceable));
    // The fault on Sync is armed but must not be hit: zero failures shows that this save made no
    // matching sync call.
    EXPECT_EQ(faulty.failures(), 0);
    EXPECT_EQ(load_image("user://b.png"), first);
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Close, FileOp::Rename}) {
        SCOPED_TRACE(int(op));
        faulty.clear_faults();
        faulty.fail({op, 1, "b.png"});
        EXPECT_FALSE(save_png(second, "user://b.png", 6, replaceable));
        faulty.clear_faults();
        EXPECT_EQ(load_image("user://b.png"), first);
        EXPECT_FALSE(posix.exists("user://b.png.tmp"));
    }
    // Every save in the loop was refused, so this one proves that replacing still works once the
    // faults are gone.
    ASSERT_TRUE(save_png(second, "user://b.png", 6, replaceable));
    EXPECT_EQ(load_image("user://b.png"), second);
}

TEST(ImageCodec, EncodeAndSaveRefuseEmptyOrUnwritable) {
    TempDir dir;
    const std::string blocker = dir.file("plain_file");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // save is tried.
    std::ofstream(blocker) << "x";
    const std::string target = blocker + "/out.png";  // a folder that can never be made
    LogCapture log;
    EXPECT_TRUE(encode_png(Image()).empty());
    EXPECT_FALSE(save_png(Image::create(2, 2), target));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Image: ecriture impossible: " + target));
}

TEST(ImageCodec, SvgRendersAtTheRequestedSizeWithStraightAlpha) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 20 10'>"
        "<rect x='0' y='0' width='10' height='10' fill='#ff8000' fill-opacity='0.5'/>"
        "<rect x='10' y='0' width='10' height='10' fill='#0000ff'/></svg>";
    // Only a view: `svg` must outlive it, as it is used for all the renders below.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(svg.data()), svg.size());

    Image natural = decode_svg(bytes);
    ASSERT_EQ(natural.width(), 20);
    ASSERT_EQ(natural.height(), 10);
    // Four times the natural size puts the border between the rectangles at x = 40. The probes at
    // x = 10 and x = 70 are well clear of its blended edge.
    Image big = decode_svg(bytes, 80, 40);
    ASSERT_EQ(big.width(), 80);
    ASSERT_EQ(big.height(), 40);
    // Half-transparent orange comes back straight, not darkened by cairo's premultiplication.
    EXPECT_PRED3(near, big.get_pixel_rgba32(10, 20), 0xff800080u, 2);
    // Exact, because opaque pixels lose nothing when the premultiplication is undone.
    EXPECT_EQ(big.get_pixel_rgba32(70, 20), 0x0000ffffu);
    // A height of 0 is worked out from the width: 40 / 20 * 10 = 20.
    Image by_width = decode_svg(bytes, 40, 0);
    EXPECT_EQ(by_width.height(), 20);

    LogCapture log;
    const std::string junk = "<svg><rect";
    EXPECT_TRUE(decode_svg({reinterpret_cast<const uint8_t*>(junk.data()), junk.size()}, 10, 10)
                    .is_empty());
    // Valid markup this time, refused for its width.
    EXPECT_TRUE(decode_svg(bytes, 100000, 10).is_empty());
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}
