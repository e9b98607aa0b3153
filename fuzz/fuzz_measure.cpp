// The measurement driver over arbitrary bytes, through the readers the window uses.
//
// The input's first four bytes steer the run, the rest is the file:
//   [0] the reader: 0 the application's formats picking by the file's name, as the window does;
//       1 WAV, 2 AIFF, 3 FLAC, 4 FFmpeg's, each alone
//   [1] the file's extension (for the application's formats and FFmpeg's), from the table below
//   [2] the progress call that cancels the measurement (0: none), so that stops land anywhere,
//       the opening included
//   [3] the options: bit 0 every channel, bit 1 dual mono, bit 2 the precise true peak
// scripts/make-fuzz-corpus writes seeds in this form.
#include "ScratchFile.h"

#include "engine/AudioFormats.h"
#include "engine/FfmpegAudioFormat.h"
#include "engine/MeasureFile.h"

#include <cmath>

namespace
{
    const char* const extensions[] = { "wav", "aif", "aiff", "flac", "ogg", "mp3", "opus", "m4a", "wma", "wv",
                                       "mka", "caf", "w64", "ac3", "aac", "ape", "tta", "au", "mp2", "dsf",
                                       "bwf", "oga", "webm", "amr" };
    constexpr int numExtensions = (int) std::size (extensions);

    juce::AudioFormatManager& managerFor (int reader)
    {
        static const auto make = [] (int which)
        {
            auto m = std::make_unique<juce::AudioFormatManager>();
            switch (which)
            {
                case 1:  m->registerFormat (new juce::WavAudioFormat(), true); break;
                case 2:  m->registerFormat (new juce::AiffAudioFormat(), true); break;
                case 3:  m->registerFormat (new juce::FlacAudioFormat(), true); break;
                case 4:  m->registerFormat (new FfmpegAudioFormat(), true); break;
                default: registerAudioFormats (*m); break;
            }
            return m;
        };
        static std::unique_ptr<juce::AudioFormatManager> managers[] { make (0), make (1), make (2), make (3), make (4) };
        return *managers[reader];
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int reader = data[0] % 5;
    const auto extension = [&]() -> juce::String
    {
        switch (reader)
        {
            case 1: return "wav";
            case 2: return "aiff";
            case 3: return "flac";
            default: return extensions[data[1] % numExtensions];
        }
    }();
    const int cancelAt = data[2];
    MeasureFileOptions options;
    options.channels = (data[3] & 1) != 0 ? MeasureFileOptions::Channels::all : MeasureFileOptions::Channels::firstTwo;
    options.dualMono = (data[3] & 2) != 0;
    options.precisePeak = (data[3] & 4) != 0;

    const auto file = ScratchFile::write ("input." + extension, data + 4, size - 4);
    int calls = 0;
    ChannelFigures figures;
    const auto record = measureFileWithOptions (file.getFullPathName(), managerFor (reader), -1.0,
                                                [&] (double fraction)
                                                {
                                                    if (! (fraction >= 0.0 && fraction <= 1.0))
                                                        __builtin_trap();   // the window draws it as a bar
                                                    return cancelAt == 0 || ++calls < cancelAt;
                                                },
                                                options, &figures);
    // A record either says why it failed or holds figures the window and the measurer can print.
    if (record.measured ? record.errorText.isNotEmpty() : record.errorText.isEmpty())
        __builtin_trap();
    if (record.measured)
        for (auto figure : { record.integratedLufs, record.loudnessRangeLu, record.truePeakLeftDbtp,
                             record.truePeakRightDbtp, record.samplePeakMaxDbfs, record.monoLossLu,
                             record.sideToMidRatio, record.durationSeconds, record.sampleRate })
            if (! std::isfinite (figure))
                __builtin_trap();
    return 0;
}
