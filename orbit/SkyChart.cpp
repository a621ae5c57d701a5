/*
 * Turns satellite passes into a polar sky chart by writing a gnuplot script and running gnuplot on
 * it. addPass() samples each pass into a track; script() turns the tracks into named data blocks
 * followed by a single plot command; draw() puts that text in a temporary file, runs the program
 * and removes the file. Passes therefore have to be added before draw() is called. Failures to
 * draw are reported by a message and a false result.
 */
#include "orbit/SkyChart.h"

#include "orbit/OrbitOptions.h"
#include "orbit/UtcTime.h"
#include "pc/Dos.h"
#include "pc/Process.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orbit {

namespace {

// A track has this many pieces, however long the pass.
constexpr int trackPieces = 120;
// Times are written along a track this often.
constexpr double labelEvery = 120.0;

// A string gnuplot takes as it is: in single quotes nothing but the quote itself is special,
// and a line end would end the command, so neither comes through from the names.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Doubling is how gnuplot writes a quote inside single quotes, so it's becomes 'it''s'.
        // Control characters are dropped; the cast keeps bytes above 0x7F, which could otherwise
        // count as negative, so UTF-8 text survives.
        if (c == '\'') {
            out += "''";
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
        }
    }
    return out + "'";
}

// Relies on formatUtc() placing the hour and minute at characters 11 to 15; substr throws if the
// text is shorter than 11.
std::string hourMinute(double t) {
    return formatUtc(t).substr(11, 5);
}

// An elevation of 30 gives radius 60, and anything below the horizon is drawn on the rim at 90.
std::string point(const ChartPoint& p) {
    char text[64];
    // Elevation inwards: the radius is the zenith distance.
    std::snprintf(text, sizeof text, "%.2f %.2f", p.azimuth, 90.0 - std::fmax(p.elevation, 0.0));
    return text;
}

// Each piece is capped at 32768 bytes to fit the 16-bit count: 70000 bytes go out as 32768, 32768
// and 4464 if every write is full. A short write continues from where it stopped, and a write of
// nothing counts as failure, since the loop would otherwise never end.
bool writeAll(uint16_t handle, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const uint16_t count = static_cast<uint16_t>(std::min<size_t>(text.size() - done, 32768));
        const dos::Result wrote = dos::write(handle, text.data() + done, count);
        if (!wrote.ok || wrote.value == 0) {
            return false;
        }
        done += wrote.value;
    }
    return true;
}

// The gnuplot of the PATH; only absolute directories are searched, so that a file that happens
// to lie in the current directory is never run.
bool runGnuplot(const char* script) {
    const char* path = dos::environment("PATH");
    std::string directories = path ? path : "";
    const char* args[] = {script};
    for (size_t begin = 0; begin <= directories.size();) {
        const size_t end = std::min(directories.find(':', begin), directories.size());
        const std::string directory = directories.substr(begin, end - begin);
        begin = end + 1;
        if (directory.empty() || directory[0] != '/') {
            continue;
        }
        const std::string program = directory + "/gnuplot";
        const dos::Result ran = dos::execute(program.c_str(), args);
        // Only these three errors mean that the next directory is tried. Any other failure, or a
        // nonzero exit code, ends the search.
        if (!ran.ok &&
            (ran.value == dos::errorFileNotFound || ran.value == dos::errorPathNotFound ||
             ran.value == dos::errorAccessDenied)) {
            continue;
        }
        if (!ran.ok || dos::returnCode() != 0) {
            printError("orbitdrv: --plot: " + program + " failed, no sky chart");
            return false;
        }
        return true;
    }
    printError("orbitdrv: --plot: gnuplot is not installed, so no sky chart can be drawn");
    return false;
}

} // namespace

SkyChart::SkyChart(std::string title, std::string picture)
    : title_(std::move(title)), picture_(std::move(picture)) {}

