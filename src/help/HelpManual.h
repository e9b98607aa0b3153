#pragma once

#include "help/HelpContainer.h"

// The user manual, built into the application, and its sections for the help window's buttons.
namespace helpmanual
{
    // The whole manual: a title block, then the ten sections in order.
    juce::String text();

    // (button title, heading looked up) for each section, in order.
    const std::vector<HelpContainer::Section>& sections();
}
