/*
 * Stateless helpers that turn a clock reading, a random draw, a camera or a number into a value
 * for the caller. Times come from the clock service in milliseconds since 1970 and are shifted by
 * Jan1st1970 where a year 1 epoch is needed. Both weighted picks share one template. The short
 * number forms rest on getNumberLen and FormatThousands, while the goods forms choose units by
 * fixed thresholds and pass each unit word through ApplyRule.
 */
#include "toolkit/Util.h"

#include "platform/random/Random.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "services/LocalizeManager.h"

#include <cmath>
#include <cstdio>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tv {

namespace {

// ASCII only: IsSpecialChar searches it just for code points below 0x80, so its cast to char loses
// nothing.
constexpr std::string_view kSpecials = " \"`|\\@!#$%^&*()-=_+[]{};:',.<>/?~";

// Only the first "{0}" is replaced. A rule without one becomes a prefix: "x" with "K" gives "xK".
std::string ApplyRule(std::string_view rule, std::string_view word) {
    std::string out(rule);
    const size_t at = out.find("{0}");
    if (at == std::string::npos) {
        return out + std::string(word);
    }
    out.replace(at, 3, word);
    return out;
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Values between -1 and 1 truncate to 0 and count as no digits, which ToNumber relies on when it
// works out decimals.
int DigitsOfTruncated(double x) {
    return Util::getNumberLen(static_cast<int64_t>(x));
}

template <class T>
int WeightedPick(std::span<const T> rate) {
    if (rate.empty()) {
        return -1;
    }
    double sum = 0.0;
    for (T w : rate) {
        sum += static_cast<double>(w);
    }
    // A draw in [0, sum): the float draw includes 1, which would land past the last weight.
    double r = static_cast<double>(Random::value()) * sum;
    if (r >= sum) {
        r = std::nextafter(sum, 0.0);
    }
    // Walks the weights, taking each off r until one exceeds what is left. With weights 1 and 3
    // and r = 2.5, the first leaves 1.5 and the second is picked. The strict comparison keeps a
    // zero weight from being picked here.
    for (size_t i = 0; i < rate.size(); ++i) {
        const double w = static_cast<double>(rate[i]);
        if (w > r) {
            return static_cast<int>(i);
        }
        r -= w;
    }
    // Reached when the weights sum to zero, or when rounding in the subtractions leaves r just
    // above the final weight.
    return static_cast<int>(rate.size()) - 1;
}

} // namespace

int64_t Util::Tick() {
    return Services::clock().LocalNowMillis() + Jan1st1970;
}

int64_t Util::Stamp() {
    int64_t ms = Services::clock().UtcNowMillis();
    // Rounds down on both sides of 1970: plain division would turn -1 ms into 0, while this gives
    // -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

int64_t Util::CurrentTimeMillis() {
    return Services::clock().UtcNowMillis();
}

CalendarTime Util::GetDateFromStamp(int64_t stamp) {
    const int64_t utcMillis = stamp * 1000;
    // The offset is asked for the stamp's own moment, not for now, since a zone's offset can
    // differ between dates.
    const int64_t offset = int64_t{Services::clock().UtcOffsetSeconds(utcMillis)} * 1000;
    return CalendarTime::FromUnixMillis(utcMillis + offset);
}

int64_t Util::GetRemaindTime(int64_t remaind) {
    const int64_t targetMillis = remaind / 10000 - Jan1st1970;
    // Division drops the fraction towards zero: 1,500 ms left gives 1, and 999 ms past the target
    // still gives 0.
    return (targetMillis - CurrentTimeMillis()) / 1000;
}

bool Util::Rate(float d) {
    float r = Random::value();
    // [0, 1): the shared draw includes 1.
    if (r >= 1.0f) {
        r = 0.0f;
    }
    // With r in [0, 1), a d of 0 or less never succeeds and a d of 1 or more always does.
    return r < d;
}

int Util::RateList(std::span<const float> rate) {
    return WeightedPick(rate);
}

int Util::RateList(std::span<const int> rate) {
    return WeightedPick(rate);
}

Vector3 Util::ChangeCoodinate(const Camera& from, const Camera& to, Vector3 pos) {
    return to.ViewportToWorldPoint(from.WorldToViewportPoint(pos));
}

float Util::ChangeScale(const Camera& from, const Camera& to, float len, float scale) {
    // The bracketed product is the full height of the target camera's perspective view at depth
    // len. The divisor shrinks as the source view gets wider, so the result grows with its aspect.
    return scale * (2.0f * len * std::tan(to.fieldOfView * 0.5f * kDeg2Rad)) / (640.0f / from.aspect());
}

float Util::FrustumSize(const Camera& camera, float depth) {
    if (camera.orthographic) {
        return camera.orthographicSize;
    }
    return std::tan(camera.fieldOfView * 0.5f * kDeg2Rad) * depth;
}

float Util::DistanceFromFrustum(const Camera& camera, float height) {
    // Takes the full height, whereas FrustumSize returns half of it: at 90 degrees, height 10
    // gives depth 5, where FrustumSize gives 5.
    return height * 0.5f / std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
}

float Util::Angle(Vector3 from, Vector3 to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float dot = Mathf::Clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    return std::acos(dot) * kRad2Deg;
}

RgbImage Util::ScreenCapture() {
    return Services::screenCapture().Capture();
}

Vector3 Util::Rotate2D(Vector3 vec, float zrotate) {
    return Quaternion::EulerZ(zrotate) * vec;
}

bool Util::IsSpecialChar(std::string_view val) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(val.data());
    const auto length = static_cast<int32_t>(val.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // Moves i past the whole sequence and sets c negative when the bytes are ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return true; // not UTF-8
        }
        if (c < 0x80 && kSpecials.find(static_cast<char>(c)) != std::string_view::npos) {
            return true;
        }
        // Needed besides the category test below, because some invisible characters are classed as
        // letters or marks, such as the Hangul filler U+3164.
        if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
            u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) {
            return true;
        }
        const uint32_t mask = U_GET_GC_MASK(c);
        if ((mask & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK)) == 0) {
            return true;
        }
    }
    return false;
}

