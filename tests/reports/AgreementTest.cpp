// One file, one set of figures: the same integrated loudness, true peak and highest momentary and
// short-term loudness, to the tenth shown, wherever they are shown — the file table, the Loudness
// page with the marker at the end, the text report and tonnika-measure's JSON and table.
#include "ReportTestSupport.h"

#include "build/BuildInfo.h"
#include "engine/DeliveryPresets.h"
#include "panel/FileTableCells.h"
#include "panel/OptionsMenu.h"
#include "panel/PanelTestHelpers.h"
#include "reports/TextReport.h"

#include <map>
#include <regex>

namespace
{
    // The first number with one decimal in a text ("-14.2 LUFS" gives -14.2).
    juce::String tenths (const juce::String& text)
    {
        std::smatch m;
        const auto s = text.toStdString();
        return std::regex_search (s, m, std::regex ("-?[0-9]+\\.[0-9]")) ? juce::String (m.str()) : juce::String ("none");
    }

    struct Shown
    {
        juce::String integrated, truePeak, maxMomentary, maxShortTerm;
    };

    // Something else in every channel of a wide file: noise at its own level and seed, and a 50 Hz
    // tone of `lfe` in the low-frequency channel.
    void writeWide (const testaudio::TempFolder& folder, const char* name, const juce::AudioChannelSet& layout, double lfe)
    {
        const double rate = 48000.0;
        testaudio::Channels channels ((size_t) layout.size());
        for (int c = 0; c < layout.size(); ++c)
        {
            testaudio::Channels one (1);
            if (layout.getTypeOfChannel (c) == juce::AudioChannelSet::LFE)
                testaudio::appendSine (one, rate, 8.0, 50.0, lfe);
            else
                testaudio::appendNoise (one, rate, 8.0, testaudio::dbToGain (-14.0 - 2.5 * c), 60 + c);
            channels[(size_t) c] = one[0];
        }
        EXPECT_TRUE (testaudio::writeWavWithLayout (folder.getFile (name), channels, rate, layout)) << name;
    }

    // Programme-like signals made here: EBU Tech 3341 cases 3, 4, 5, 10 and 13 (1 kHz tone
    // segments), and speech-like noise bursts with pauses.
    void writeSignals (const testaudio::TempFolder& folder)
    {
        const double rate = 48000.0;
        using Segments = std::vector<std::pair<double, double>>;
        const auto tones = [&] (const char* name, const Segments& segments)
        {
            testaudio::Channels ch (2);
            for (auto [seconds, db] : segments)
                testaudio::appendSine (ch, rate, seconds, 1000.0, testaudio::dbToGain (db));
            testaudio::writeWav (folder.getFile (name), ch, rate, 24);
        };
        tones ("case3.wav", { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } });
        tones ("case4.wav", { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } });
        tones ("case5.wav", { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } });
        Segments case10, case13;
        for (int i = 0; i < 7; ++i)   // 3 s steps, the highest short-term window on one of them
            case10.push_back ({ 3.0, i == 4 ? -23.0 : -30.0 + i });
        for (int i = 0; i < 25; ++i)  // 0.4 s steps, the highest momentary window on one of them
            case13.push_back ({ 0.4, i == 12 ? -23.0 : -36.0 + (i % 5) });
        tones ("case10.wav", case10);
        tones ("case13.wav", case13);

        testaudio::Channels speech (2);
        for (int i = 0; i < 12; ++i)
        {
            testaudio::appendNoise (speech, rate, 0.6 + 0.13 * (i % 5), testaudio::dbToGain (-14.0 - (i % 4) * 2.5), 40 + i);
            testaudio::appendSilence (speech, rate, 0.25 + 0.11 * (i % 3));
        }
        testaudio::writeWav (folder.getFile ("speech.wav"), speech, rate, 24);

        writeWide (folder, "five-one.wav", juce::AudioChannelSet::create5point1(), 0.9);
        juce::AudioChannelSet sevenOne;   // L R C LFE Ls Rs Lss Rss, as WAV and FFmpeg lay out 7.1
        for (auto t : { juce::AudioChannelSet::left, juce::AudioChannelSet::right, juce::AudioChannelSet::centre,
                        juce::AudioChannelSet::LFE, juce::AudioChannelSet::leftSurround, juce::AudioChannelSet::rightSurround,
                        juce::AudioChannelSet::leftSurroundSide, juce::AudioChannelSet::rightSurroundSide })
            sevenOne.addChannel (t);
        writeWide (folder, "seven-one.wav", sevenOne, 0.9);
    }
}

