#pragma once

#include "engine/MeasureFile.h"
#include "panel/MainComponent.h"
#include "signup/FirstRunMarker.h"
#include "support/MessagePump.h"
#include "support/TestAudio.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace paneltest
{
    using messagepump::pumpUntil;
    inline void pump (int ms) { messagepump::pumpFor (ms); }

    // A panel whose settings file and first-run marker both live in `folder`, for a returning
    // user: the one-time sign-up offer would cover the panel under test.
    inline std::unique_ptr<MainComponent> makePanel (const testaudio::TempFolder& folder)
    {
        firstRunMarker::write (firstRunMarker::markerFile (folder.get()), juce::Time::getCurrentTime());
        return std::make_unique<MainComponent> (folder.getFile ("settings.json"), folder.get());
    }

    // The file table's model, which takes the table's clicks and keys.
    inline juce::TableListBoxModel& tableModel (MainComponent& panel)
    {
        return *panel.getFileTable().getTableListBoxModel();
    }

    // The panel in a window of its own, as the application shows it.
    class PanelWindow : public juce::DocumentWindow
    {
    public:
        explicit PanelWindow (MainComponent& panel)
            : juce::DocumentWindow ("Tonnika Offline test", juce::Colour (0xffe4e0da),
                                    juce::DocumentWindow::closeButton, true)
        {
            setUsingNativeTitleBar (true);
            setContentNonOwned (&panel, true);
            setResizable (false, false);
            setTopLeftPosition (20, 20);
            setVisible (true);
        }
    };

    // A stereo 1 kHz sine of `seconds` at `peakDb` dBFS, written as WAV (32 bits: float).
    inline juce::File writeSine (const testaudio::TempFolder& folder, const juce::String& name,
                                 double seconds, double peakDb, double sampleRate = 48000.0, int bits = 32)
    {
        testaudio::Channels ch (2);
        testaudio::appendSine (ch, sampleRate, seconds, 1000.0, testaudio::dbToGain (peakDb));
        auto file = folder.getFile (name);
        testaudio::writeWav (file, ch, sampleRate, bits);
        return file;
    }

    inline juce::File writeSilence (const testaudio::TempFolder& folder, const juce::String& name, double seconds)
    {
        testaudio::Channels ch (2);
        testaudio::appendSilence (ch, 48000.0, seconds);
        auto file = folder.getFile (name);
        testaudio::writeWav (file, ch, 48000.0, 16);
        return file;
    }

    inline juce::File writeGarbage (const testaudio::TempFolder& folder, const juce::String& name)
    {
        auto file = folder.getFile (name);
        file.replaceWithText ("RIFF this is not audio at all");
        return file;
    }

    // The real driver, slowed by a millisecond per 100 ms block, so that stops land inside files
    // however fast the engine gets.
    inline MeasuringQueue::Measurer slowedMeasurer()
    {
        return [] (const juce::String& path, juce::AudioFormatManager& formats, double threshold, const MeasureFileOptions& options,
                   const std::function<bool (double)>& progress)
        {
            return measureFileWithOptions (path, formats, threshold, [&progress] (double fraction)
            {
                juce::Thread::sleep (1);
                return progress (fraction);
            }, options, nullptr);
        };
    }

    // What the driver returns for a file whose measurement was called off.
    inline FileMeasurement cancelledRecord (const juce::String& path)
    {
        FileMeasurement record;
        record.path = path;
        record.errorText = "Cancelled.";
        return record;
    }

    // Stands in for files whose opening is slow, as a long file's is while the reader counts its
    // samples: while a file opens, the progress callback is asked every 100 ms whether to go on,
    // and a "no" ends the opening at once with a "Cancelled." record. Once open, the real driver
    // measures the file. It must outlive the panel it is given to.
    class SlowOpening
    {
    public:
        explicit SlowOpening (int ms) : openingMs (ms) {}

        std::atomic<int> openingMs;
        std::atomic<int> opening { 0 }, cancelled { 0 };

        MeasuringQueue::Measurer get()
        {
            return [this] (const juce::String& path, juce::AudioFormatManager& formats, double threshold, const MeasureFileOptions& options,
                           const std::function<bool (double)>& progress)
            {
                ++opening;
                for (const auto end = juce::Time::getMillisecondCounterHiRes() + openingMs;
                     juce::Time::getMillisecondCounterHiRes() < end;)
                {
                    if (! progress (0.0))
                    {
                        ++cancelled;
                        return cancelledRecord (path);
                    }
                    juce::Thread::sleep (100);
                }
                return MeasuringQueue::windowMeasurer() (path, formats, threshold, options, progress);
            };
        }
    };

    // A measurer that holds every file until the gate opens, answering the worker's cancel checks
    // meanwhile like a file that takes long to read; then it measures with the real driver.
    // It must outlive the panel it is given to.
    class GatedMeasurer
    {
    public:
        std::atomic<bool> open { false };
        std::atomic<int> entered { 0 };

        MeasuringQueue::Measurer get()
        {
            return [this] (const juce::String& path, juce::AudioFormatManager& formats, double threshold, const MeasureFileOptions& options,
                           const std::function<bool (double)>& progress)
            {
                ++entered;
                while (! open)
                {
                    if (! progress (0.0))
                        return cancelledRecord (path);
                    juce::Thread::sleep (2);
                }
                return MeasuringQueue::windowMeasurer() (path, formats, threshold, options, progress);
            };
        }
    };
}
