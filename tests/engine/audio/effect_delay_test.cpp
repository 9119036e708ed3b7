// The echo effect on a click: copies at their delays and levels.
#include "audio_test_util.h"
#include "engine/audio/audio_effect_delay.h"
#include "engine/audio/audio_math.h"

using namespace engine;

namespace {

TEST(AudioEffectDelayTest, ClickComesBackAtEachTap) {
    AudioEffectDelay echo;  // 0.16 s at -11 dB and 0.32 s at -17 dB
    std::vector<float> buf(size_t(44100) * 2, 0.0f);
    buf[0] = 1.0f;
    buf[1] = -0.5f;
    // In blocks, as the mixer calls it, so the ring wraps across calls.
    for (size_t at = 0; at < 44100; at += 512)
        echo.process(buf.data() + at * 2, int(std::min<size_t>(512, 44100 - at)), 44100.0);
    const size_t t1 = size_t(std::lround(0.16 * 44100)), t2 = size_t(std::lround(0.32 * 44100));
    EXPECT_FLOAT_EQ(buf[0], 1.0f);
    EXPECT_NEAR(buf[t1 * 2], db_to_linear(-11.0), 1e-6);
    EXPECT_NEAR(buf[t1 * 2 + 1], -0.5 * db_to_linear(-11.0), 1e-6);
    EXPECT_NEAR(buf[t2 * 2], db_to_linear(-17.0), 1e-6);
    double elsewhere = 0.0;
    for (size_t i = 1; i < 44100; ++i)
        if (i != t1 && i != t2) elsewhere = std::max(elsewhere, double(std::fabs(buf[i * 2])));
    EXPECT_EQ(elsewhere, 0.0);
}

TEST(AudioEffectDelayTest, TapsAndDryCanBeChanged) {
    AudioEffectDelay echo;
    echo.set_tap(1, false, 0.32, -17.0);
    echo.set_tap(0, true, 0.001, 0.0);
    echo.set_tap(5, true, 1.0, 0.0);  // no such tap: ignored
    echo.set_dry_db(AUDIO_SILENCE_DB);
    EXPECT_FALSE(echo.is_tap_active(1));
    EXPECT_FALSE(echo.is_tap_active(5));
    std::vector<float> buf(200, 0.0f);
    buf[0] = 1.0f;
    echo.process(buf.data(), 100, 44100.0);
    EXPECT_EQ(buf[0], 0.0f);
    EXPECT_FLOAT_EQ(buf[44 * 2], 1.0f);
}

}  // namespace