TEST (Agreement, EveryPlaceShowsTheSameFiguresToTheTenth)
{
    testaudio::TempFolder folder;
    writeSignals (folder);
    const juce::StringArray names { "case3.wav", "case4.wav", "case5.wav", "case10.wav", "case13.wav", "speech.wav",
                                    "five-one.wav", "seven-one.wav" };

    // The window: the file table, and the Loudness page with the marker at each file's end.
    auto panel = paneltest::makePanel (folder);
    juce::StringArray paths;
    for (auto& n : names)
        paths.add (folder.getFile (n).getFullPathName());
    panel->enqueuePaths (paths);
    ASSERT_TRUE (paneltest::pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == names.size(); }, 120000));

    std::map<juce::String, Shown> table, page, text, json, measurerTable;
    std::vector<SharedMeasurement> records;
    for (int row = 0; row < panel->getNumRows(); ++row)
    {
        const auto record = panel->getQueue().get (row);
        ASSERT_TRUE (record->measured) << record->errorText;
        records.push_back (record);
        const auto cell = [&] (int column) { return filetable::cell (*record, column, panel->getTarget(), panel->getThreshold()).text; };
        table[record->fileName] = { tenths (cell (filetable::integratedColumn)), tenths (cell (filetable::truePeakColumn)), {}, {} };

        panel->getFileTable().selectRow (row);
        panel->getTransport().seekTo (record->durationSeconds);
        const auto reading = panel->getLoudnessPage().currentReadings();
        page[record->fileName] = { tenths (meterrules::oneDecimal (reading.integrated)),
                                   tenths (meterrules::oneDecimal (reading.truePeak)), {}, {} };
    }

    // The text report of the Files page over every row.
    const auto snapshot = ReportSnapshot::forFiles (records, reportkinds::deliveryCheck, -14.0, -0.3, reporttest::fixedTime());
    ASSERT_TRUE (snapshot.has_value());
    for (auto& line : juce::StringArray::fromLines (textreport::reportText (*snapshot)))
        for (auto& n : names)
            if (line.startsWith (n + " "))
                // File 34, Length 14, then Integrated and True peak after Range, 14 each.
                text[n] = { tenths (line.substring (48, 62)), tenths (line.substring (76, 90)), {}, {} };

    // The measurer, as JSON and as its table.
    const auto measurer = [&] (const juce::String& args)
    {
        const auto out = folder.getFile ("out.txt");
        testaudio::run ("cd '" + folder.get().getFullPathName() + "' && '" TONNIKA_BINARY_DIR "/tonnika-measure' " + args
                        + " " + names.joinIntoString (" ") + " > '" + out.getFullPathName() + "'");
        return out.loadFileAsString();
    };
    const auto parsed = juce::JSON::parse (measurer ("--json"));
    ASSERT_TRUE (parsed.isArray());
    for (auto& result : *parsed.getArray())
    {
        const auto shown = [&] (const char* field) { return tenths (meterrules::oneDecimal ((double) result[field])); };
        json[result["fileName"].toString()] = { shown ("integratedLufs"), shown ("truePeakDbtp"),
                                                shown ("maxMomentaryLufs"), shown ("maxShortTermLufs") };
    }
    for (auto& line : juce::StringArray::fromLines (measurer ("")))
    {
        auto cells = juce::StringArray::fromTokens (line, " ", {});
        cells.removeEmptyStrings();
        if (cells.size() < 12 || ! names.contains (cells[cells.size() - 1]))
            continue;
        // Integrated, LRA, TruePeak, Peak, Overs, MaxM, MaxS, ...
        measurerTable[cells[cells.size() - 1]] = { tenths (cells[0]), tenths (cells[2]), tenths (cells[5]), tenths (cells[6]) };
    }

    for (auto& record : records)
    {
        const auto& n = record->fileName;
        SCOPED_TRACE (n.toStdString());
        const auto integrated = meterrules::oneDecimal (record->integratedLufs);
        const auto truePeak = meterrules::oneDecimal (meterrules::truePeak (*record));
        const std::pair<const char*, std::map<juce::String, Shown>*> places[] {
            { "file table", &table }, { "Loudness page", &page }, { "text report", &text },
            { "measurer JSON", &json }, { "measurer table", &measurerTable } };
        for (auto& [where, place] : places)
        {
            ASSERT_EQ (place->count (n), 1u) << where;
            EXPECT_EQ ((*place)[n].integrated, integrated) << where;
            EXPECT_EQ ((*place)[n].truePeak, truePeak) << where;
        }
        for (auto& [where, place] : { places[3], places[4] })
        {
            EXPECT_EQ ((*place)[n].maxMomentary, meterrules::oneDecimal (meterrules::largestLevel (record->momentaryHistory))) << where;
            EXPECT_EQ ((*place)[n].maxShortTerm, meterrules::oneDecimal (meterrules::largestLevel (record->shortTermHistory))) << where;
        }
    }
    // Wide files are measured over every channel and say so.
    for (auto& record : records)
        if (record->fileName.contains ("-one"))
        {
            EXPECT_TRUE (record->measuresAllChannels()) << record->fileName;
            EXPECT_EQ (meterrules::channelsText (*record), record->fileName == "five-one.wav" ? "5.1" : "7.1");
        }
    // The tone cases read as the standard says.
    EXPECT_EQ (table["case3.wav"].integrated, "-23.0");
    EXPECT_EQ (table["case5.wav"].integrated, "-23.0");
    EXPECT_EQ (json["case10.wav"].maxShortTerm, "-23.0");
    EXPECT_EQ (json["case13.wav"].maxMomentary, "-23.0");
}

