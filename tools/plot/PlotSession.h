#pragma once

#include <memory>

// The framework's graphics side, set up for a run that draws pictures without any window and taken
// down when the run ends, so the font lists it loaded on the way are released with it.
class PlotSession
{
public:
    PlotSession();
    ~PlotSession();

private:
    struct Framework;
    std::unique_ptr<Framework> framework;
};
