// The passes of a satellite on a polar sky chart: azimuth around from north, clockwise, the
// horizon outside and the zenith in the middle, each pass's track with its rise and set marked
// and its times along it. gnuplot draws it; its script is made here.
#pragma once

#include "orbit/SatelliteSky.h"

#include <string>
#include <vector>

namespace orbit {

struct ChartPoint {
    double t = 0; // UTC seconds
    double azimuth = 0, elevation = 0;
};

class SkyChart {
public:
    SkyChart(std::string title, std::string picture);

    // The pass's track, from rise to set; false when a propagation failed (`error` says which).
    bool addPass(SatelliteSky& sky, const Pass& pass, PropagationError& error);

    // The gnuplot script that draws the chart into the picture.
    std::string script() const;

    // Draws it with the gnuplot found on PATH; false after a message when it cannot.
    bool draw() const;

private:
    std::string title_;
    std::string picture_;
    std::vector<std::vector<ChartPoint>> tracks_;
};

} // namespace orbit
