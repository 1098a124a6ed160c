// Random draws in the shape game code makes them, with the game's range rules.
#pragma once

#include "platform/core/Math.h"
#include "platform/random/RandomSource.h"

#include <cstdint>

namespace tv {

// The range rules over any source, so a generator can be used directly without the static facade.
struct RandomDraw {
    // An integer in [a, b): b is never drawn. When a >= b the range is empty and a is returned.
    static int Range(RandomSource& source, int a, int b);
    // A float in [a, b] with both ends reachable; reversed bounds draw from [b, a].
    static float Range(RandomSource& source, float a, float b);
    // A float in [0, 1], both ends included.
    static float Value(RandomSource& source);
    // A uniform point inside the circle of radius 1.
    static Vector2 InsideUnitCircle(RandomSource& source);
};

// Static draws from the run's generator. The app binds the generator of the run and seeds it from
// --seed, so a run replays exactly; until then a process-wide Pcg32 seeded from the system is used.
class Random {
public:
    static int Range(int a, int b) { return RandomDraw::Range(source(), a, b); }
    static float Range(float a, float b) { return RandomDraw::Range(source(), a, b); }
    static float value() { return RandomDraw::Value(source()); }
    static Vector2 insideUnitCircle() { return RandomDraw::InsideUnitCircle(source()); }
    // Restarts the bound generator from seed.
    static void InitState(int seed);

    // Makes source the generator of the static draws (the caller keeps it alive); nullptr returns to the
    // process-wide one. Returns the source bound before.
    static RandomSource* Bind(RandomSource* source);
    static RandomSource& source();
};

} // namespace tv
