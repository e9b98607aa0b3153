// One file, one set of figures: the same integrated loudness, true peak and highest momentary and
// short-term loudness, to the tenth shown, wherever they are shown — the file table, the Loudness
// page with the marker at the end, the text report and tonnika-measure's JSON and table.
#include "ReportTestSupport.h"

#include "build/BuildInfo.h"
#include "panel/FileTableCells.h"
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
    }
}

TEST (Agreement, EveryPlaceShowsTheSameFiguresToTheTenth)
{
    testaudio::TempFolder folder;
    writeSignals (folder);
    const juce::StringArray names { "case3.wav", "case4.wav", "case5.wav", "case10.wav", "case13.wav", "speech.wav" };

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
    // The tone cases read as the standard says.
    EXPECT_EQ (table["case3.wav"].integrated, "-23.0");
    EXPECT_EQ (table["case5.wav"].integrated, "-23.0");
    EXPECT_EQ (json["case10.wav"].maxShortTerm, "-23.0");
    EXPECT_EQ (json["case13.wav"].maxMomentary, "-23.0");
}
