#pragma once

#include "engine/MeasureFile.h"

// A file measured as tonnika-measure measures it: the record, and the per-channel figures beside it.
struct MeasuredFile
{
    FileMeasurement record;
    ChannelFigures figures;

    static MeasuredFile of (const juce::File& file, juce::AudioFormatManager& formats, const MeasureFileOptions& options)
    {
        MeasuredFile m;
        m.record = measureFileWithOptions (file.getFullPathName(), formats, -0.3, {}, options, &m.figures);
        return m;
    }
};