// Nothing is escaped, so a round trip through StringToDictionary needs keys without "=" or commas
// and values without commas.
std::string Util::DictionaryToString(const std::map<std::string, std::string>& dic) {
    std::string out;
    for (const auto& [key, value] : dic) {
        out += key;
        out += '=';
        out += value;
        out += ',';
    }
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

std::map<std::string, std::string> Util::StringToDictionary(std::string_view dic) {
    auto trim = [](std::string_view s) {
        const size_t a = s.find_first_not_of(" \t\r\n");
        if (a == std::string_view::npos) {
            return std::string_view{};
        }
        const size_t b = s.find_last_not_of(" \t\r\n");
        return s.substr(a, b - a + 1);
    };
    std::map<std::string, std::string> out;
    while (!dic.empty()) {
        const size_t comma = dic.find(',');
        // Only the whole part is trimmed, so spaces around "=" stay in the key or value.
        const std::string_view part = trim(dic.substr(0, comma));
        dic = comma == std::string_view::npos ? std::string_view{} : dic.substr(comma + 1);
        if (part.empty()) {
            continue;
        }
        const size_t eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        // A repeated key keeps its last value, and a part without "=" becomes a key with an empty
        // value.
        out[std::string(key)] = std::string(value);
    }
    return out;
}

int Util::getNumberLen(int64_t num) {
    if (num == 0) {
        return 0;
    }
    // Counted in unsigned arithmetic, so the smallest 64-bit number has its 19 digits too.
    uint64_t magnitude = num < 0 ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
    int digits = 0;
    while (magnitude > 0) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

size_t Util::FormatThousands(int64_t value, char* out) {
    char digits[24];
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    size_t n = 0;
    // Digits are stored lowest first, and the loop runs at least once so that 0 yields "0".
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    size_t len = 0;
    if (value < 0) {
        out[len++] = '-';
    }
    for (size_t i = n; i > 0; --i) {
        out[len++] = digits[i - 1];
        // i - 1 digits are still to come, so a comma goes in when that is a multiple of three:
        // 1234567 gets one with 6 left and one with 3 left.
        if (i > 1 && (i - 1) % 3 == 0) {
            out[len++] = ',';
        }
    }
    out[len] = '\0';
    return len;
}

std::string Util::ParsingNumber(int64_t number) {
    char buffer[kNumberBufferSize];
    return std::string(buffer, FormatThousands(number, buffer));
}

std::string Util::ToNumber(int64_t num, int len) {
    if (len < 0 || len >= getNumberLen(num)) {
        return ParsingNumber(num);
    }
    constexpr size_t kLastUnit = std::size(number_unit) - 1;
    // Divided as a decimal number, so 1,567 reads 1.57K rather than the whole thousands alone.
    double x = static_cast<double>(num) / 1000.0;
    size_t i = 0;
    // Stops at the last unit, so the largest 64-bit values keep four digits before Q.
    while (DigitsOfTruncated(x) > 3 && i < kLastUnit) {
        x /= 1000.0;
        ++i;
    }
    for (;;) {
        // Digits left in the budget become decimals, at most two. With len 3, 12,345 gives "12.3K"
        // and 123,456 gives "123K".
        const int k = len - DigitsOfTruncated(x);
        const int decimals = k <= 0 ? 0 : k == 1 ? 1 : 2;
        const std::string shown = Fixed(x, decimals);
        // Rounding up to a thousand moves to the next unit: 999,999 reads 1.00M, not 1000K.
        if (std::fabs(std::stod(shown)) >= 1000.0 && i < kLastUnit) {
            x /= 1000.0;
            ++i;
            continue;
        }
        return shown + number_unit[i];
    }
}

std::string Util::ParsingGoods(int64_t amount, bool bRemainProcess, std::string_view rule) {
    if (LocalizeManager::SelectedLocale() == Locale::KR) {
        return ParsingKoreanGoods(amount, bRemainProcess, rule);
    }
    return ParsingGlobalGoods(amount, false, rule);
}

std::string Util::ParsingKoreanGoods(int64_t amount, bool bRemainProcess, std::string_view rule) {
    if (amount < 0) {
        return "error";
    }
    if (amount < 10000) {
        return std::to_string(amount);
    }
    std::string out;
    if (amount >= 100000000) {
        out = std::to_string(amount / 100000000) + ApplyRule(rule, "억");
        // A zero middle group is left out. 123456789 splits into 1, 2345 and, if the remainder is
        // wanted, 6789.
        const int64_t man = (amount % 100000000) / 10000;
        if (man != 0) {
            out += std::to_string(man) + ApplyRule(rule, "만");
        }
    } else {
        out = std::to_string(amount / 10000) + ApplyRule(rule, "만");
    }
    if (bRemainProcess && amount % 10000 != 0) {
        out += std::to_string(amount % 10000);
    }
    return out;
}

std::string Util::ParsingGlobalGoods(int64_t amount, bool /*bRemainProcess*/, std::string_view rule) {
    if (amount < 0) {
        return "error";
    }
    if (amount >= 1000000000) {
        // Whole and fractional parts apart, so the two decimals come from the exact amount.
        const int64_t hundredths = (amount % 1000000000 + 5000000) / 10000000;
        const int64_t whole = amount / 1000000000 + hundredths / 100;
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(whole),
                      static_cast<long long>(hundredths % 100));
        return buffer + ApplyRule(rule, "B");
    }
    if (amount >= 1000000) {
        return Fixed(static_cast<double>(amount) / 1000000.0, 2) + ApplyRule(rule, "M");
    }
    if (amount >= 100000) {
        // Integer division cuts rather than rounds, so 999,999 reads 999K.
        return std::to_string(amount / 1000) + ApplyRule(rule, "K");
    }
    return std::to_string(amount);
}

} // namespace tv