// Samples both ends, so a track has 121 points, 5 seconds apart for a pass of 600 seconds. The
// track is stored only when complete; after a failed propagation the chart is unchanged.
bool SkyChart::addPass(SatelliteSky& sky, const Pass& pass, PropagationError& error) {
    std::vector<ChartPoint> track;
    for (int i = 0; i <= trackPieces; ++i) {
        const double t = pass.rise + (pass.set - pass.rise) * i / trackPieces;
        const SkyPosition p = sky.at(t);
        if (p.error != PropagationError::none) {
            error = p.error;
            return false;
        }
        track.push_back({t, p.look.azimuth, p.look.elevation});
    }
    tracks_.push_back(std::move(track));
    return true;
}

std::string SkyChart::script() const {
    std::string s = "set terminal pngcairo size 900,900 noenhanced\n"
                    "set output " +
                    quoted(picture_) +
                    "\n"
                    "set title " +
                    quoted(title_) +
                    "\n"
                    "set polar\nset angles degrees\nset theta top clockwise\n"
                    "set rrange [0:90]\nset size square\nunset border\nunset xtics\nunset ytics\n"
                    "unset raxis\nset grid polar 30\nset ttics 0,45 format '%g°'\n"
                    "set rtics ('90°' 0, '60°' 30, '30°' 60, '0°' 90)\n"
                    "set key outside bottom center horizontal\n";
    // The plot clauses are gathered apart from the data, because the blocks must be defined before
    // the one plot command that names them.
    std::string plots;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const std::vector<ChartPoint>& track = tracks_[i];
        const std::string n = std::to_string(i + 1);
        s += "$track" + n + " << EOD\n";
        for (const ChartPoint& p : track) {
            s += point(p) + "\n";
        }
        // A stored track is never empty, so its front and back exist.
        s += "EOD\n$ends" + n + " << EOD\n" + point(track.front()) + " rise\n" +
             point(track.back()) + " set\nEOD\n$times" + n + " << EOD\n";
        // Labels fall on whole multiples of 120 seconds, not on steps from the rise: a pass from
        // 1000 to 1300 gets them near 1080 and 1200.
        for (double t = std::ceil(track.front().t / labelEvery) * labelEvery; t < track.back().t;
             t += labelEvery) {
            const auto at = std::min_element(track.begin(), track.end(), [t](auto& a, auto& b) {
                return std::fabs(a.t - t) < std::fabs(b.t - t);
            });
            // The label shows the time of the nearest sample, not the round time, so it agrees
            // with the point it stands at.
            s += point(*at) + " " + hourMinute(at->t) + "\n";
        }
        s += "EOD\n";
        const std::string colour = " lc " + n;
        const std::string text = " tc lt " + n;
        plots +=
            std::string(plots.empty() ? "plot " : ", \\\n     ") + "$track" + n +
            " using 1:2 with lines lw 2" + colour + " title " +
            quoted(formatUtc(track.front().t).substr(0, 16) + " to " + hourMinute(track.back().t)) +
            ", \\\n     $ends" + n + " using 1:2 with points pt 7 ps 1.5" + colour +
            " notitle, \\\n     $ends" + n + " using 1:2:3 with labels offset 1.5,1" + text +
            " notitle, \\\n     $times" + n + " using 1:2:3 with labels font ',8' offset 0,-0.8" +
            text + " notitle";
    }
    if (plots.empty()) {
        // No pass: the empty sky, so that the picture still says so.
        plots = "plot 1/0 title 'no pass'";
    }
    return s + plots + "\n";
}

bool SkyChart::draw() const {
    char name[dos::temporaryNameSize];
    const dos::Result created = dos::createTemporary("orbitdrv-chart", name);
    if (!created.ok) {
        printError(std::string("orbitdrv: --plot: no room for the chart's script: ") +
                   dos::errorText(created.value));
        return false;
    }
    const bool written = writeAll(created.value, script());
    // Closed before gnuplot starts, so that the script is complete on disk when it is read. The
    // file is removed only after gnuplot has returned, whether or not drawing succeeded.
    dos::close(created.value);
    const bool drawn = written && runGnuplot(name);
    if (!written) {
        printError("orbitdrv: --plot: the chart's script could not be written");
    }
    dos::remove(name);
    return drawn;
}

} // namespace orbit
