#pragma once

#include "Samples.h"

#include <string>

// One printed figure: the program's median against the baseline's from the same run, their
// ratio and the target it is held to.
class FigureLine {
public:
    FigureLine(std::string name, std::string unit, int decimals) :
        name_(std::move(name)), unit_(std::move(unit)), decimals_(decimals)
    {}

    // Target: program / baseline at most maxRatio.
    std::string ratioAtMost(const Samples &program, const Samples &baseline, double maxRatio) const;
    // Target: the program's median at most the baseline's plus allowance (for counts near zero,
    // where a ratio says little).
    std::string atMostBaselinePlus(const Samples &program, const Samples &baseline, double allowance) const;
    // No target: a second view of a figure, to explain it.
    std::string ratioOnly(const Samples &program, const Samples &baseline) const;

private:
    std::string head(const Samples &program, const Samples &baseline) const;
    std::string value(double v) const;

    std::string name_;
    std::string unit_;
    int decimals_;
};
