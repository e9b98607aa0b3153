// The gain that reaches the target, the true peak it leaves, and the largest gain the ceiling allows.

#include "measure/MeasureOutput.h"
#include "support/MeasurerRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace measureoutput;

namespace
{
    juce::String cellUnder (const MeasureResult& r, const Delivery& d, const char* title)
    {
        const auto columns = tableColumns (d.verdictInTable, d.preciseInTable);
        const auto cells = tableCells (r, d);
        for (size_t i = 0; i < columns.size(); ++i)
            if (juce::String (columns[i].title) == title)
                return cells[i];
        return "(no column " + juce::String (title) + ")";
    }
}

TEST (GainToTarget, FromTheFiguresOfAResult)
{
    MeasureResult r;
    r.record.measured = true;
    r.record.sampleRate = 48000.0;
    r.record.integratedLufs = -20.0f;
    r.record.truePeakLeftDbtp = r.record.truePeakRightDbtp = -6.0f;
    const Delivery d { -14.0, -0.3, true };

    const auto json = juce::JSON::parse (jsonObject (r, d));
    EXPECT_NEAR ((double) json["gainToTargetDb"], 6.0, 1e-9);
    EXPECT_NEAR ((double) json["truePeakAfterGainDbtp"], 0.0, 1e-9);
    EXPECT_NEAR ((double) json["gainLimitDb"], 5.7, 1e-9);
    EXPECT_EQ (cellUnder (r, d, "Gain"), "+6.0");

    // Louder than the target: the gain is a cut, and the limit only grows with a lower peak.
    r.record.integratedLufs = -9.5f;
    r.record.truePeakLeftDbtp = r.record.truePeakRightDbtp = 0.5f;
    const auto loud = juce::JSON::parse (jsonObject (r, d));
    EXPECT_NEAR ((double) loud["gainToTargetDb"], -4.5, 1e-9);
    EXPECT_NEAR ((double) loud["truePeakAfterGainDbtp"], -4.0, 1e-9);
    EXPECT_NEAR ((double) loud["gainLimitDb"], -0.8, 1e-6);
    EXPECT_EQ (cellUnder (r, d, "Gain"), "-4.5");

    // The precise true peak, when it was measured, is the one the gain is checked against.
    r.preciseTruePeakDbtp = 0.75f;
    const auto precise = juce::JSON::parse (jsonObject (r, d));
    EXPECT_NEAR ((double) precise["truePeakAfterGainDbtp"], -3.75, 1e-9);
    EXPECT_NEAR ((double) precise["gainLimitDb"], -1.05, 1e-6);

    // The table shows the gain only with the verdicts.
    EXPECT_EQ (cellUnder (r, { -14.0, -0.3, false }, "Gain"), "(no column Gain)");
}

TEST (GainToTarget, AMeasuredFile)
{
    // A -20 dBFS 1 kHz tone reads -20 LUFS; a smooth 4 ms swell that lifts one crest to -6 dBFS
    // sets the true peak and moves the loudness by a hundredth of a dB.
    testaudio::TempFolder folder;
    testaudio::Channels ch (2);
    testaudio::appendSine (ch, 48000, 10.0, 1000.0, testaudio::dbToGain (-20.0));
    constexpr int crest = 240012 + 96, width = 192;   // a crest of the tone, 5 s in
    const auto lift = testaudio::dbToGain (14.0) - 1.0;
    for (auto& channel : ch)
        for (int n = 0; n <= width; ++n)
            channel[(size_t) (crest - width / 2 + n)] *= (float) (1.0 + lift * 0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * n / width)));
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("tone.wav"), ch, 48000, 32));

    const auto run = measurerrun::run (folder, "--json --target -14 --threshold -0.3 tone.wav");
    ASSERT_EQ (run.status, 0) << run.err;
    const auto r = juce::JSON::parse (run.out)[0];
    EXPECT_NEAR ((double) r["integratedLufs"], -20.0, 0.05);
    EXPECT_NEAR ((double) r["truePeakDbtp"], -6.0, 0.05);
    EXPECT_NEAR ((double) r["gainToTargetDb"], 6.0, 0.05);
    EXPECT_NEAR ((double) r["truePeakAfterGainDbtp"], 0.0, 0.05);
    EXPECT_NEAR ((double) r["gainLimitDb"], 5.7, 0.05);

    const auto table = measurerrun::run (folder, "--target -14 tone.wav").out;
    EXPECT_TRUE (table.contains ("   Gain Verdict")) << table;
    EXPECT_TRUE (table.contains ("+6.0   CHECK")) << table;
}
