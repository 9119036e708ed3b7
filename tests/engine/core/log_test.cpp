/*
 * Sends lines at different levels and checks them first in a LogCapture, then on the real output
 * streams.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Log, PlainLinesGoToStandardOutputAsWrittenAndAreCapturedWithTheirLevel) {
    {
        // Lives only in this block, so it's gone before the standard streams are captured below.
        LogCapture log;
        log_plain("WARNING: Fiche animale dupliquee ignoree: a.json");
        log_warning("Composant: avertissement");
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Plain);
        EXPECT_EQ(log.lines()[0].text, "WARNING: Fiche animale dupliquee ignoree: a.json");
        EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log_plain("\u26a0\ufe0f Coloriage sans id ignore: x.json");
    log_warning("Composant: sur stderr");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // A plain line gets a line end and no prefix; a warning gets its prefix and goes to standard
    // error.
    EXPECT_EQ(out, "\u26a0\ufe0f Coloriage sans id ignore: x.json\n");
    EXPECT_EQ(err, "WARNING: Composant: sur stderr\n");
}
