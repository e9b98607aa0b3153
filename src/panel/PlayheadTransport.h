#pragma once

#include "engine/FileMeasurement.h"
#include "panel/OverlayAudio.h"

#include <functional>

// The silent playhead: a marker walked through a finished measurement at 1, 4 or 16 times real
// time, so the pages can show the readings up to it. The panel's 100 ms timer drives it through
// `advance`, which moves the marker by the real time elapsed on a high-resolution clock (so the
// timer's jitter does not change the speed). While it runs on the Levels page, the 100 ms of the
// file's own audio at the marker is shown on the stereo-image scope, read ahead of the marker on a
// thread of its own. Message thread only.
class PlayheadTransport
{
public:
    // Milliseconds on a high-resolution clock; 0 is never a real reading.
    using Clock = std::function<double()>;

    explicit PlayheadTransport (Clock = [] { return juce::Time::getMillisecondCounterHiRes(); });

    // The record the marker walks through, or none. Stops the marker at 0 and opens the file's
    // audio for the scope (in the background).
    void setRecord (SharedMeasurement);
    const SharedMeasurement& getRecord() const noexcept { return record; }

    // The buttons. Rewind keeps a running marker running, from 0; stop puts it back to 0, hidden;
    // play runs a stopped marker and pauses a running one where it is.
    void rewind();
    void stop();
    void playPause();
    // Leaving the pages: the marker stops where it is.
    void pause();
    // A click on a chart: the marker moves there (within the file), running or not.
    void seekTo (double seconds);

    // 0, 1, 2 for 1x, 4x, 16x (clamped).
    void setSpeedIndex (int);
    static double speedFor (int index) noexcept;

    // The timer's step: moves a running marker on a page where it walks (`markerWalks`) and stops it
    // at the file's end, and hands on the audio under it where it is shown (`readsAudio`); on any
    // other page the next move starts afresh.
    void advance (bool markerWalks, bool readsAudio);

    double getPlayheadSeconds() const noexcept { return playheadSeconds; }
    bool isPlaying() const noexcept { return playing; }
    // The pages show readings up to the marker while it runs or stands past the start.
    bool isMarkerActive() const noexcept { return playing || playheadSeconds > 0.0; }

    // After any change of position or running state.
    std::function<void()> onChanged;
    // The audio at the marker for the scope; a count of 0 empties it (whenever the marker is not
    // running, or nothing can be read).
    std::function<void (const float* left, const float* right, int count)> onOverlay;

    OverlayAudio& getOverlayAudio() noexcept { return audio; }

private:
    void readOverlay();
    void changed();
    double endSeconds() const noexcept;

    Clock clock;
    OverlayAudio audio;
    SharedMeasurement record;
    double playheadSeconds = 0.0;
    bool playing = false;
    double lastTickMs = 0.0;
    bool audioWanted = true;   // whether the page of the last tick shows the audio under the marker
    int speedIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadTransport)
};