// The level of the low-frequency channel changes no loudness figure the window shows; the table
// names the layout, and the report says how the file was measured.
TEST (Agreement, TheLfeChangesNoLoudnessAndTheLayoutIsNamed)
{
    testaudio::TempFolder folder;
    writeWide (folder, "loud-lfe.wav", juce::AudioChannelSet::create5point1(), 0.9);
    writeWide (folder, "quiet-lfe.wav", juce::AudioChannelSet::create5point1(), 0.02);

    auto panel = paneltest::makePanel (folder);
    panel->enqueuePaths ({ folder.getFile ("loud-lfe.wav").getFullPathName(), folder.getFile ("quiet-lfe.wav").getFullPathName() });
    ASSERT_TRUE (paneltest::pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == 2; }, 60000));

    juce::StringArray shown[2];
    for (int row = 0; row < 2; ++row)
    {
        const auto record = panel->getQueue().get (row);
        ASSERT_TRUE (record->measured) << record->errorText;
        for (int column : { filetable::channelsColumn, filetable::integratedColumn, filetable::rangeColumn })
            shown[row].add (filetable::cell (*record, column, panel->getTarget(), panel->getThreshold()).text);
        panel->getFileTable().selectRow (row);
        panel->getTransport().seekTo (record->durationSeconds);
        const auto reading = panel->getLoudnessPage().currentReadings();
        shown[row].add (meterrules::oneDecimal (reading.integrated));
        shown[row].add (meterrules::oneDecimal (reading.shortTerm));
        shown[row].add (meterrules::oneDecimal (reading.momentary));
    }
    EXPECT_EQ (shown[0][0], "5.1");
    EXPECT_EQ (shown[0].joinIntoString (" | "), shown[1].joinIntoString (" | "));
    EXPECT_EQ (panel->getQueue().get (0)->momentaryHistory, panel->getQueue().get (1)->momentaryHistory);
    const auto loud = panel->getQueue().get (0), quiet = panel->getQueue().get (1);
    EXPECT_GT (meterrules::channelTruePeak (*loud, 3), meterrules::channelTruePeak (*quiet, 3) + 30.0);
    EXPECT_EQ (meterrules::truePeak (*loud), meterrules::channelTruePeak (*loud, 3));   // the LFE's peak still counts

    const auto snapshot = ReportSnapshot::forFiles (panel->getQueue().collect ({}), reportkinds::deliveryCheck, -14.0, -0.3,
                                                    reporttest::fixedTime());
    ASSERT_TRUE (snapshot.has_value());
    const auto text = textreport::reportText (*snapshot);
    EXPECT_TRUE (text.contains ("\nMeasuring  5.1, all channels, ITU-R BS.1770-5 weights\n")) << text;
    EXPECT_TRUE (text.contains ("\nloud-lfe.wav  (5.1) ")) << text;
}

// One table of delivery presets serves both tools: the measurer's --preset and the window's Options
// menu each set the target and threshold it lists.
TEST (Agreement, OneTableOfPresetsServesBothTools)
{
    struct Expected { const char* name; double target, threshold; };
    const Expected table[] { { "streaming", -14.0, -1.0 }, { "apple", -16.0, -1.0 },
                             { "ebu-r128", -23.0, -1.0 }, { "atsc-a85", -24.0, -2.0 } };
    const auto& presets = deliverypresets::all();
    ASSERT_EQ (presets.size(), std::size (table));

    testaudio::TempFolder folder;
    testaudio::Channels tone (2);
    testaudio::appendSine (tone, 48000.0, 1.0, 1000.0, 0.1);
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("tone.wav"), tone, 48000.0));
    auto panel = paneltest::makePanel (folder);

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& expected = table[i];
        SCOPED_TRACE (expected.name);
        EXPECT_STREQ (presets[i].name, expected.name);

        // The measurer.
        const auto out = folder.getFile ("preset.json");
        testaudio::run ("cd '" + folder.get().getFullPathName() + "' && '" TONNIKA_BINARY_DIR "/tonnika-measure' --json --preset "
                        + juce::String (expected.name) + " tone.wav > '" + out.getFullPathName() + "'");
        const auto result = juce::JSON::parse (out.loadFileAsString())[0];
        EXPECT_EQ ((double) result["target"], expected.target);
        EXPECT_EQ ((double) result["threshold"], expected.threshold);

        // The window.
        const auto items = optionsmenu::items (panel->getSettings().getMeasuring(), panel->getTarget(), panel->getThreshold());
        const auto item = std::find_if (items.begin(), items.end(),
                                        [&] (const optionsmenu::Item& it) { return it.text.startsWith (juce::String (expected.name) + " "); });
        ASSERT_NE (item, items.end());
        panel->chooseOption (item->id);
        EXPECT_EQ (panel->getTarget(), expected.target);
        EXPECT_EQ (panel->getThreshold(), expected.threshold);
    }
}
