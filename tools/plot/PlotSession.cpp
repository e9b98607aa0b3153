/*
 * Keeps the GUI framework initialised for exactly the lifetime of each PlotSession.
 */
#include "plot/PlotSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct PlotSession::Framework
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

PlotSession::PlotSession() : framework (std::make_unique<Framework>()) {}

PlotSession::~PlotSession() = default;
