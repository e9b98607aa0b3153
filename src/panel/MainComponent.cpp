#include "panel/MainComponent.h"

MainComponent::MainComponent()
{
    // The Files page's base size at the Medium preset.
    setSize (1000, 520);
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffe4e0da));
}

void MainComponent::resized() {}
