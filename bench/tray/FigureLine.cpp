/*
 * Turns two sets of samples into one line of text with both medians, their ratio and, in two of
 * the three forms, a verdict on the target. If either set is empty the line says so before any
 * median is taken. Otherwise head() writes the common start and the calling method appends its own
 * ending.
 */
#include "FigureLine.h"

#include <cmath>
#include <cstdio>

std::string FigureLine::value(double v) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f%s%s", decimals_, v, unit_.empty() ? "" : " ", unit_.c_str());
    return text;
}

std::string FigureLine::head(const Samples &program, const Samples &baseline) const
{
    char text[256];
    std::snprintf(text, sizeof text, "%-30s mirvaklon %-12s baseline %-12s (medians of %zu and %zu)",
                  name_.c_str(), value(program.median()).c_str(), value(baseline.median()).c_str(),
                  program.size(), baseline.size());
    return text;
}

std::string FigureLine::ratioAtMost(const Samples &program, const Samples &baseline, double maxRatio) const
{
    if (program.empty() || baseline.empty())
        return name_ + ": no measurement";
    const double ratio = program.median() / baseline.median();
    char text[128];
    // A baseline median of zero makes the ratio infinite or NaN, which counts as MISSED.
    std::snprintf(text, sizeof text, "  ratio %.2f  target at most %.2f: %s", ratio, maxRatio,
                  std::isfinite(ratio) && ratio <= maxRatio ? "met" : "MISSED");
    return head(program, baseline) + text;
}

std::string FigureLine::ratioOnly(const Samples &program, const Samples &baseline) const
{
    if (program.empty() || baseline.empty())
        return name_ + ": no measurement";
    char text[64];
    std::snprintf(text, sizeof text, "  ratio %.2f  (no target)", program.median() / baseline.median());
    return head(program, baseline) + text;
}

std::string FigureLine::atMostBaselinePlus(const Samples &program, const Samples &baseline,
                                           double allowance) const
{
    if (program.empty() || baseline.empty())
        return name_ + ": no measurement";
    const double p = program.median();
    const double b = baseline.median();
    // The dash stays when the baseline is not positive. The verdict compares the difference, so it
    // still holds: 3 against 0 with an allowance of 5 is met.
    char ratio[32] = "-";
    if (b > 0)
        std::snprintf(ratio, sizeof ratio, "%.2f", p / b);
    char text[160];
    std::snprintf(text, sizeof text, "  ratio %s  target near the baseline (at most %+.0f): %s", ratio,
                  allowance, p <= b + allowance ? "met" : "MISSED");
    return head(program, baseline) + text;
}
