#pragma once

// How measureFile takes a file, beyond the plain measurement of its first two channels (which the
// defaults are, to the last bit): what tonnika-measure's options and the window's Options menu ask for.
struct MeasureFileOptions
{
    enum class Channels
    {
        firstTwo,   // a file of more than two channels is measured from its first two
        all         // loudness over every channel, weighted by position; peaks of every channel
    };

    Channels channels = Channels::firstTwo;
    bool dualMono = false;      // a one-channel file is measured as two identical channels (+3.01 dB)
    bool precisePeak = false;   // a true peak within a few hundredths of a dB, beside the standard 4x one
    // The precise true peak in place of the 4x one in the record: its true peaks, their histories
    // and the overs (the window's precise mode). Measures the precise peak.
    bool preciseInRecord = false;

    bool measuresPrecise() const noexcept { return precisePeak || preciseInRecord; }
    bool operator== (const MeasureFileOptions& o) const noexcept
    {
        return channels == o.channels && dualMono == o.dualMono && precisePeak == o.precisePeak
               && preciseInRecord == o.preciseInRecord;
    }
    bool operator!= (const MeasureFileOptions& o) const noexcept { return ! operator== (o); }
};
