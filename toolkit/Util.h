// General helpers: time stamps, random picks, camera geometry, text checks and number formats.
#pragma once

#include "platform/core/Math.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/ScreenCaptureService.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace tv {

class Camera;

class Util {
public:
    // Enough for any 64-bit integer with separators and a sign.
    static constexpr size_t kNumberBufferSize = 32;
    // The unit words of ToNumber.
    static constexpr const char* number_unit[] = {"K", "M", "B", "T", "Q"};
    // 1970-01-01 00:00 UTC as milliseconds since 0001-01-01.
    static constexpr int64_t Jan1st1970 = 62135596800000;

    // Local time now, in milliseconds since 0001-01-01.
    static int64_t Tick();
    // UTC seconds since 1970-01-01 00:00, truncated.
    static int64_t Stamp();
    // UTC milliseconds since 1970-01-01 00:00.
    static int64_t CurrentTimeMillis();
    // The local date and time of a UTC stamp in seconds since 1970.
    static CalendarTime GetDateFromStamp(int64_t stamp);
    // Whole seconds from now to a UTC instant given in 100-nanosecond ticks since 0001-01-01;
    // negative once it has passed.
    static int64_t GetRemaindTime(int64_t remaind);

    // True with probability d.
    static bool Rate(float d);
    // A weighted pick: index i comes up with probability rate[i] over the sum. The last index when the
    // weights sum to nothing; -1 for no weights.
    static int RateList(std::span<const float> rate);
    static int RateList(std::span<const int> rate);

    // The world point in camera `to` at the viewport position that `pos` has in camera `from`.
    static Vector3 ChangeCoodinate(const Camera& from, const Camera& to, Vector3 pos);
    static float ChangeScale(const Camera& from, const Camera& to, float len, float scale);
    // Half the view height at depth: the orthographic size, or tan(fov / 2) * depth.
    static float FrustumSize(const Camera& camera, float depth);
    // The depth at which a perspective camera's view is height tall.
    static float DistanceFromFrustum(const Camera& camera, float height);
    // Degrees between two directions.
    static float Angle(Vector3 from, Vector3 to);
    // The vector turned by zrotate degrees about z.
    static Vector3 Rotate2D(Vector3 vec, float zrotate);
    // A new 24-bit RGB image of the whole screen as last drawn, read from (0, 0); empty when no frame
    // is available.
    static RgbImage ScreenCapture();

    // True when the text holds anything but letters, digits and combining marks: the space, every
    // ASCII punctuation sign, and also control, zero-width, default-ignorable and bidirectional
    // control characters, so no invisible or reversing text passes. Text that is not UTF-8 counts too.
    static bool IsSpecialChar(std::string_view val);

    // "k=v,k=v" in the map's order; empty for an empty map.
    static std::string DictionaryToString(const std::map<std::string, std::string>& dic);
    // The reverse: parts split at commas and trimmed, each split at its first "=".
    static std::map<std::string, std::string> StringToDictionary(std::string_view dic);

    // Decimal digits of |num|; 0 for 0.
    static int getNumberLen(int64_t num);
    // A short form within a budget of len digits: 1,234,567 with 3 gives 1.23M. Numbers that fit, and
    // a negative budget, show in full with separators.
    static std::string ToNumber(int64_t num, int len);
    // The number with thousands separators.
    static std::string ParsingNumber(int64_t number);
    // Korean unit words for the Korean locale, else the global K, M, B form. `rule` wraps each unit
    // word; its "{0}" is replaced by the word.
    static std::string ParsingGoods(int64_t amount, bool bRemainProcess, std::string_view rule);
    static std::string ParsingKoreanGoods(int64_t amount, bool bRemainProcess, std::string_view rule);
    static std::string ParsingGlobalGoods(int64_t amount, bool bRemainProcess, std::string_view rule);

    // Writes the number with thousands separators into out (kNumberBufferSize chars) and returns the
    // length; it allocates nothing, so counting texts can call it every frame.
    static size_t FormatThousands(int64_t value, char* out);
};

} // namespace tv
