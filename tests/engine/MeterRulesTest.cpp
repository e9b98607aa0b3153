/*
 * Checks the meterrules free functions against tables of boundary cases. These cover the delivery
 * verdict from integrated loudness and true peak against a target and threshold, the full-scale
 * test and mono-loss wording, the text formats for levels and lengths, the largest level in a
 * history, and the block length and whole-block count for a sample rate. Each table row carries
 * its expected results and a label that is printed when it fails.
 */
#include "engine/MeterRules.h"

#include <gtest/gtest.h>

using namespace meterrules;

TEST (MeterRules, DeliveryBoundaries)
{
    struct Case
    {
        const char* what;
        double integrated, truePeak, target, threshold;
        bool offTarget, over, passes;
    };
    // The rows pin the edges: ±1.0 LU from target passes while 1.05 fails; a peak equal to the
    // threshold passes; and −190 or lower counts as no reading, so it is never off target.
    const Case cases[] {
        { "on target, under the threshold", -14.0, -1.0, -14.0, -0.3, false, false, true },
        { "exactly 1.0 LU quiet passes", -15.0, -1.0, -14.0, -0.3, false, false, true },
        { "exactly 1.0 LU loud passes", -13.0, -1.0, -14.0, -0.3, false, false, true },
        { "1.05 LU quiet fails", -15.05, -1.0, -14.0, -0.3, true, false, false },
        { "1.05 LU loud fails", -12.95, -1.0, -14.0, -0.3, true, false, false },
        { "true peak equal to the threshold passes", -14.0, -0.3, -14.0, -0.3, false, false, true },
        { "0.01 dB above the threshold fails", -14.0, -0.29, -14.0, -0.3, false, true, false },
        { "silence: no loudness, no peak", -200.0, -200.0, -14.0, -0.3, false, false, true },
        { "-190 counts as missing", -190.0, -5.0, -14.0, -0.3, false, false, true },
        { "-189.9 is a reading, far off", -189.9, -5.0, -14.0, -0.3, true, false, false },
        { "silent loudness, peak over", -200.0, 0.5, -14.0, -0.3, false, true, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isOffTarget (c.integrated, c.target), c.offTarget) << c.what;
        EXPECT_EQ (isOverThreshold (c.truePeak, c.threshold), c.over) << c.what;
        EXPECT_EQ (passesDelivery (c.integrated, c.truePeak, c.target, c.threshold), c.passes) << c.what;
    }
}

TEST (MeterRules, FullScaleMonoVerdictAndTexts)
{
    // Only 0.0 dB counts as full scale; −0.01 does not.
    EXPECT_TRUE (isFullScale (0.0));
    EXPECT_FALSE (isFullScale (-0.01));

    // Both bounds are inclusive: a loss up to 1.5 holds up, up to 3.0 thins out, and anything
    // beyond collapses.
    const std::pair<double, const char*> mono[] {
        { 0.0, "HOLDS UP" }, { 1.5, "HOLDS UP" }, { 1.51, "THINS OUT" }, { 3.0, "THINS OUT" }, { 3.01, "COLLAPSES" },
    };
    for (auto [loss, word] : mono)
        EXPECT_STREQ (monoWord (loss), word) << loss;

    // −200 and −190 both give the placeholder; −0.04 rounds to "-0.0" in levelText, whereas
    // oneDecimal turns −0.0 into "0.0".
    EXPECT_EQ (levelText (-200.0, "-", " LUFS"), "-");
    EXPECT_EQ (levelText (-190.0, "--"), "--");
    EXPECT_EQ (levelText (-14.0, "-", " LUFS"), "-14.0 LUFS");
    EXPECT_EQ (levelText (-0.04, "-", " dBTP"), "-0.0 dBTP");
    EXPECT_EQ (oneDecimal (-0.0), "0.0");
    EXPECT_EQ (oneDecimal (6.26), "6.3");

    // Seconds are truncated (59.9 gives 0:59) and minutes never roll into hours (4503.7 gives
    // 75:03).
    const std::pair<double, const char*> lengths[] {
        { 0.0, "0:00" }, { 59.9, "0:59" }, { 187.0, "3:07" }, { 3600.0, "60:00" }, { 4503.7, "75:03" },
    };
    for (auto [seconds, text] : lengths)
        EXPECT_EQ (minutesSeconds (seconds), juce::String (text)) << seconds;
}

TEST (MeterRules, LargestLevelOfAHistory)
{
    // An empty history or one holding only −200 gives −200; otherwise the result is the maximum.
    EXPECT_EQ (largestLevel ({}), -200.0);
    EXPECT_EQ (largestLevel (juce::Array<float> { -200.0f, -200.0f }), -200.0);
    EXPECT_EQ (largestLevel (juce::Array<float> { -12.5f, -3.0f, -200.0f, -7.0f }), -3.0);
    EXPECT_EQ (largestLevel (juce::Array<float> { 0.5f }), 0.5);
}

TEST (MeterRules, BlocksAreATenthOfASecondAndOnlyWholeOnesCount)
{
    // round(rate x 0.1) samples, halves away from zero, at least one.
    const std::pair<double, juce::int64> lengths[] {
        { 48000.0, 4800 }, { 44100.0, 4410 }, { 11025.0, 1103 }, { 15.0, 2 }, { 5.0, 1 }, { 4.0, 1 }, { 1.0, 1 },
    };
    // Halves round away from zero: 11025 × 0.1 = 1102.5 gives 1103 and 15 × 0.1 = 1.5 gives 2,
    // while 4 × 0.1 = 0.4 would round to 0 and is raised to 1.
    for (auto [rate, samples] : lengths)
        EXPECT_EQ (blockLength (rate), samples) << rate;

    // A shorter last block is not a whole one.
    struct Case { juce::int64 length; double rate; juce::int64 whole; };
    // A whole block count is the floor of length over block length: 48001 / 4800 gives 10, 26400 /
    // 4800 = 5.5 gives 5, and a rate of 0 gives 0.
    const Case cases[] {
        { 48000, 48000.0, 10 }, { 48001, 48000.0, 10 }, { 47999, 48000.0, 9 }, { 26400, 48000.0, 5 },
        { 4800, 48000.0, 1 }, { 4799, 48000.0, 0 }, { 1, 48000.0, 0 }, { 0, 48000.0, 0 },
        { 11030, 11025.0, 10 }, { 11029, 11025.0, 9 }, { 4800, 0.0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wholeBlocks (c.length, c.rate), c.whole) << c.length << " samples at " << c.rate << " Hz";
}
