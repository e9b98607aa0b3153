// The settings the window follows: clamped wherever a value enters, written once after a quiet
// moment however many changes came before it, and whatever is unwritten at exit.
#include "settings/MeterSettings.h"

#include "support/MessagePump.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    struct Writes
    {
        std::vector<AppSettings> seen;
        MeterSettings::Store store() { return [this] (const AppSettings& s) { seen.push_back (s); }; }
    };
}

TEST (MeterSettings, FiftyKnobStepsGiveOneWriteAfterTheQuietMoment)
{
    Writes writes;
    // The quiet moment is long against any stall of a busy machine, and the drag lasts longer than it,
    // so a quiet timer not started again at each step would write during the drag.
    constexpr int quietMs = 1500;
    MeterSettings settings (AppSettings {}, writes.store(), quietMs);
    int told = 0;
    settings.onChanged = [&] { ++told; };

    // A drag: fifty steps, each a little while after the last, never a quiet moment between them.
    for (int step = 1; step <= 50; ++step)
    {
        settings.setThreshold (-0.1 * step);
        messagepump::pumpFor (50);
    }
    EXPECT_EQ (told, 50);
    EXPECT_TRUE (writes.seen.empty()) << "written during the drag";
    EXPECT_TRUE (settings.hasUnwrittenChanges());

    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! writes.seen.empty(); }, quietMs + 10000));
    messagepump::pumpFor (quietMs);
    ASSERT_EQ (writes.seen.size(), 1u);
    EXPECT_DOUBLE_EQ (writes.seen[0].threshold, -5.0);
    EXPECT_FALSE (settings.hasUnwrittenChanges());
}

TEST (MeterSettings, TheLastValueIsWrittenAtExit)
{
    Writes writes;
    {
        MeterSettings settings (AppSettings {}, writes.store(), 60000);
        settings.setTarget (-16.0);
        settings.setLastFolder ("/music/new");
        settings.setThreshold (-1.2);
        EXPECT_TRUE (writes.seen.empty());
    }
    ASSERT_EQ (writes.seen.size(), 1u);
    EXPECT_DOUBLE_EQ (writes.seen[0].target, -16.0);
    EXPECT_DOUBLE_EQ (writes.seen[0].threshold, -1.2);
    EXPECT_EQ (writes.seen[0].lastFolder, "/music/new");

    // Nothing changed: nothing to write at exit either.
    writes.seen.clear();
    {
        MeterSettings untouched (AppSettings {}, writes.store());
    }
    EXPECT_TRUE (writes.seen.empty());
}

TEST (MeterSettings, TheThresholdIsClampedWhereverItEnters)
{
    Writes writes;
    AppSettings stored;
    stored.threshold = -9.0;
    MeterSettings settings (stored, writes.store());
    EXPECT_EQ (settings.getThreshold(), -6.0);

    for (auto [set, kept] : { std::pair { 2.0, 0.0 }, { -7.5, -6.0 }, { -0.3, -0.3 }, { std::nan (""), -0.3 } })
    {
        settings.setThreshold (set);
        EXPECT_EQ (settings.getThreshold(), kept) << set;
    }
    // The target is not limited (the knob shows it within its range), but a number it must be.
    settings.setTarget (-40.0);
    EXPECT_EQ (settings.getTarget(), -40.0);
    settings.setTarget (std::nan (""));
    EXPECT_EQ (settings.getTarget(), -40.0);
}

// Written to the real file, atomically, and read back as the next start reads it.
TEST (MeterSettings, WritesTheFileTheNextStartReads)
{
    testaudio::TempFolder folder;
    const auto file = folder.getFile ("TonnikaSettings.json");
    {
        MeterSettings settings (file, 50);
        settings.setTarget (-23.0);
        settings.setThreshold (-1.0);
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! settings.hasUnwrittenChanges(); }, 5000));
        EXPECT_DOUBLE_EQ (AppSettings::load (file).target, -23.0);
        settings.setThreshold (-2.0);
    }
    const auto next = AppSettings::load (file);
    EXPECT_DOUBLE_EQ (next.target, -23.0);
    EXPECT_DOUBLE_EQ (next.threshold, -2.0);
}
