/*
 * Moves both clocks on by one frame, taking a negative delta as zero.
 */
#include "engine/Time.h"

namespace crease {

void Time::Advance(double delta)
{
    if (delta < 0.0) delta = 0.0;
    realDelta = delta;
    scaledDelta = delta * static_cast<double>(scale);
    realTime += realDelta;
    scaledTime += scaledDelta;
    ++frames;
}

} // namespace crease
