#include "panel/PlayheadTransport.h"

PlayheadTransport::PlayheadTransport (Clock clockToUse)
    : clock (std::move (clockToUse))
{
}

void PlayheadTransport::setRecord (SharedMeasurement newRecord)
{
    record = std::move (newRecord);
    playing = false;
    playheadSeconds = 0.0;
    lastTickMs = 0.0;
    audio.open (record != nullptr && record->measured ? record->path : juce::String());
    changed();
}

void PlayheadTransport::rewind()
{
    playheadSeconds = 0.0;
    changed();
}

void PlayheadTransport::stop()
{
    playing = false;
    playheadSeconds = 0.0;
    changed();
}

void PlayheadTransport::playPause()
{
    playing = ! playing;
    changed();
}

void PlayheadTransport::pause()
{
    if (! playing)
        return;
    playing = false;
    changed();
}

void PlayheadTransport::seekTo (double seconds)
{
    if (record == nullptr || ! record->measured)
        return;

    playheadSeconds = seconds < 0.0 ? 0.0 : juce::jmin (seconds, record->durationSeconds);
    readOverlay();
    changed();
}

void PlayheadTransport::setSpeedIndex (int index)
{
    speedIndex = juce::jlimit (0, 2, index);
}

double PlayheadTransport::speedFor (int index) noexcept
{
    constexpr double speeds[] { 1.0, 4.0, 16.0 };
    return speeds[juce::jlimit (0, 2, index)];
}

double PlayheadTransport::endSeconds() const noexcept
{
    return record != nullptr && record->measured ? record->durationSeconds : 0.0;
}

void PlayheadTransport::advance (bool markerWalks, bool readsAudio)
{
    audioWanted = readsAudio;
    if (! playing || ! markerWalks)
    {
        lastTickMs = 0.0;
        return;
    }

    // The first tick after play only takes the time; the marker moves from the next one on.
    const auto now = clock();
    const auto dt = lastTickMs > 0.0 ? (now - lastTickMs) * 0.001 : 0.0;
    lastTickMs = now;

    playheadSeconds += dt * speedFor (speedIndex);
    if (const auto end = endSeconds(); playheadSeconds >= end)
    {
        playheadSeconds = end;
        playing = false;
    }

    if (readsAudio)
        readOverlay();
    changed();
}

void PlayheadTransport::readOverlay()
{
    // Only a running marker shows the audio under it; a stopped one is emptied by `changed`.
    if (! playing || onOverlay == nullptr)
        return;

    const auto block = record != nullptr ? audio.readAt (playheadSeconds, *record) : OverlayAudio::Block {};
    onOverlay (block.left, block.right, block.count);
}

void PlayheadTransport::changed()
{
    // The reader keeps the audio from the marker on ready, at the marker's speed, while a page shows it.
    audio.follow (playheadSeconds, playing && audioWanted ? speedFor (speedIndex) : 0.0);

    if (! playing && onOverlay != nullptr)
        onOverlay (nullptr, nullptr, 0);
    if (onChanged != nullptr)
        onChanged();
}
