#include "OscGainLaw.h"

#include <zorrefapp/RefAppProfile.h>

#include <algorithm>
#include <cmath>

namespace zorosc {

namespace {

constexpr double kUnity = ZORREFAPP_FADER_UNITY_POSITION;
constexpr double kMaxDB = ZORREFAPP_FADER_MAX_DB;

// dB = kSlope * log10(position / unity): chosen so that position 1 gives the maximum gain.
double Slope()
{
    static const double slope = kMaxDB / std::log10(1.0 / kUnity);
    return slope;
}

} // namespace

float OscGainLaw::PositionToDB(float position)
{
    if (!(position > 0.0f))
        return kMinimumDB;
    const double dB = Slope() * std::log10(std::min(1.0, static_cast<double>(position)) / kUnity);
    return static_cast<float>(std::max<double>(dB, kMinimumDB));
}

float OscGainLaw::DBToPosition(float dB)
{
    if (std::isnan(dB) || dB <= kMinimumDB)
        return 0.0f;
    if (dB >= kMaxDB)
        return 1.0f;
    return static_cast<float>(std::clamp(kUnity * std::pow(10.0, dB / Slope()), 0.0, 1.0));
}

} // namespace zorosc
