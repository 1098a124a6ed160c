/*
 * Checks the toolkit's helpers for number texts, character tests, weighted picks, dictionaries,
 * waits and null-tolerant look-ups. Most tests walk a table of inputs and expected results and
 * name the failing row in the message. Some helpers read state shared by the whole process, such
 * as the selected locale, the random source, the log sink and the services; tests that change it
 * put it back or reset it, so that later tests start from known state.
 */
#include "toolkit/Util.h"

#include "ToolkitFixture.h"
#include "platform/core/Log.h"
#include "platform/random/Random.h"
#include "platform/random/RandomSource.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "services/LocalizeManager.h"
#include "toolkit/Extension.h"
#include "toolkit/WaitConditions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// len is the number of digits to show, without sign, point or unit; -1 sets no limit. A number
// that fits is written out whole, and a shortened one has at most two decimals, as 1.50T with room
// for four digits shows.
struct NumberCase {
    int64_t num;
    int len;
    const char* shown;
};

TEST(Util, ToNumberShortensWithinItsDigitBudgetAtEveryUnitBoundary) {
    const NumberCase cases[] = {
        {999, 3, "999"},
        {1000, 3, "1.00K"},
        {1567, 3, "1.57K"}, // a decimal division: the whole thousands alone would read 1.00K
        {12345, 3, "12.3K"},
        {123456, 3, "123K"},
        {999499, 3, "999K"},
        {999999, 3, "1.00M"}, // rounding up to a thousand takes the next unit
        {1234567, 3, "1.23M"},
        {1000000000, 3, "1.00B"},
        {1500000000000, 4, "1.50T"},
        {-1567, 3, "-1.57K"},
        {1234567, -1, "1,234,567"},
        {1234567, 7, "1,234,567"},
        {0, 3, "0"},
        {INT64_MAX, 3, "9223Q"}, // the last unit word holds whatever is left
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(Util::ToNumber(c.num, c.len), c.shown) << c.num << " in " << c.len;
    }
    EXPECT_EQ(Util::ParsingNumber(1234567), "1,234,567");
    EXPECT_EQ(Util::ParsingNumber(-1000), "-1,000");
    // Zero has length 0, not 1, and a sign is not counted. INT64_MIN cannot be negated within
    // int64_t, yet its 19 digits must be counted.
    EXPECT_EQ(Util::getNumberLen(0), 0);
    EXPECT_EQ(Util::getNumberLen(-999), 3);
    EXPECT_EQ(Util::getNumberLen(INT64_MIN), 19);
}

// remain keeps the part below ten thousand in the Korean form, and rule is applied to each number
// with its unit, so a space in it separates the groups and also ends the text.
struct GoodsCase {
    int64_t amount;
    bool remain;
    const char* rule;
    const char* korean;
    const char* global;
};

TEST(Util, GoodsReadInKoreanOrGlobalUnitWords) {
    // Korean units step by ten thousand: 123456789 splits into 1, 2345 and 6789, and the last
    // group appears only with remain set. The global form steps by a thousand and leaves 50001
    // whole while 123456 becomes 123K. A negative amount gives the word error in both.
    const GoodsCase cases[] = {
        {100000000, false, "{0}", "1억", "100.00M"},
        {100010000, false, "{0}", "1억1만", "100.01M"},
        {123456789, false, "{0}", "1억2345만", "123.46M"},
        {123456789, true, "{0}", "1억2345만6789", "123.46M"},
        {123456789, false, "{0} ", "1억 2345만 ", "123.46M "},
        {50000, false, "{0}", "5만", "50000"},
        {50001, true, "{0}", "5만1", "50001"},
        {9999, true, "{0}", "9999", "9999"},
        {123456, false, "{0}", "12만", "123K"},
        {2500000000, false, "{0}", "25억", "2.50B"},
        {1234567, false, "{0}", "123만", "1.23M"},
        {-1, false, "{0}", "error", "error"},
    };
    for (const GoodsCase& c : cases) {
        EXPECT_EQ(Util::ParsingKoreanGoods(c.amount, c.remain, c.rule), c.korean) << c.amount;
        EXPECT_EQ(Util::ParsingGlobalGoods(c.amount, c.remain, c.rule), c.global) << c.amount;
    }
    // The locale is a static shared with other tests, so its former value is put back at the end.
    const int before = LocalizeManager::SelectedLocale_;
    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::KR);
    EXPECT_EQ(Util::ParsingGoods(123456789, true, "{0}"), "1억2345만6789");
    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::EN);
    EXPECT_EQ(Util::ParsingGoods(123456789, true, "{0}"), "123.46M") << "the global form drops the remainder";
    LocalizeManager::SelectedLocale_ = before;
}

TEST(Util, SpecialCharactersAreEverythingButLettersDigitsAndMarks) {
    struct Case {
        const char* text;
        bool special;
        const char* why;
    };
    // One special character makes the whole text special. Some literals are split after an escape
    // because the following b is also a hex digit and would otherwise be read as part of it.
    const Case cases[] = {
        {"abc", false, "letters"},
        {"Player42", false, "letters and digits"},
        {"뱀대장", false, "Hangul syllables"},
        {"ㄱㄴㄷ", false, "Hangul letters"},
        {"Ame\xCC\x81lie", false, "a combining mark"},
        {"two words", true, "the space"},
        {"a_b", true, "underscore"},
        {"a@b", true, "at sign"},
        {"a~b", true, "tilde"},
        {"a\"b", true, "double quote"},
        {"a\tb", true, "a control character"},
        {"a\xE2\x80\x8B"
         "b",
         true, "zero width space"},
        {"a\xE2\x80\x8D"
         "b",
         true, "zero width joiner"},
        {"a\xE2\x80\xAE"
         "b",
         true, "right-to-left override"},
        {"a\xE2\x81\xA6"
         "b",
         true, "left-to-right isolate"},
        {"\xE3\x85\xA4\xE3\x85\xA4\xE3\x85\xA4\xE3\x85\xA4", true,
         "Hangul filler, a letter that shows nothing"},
        {"a\xC2\xA0"
         "b",
         true, "no-break space"},
        {"a\xF0\x9F\x98\x80", true, "an emoji"},
        {"a\xFF"
         "b",
         true, "not UTF-8"},
        {"", false, "empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::IsSpecialChar(c.text), c.special) << c.why;
    }
    // Each mark is tested as a text of its own, so one that is let through cannot hide behind its
    // neighbours.
    for (char ch : std::string_view("!#$%^&*()-=_+[]{};:',.<>/?~`|\\@\" ")) {
        EXPECT_TRUE(Util::IsSpecialChar(std::string(1, ch))) << ch;
    }
}

TEST(Util, TheWeightedPickFollowsTheWeights) {
    // The fixed seed makes the draws the same on every run. The generator is local, so the former
    // source must be bound again before the test returns.
    Pcg32 generator(7);
    RandomSource* before = Random::Bind(&generator);
    const std::array<int, 3> weights{1, 1, 2};
    std::array<int, 3> hits{};
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        ++hits[static_cast<size_t>(Util::RateList(weights))];
    }
    // The weights add up to 4, so the shares are 2 / 4 and 1 / 4. Over 20000 draws chance alone
    // moves a share by roughly 0.0035, well inside the 0.02 allowed.
    EXPECT_NEAR(hits[2] / static_cast<double>(kDraws), 0.5, 0.02);
    EXPECT_NEAR(hits[0] / static_cast<double>(kDraws), 0.25, 0.02);
    const std::array<float, 3> zeroFirst{0.0f, 0.0f, 3.0f};
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Util::RateList(zeroFirst), 2) << "a weight of 0 is never picked";
    }
    // With no weights there is nothing to pick, and -1 says so.
    EXPECT_EQ(Util::RateList(std::span<const float>{}), -1);
    int yes = 0;
    for (int i = 0; i < kDraws; ++i) {
        yes += Util::Rate(0.3f) ? 1 : 0;
    }
    EXPECT_NEAR(yes / static_cast<double>(kDraws), 0.3, 0.02);
    EXPECT_FALSE(Util::Rate(0.0f));
    Random::Bind(before);
}

TEST(Util, DictionariesGoToTextAndBack) {
    const std::map<std::string, std::string> dic{{"a", "1"}, {"b", "two"}};
    EXPECT_EQ(Util::DictionaryToString(dic), "a=1,b=two");
    EXPECT_EQ(Util::DictionaryToString({}), "");
    // Spaces are removed at the outer ends of a pair but kept next to the equals sign, hence the
    // key with a trailing space and the value with a leading one. The empty piece after the last
    // comma adds no entry.
    EXPECT_EQ(Util::StringToDictionary(" a = 1, b=two ,"),
              (std::map<std::string, std::string>{{"a ", " 1"}, {"b", "two"}}));
    EXPECT_EQ(Util::StringToDictionary(Util::DictionaryToString(dic)), dic);
}

// The toolkit reaches the clipboard and the screen through the services: headless, the copied text
// is kept and logged, and with no renderer a capture is an empty image and a log line, not a crash.
TEST(Util, ClipboardAndScreenCaptureGoThroughTheHeadlessServices) {
    Services::ResetToHeadless();
    std::vector<std::string> lines;
    Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    auto clipboard = std::make_shared<HeadlessClipboard>();
    // The test keeps its own share of the clipboard so that it can read back what the toolkit
    // copied.
    Services::SetClipboard(clipboard);

    EXPECT_TRUE(Extension::CopyToClipboard("TV-1234 invite"));
    EXPECT_TRUE(Extension::CopyToClipboard("second"));
    EXPECT_EQ(clipboard->text(), "second");
    EXPECT_EQ(clipboard->count(), 2);

    const RgbImage shot = Util::ScreenCapture();
    // Restored before the checks because the sink writes into the local lines.
    Log::SetSink(std::move(previous));
    EXPECT_TRUE(shot.empty());
    EXPECT_EQ(shot.width, 0);
    // An empty image answers 0 for a pixel it does not have.
    EXPECT_EQ(shot.Pixel(0, 0), 0u);
    auto logged = [&](const std::string& text) {
        // A search inside the lines leaves the rest of their wording free.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("TV-1234 invite"));
    EXPECT_TRUE(logged("no frame is available"));
    Services::ResetToHeadless();
}

TEST(Util, GeometryHelpers) {
    EXPECT_NEAR(Util::Angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-3f);
    EXPECT_NEAR(Util::Angle({1, 0, 0}, {1, 0, 0}), 0.0f, 1e-2f);
    // A positive angle turns counter-clockwise, from the x axis to the y axis.
    const Vector3 turned = Util::Rotate2D({1, 0, 0}, 90.0f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
}

class Waits : public testing::ToolkitScene {};

struct Waiter : Behaviour {
    // Stays negative until the wait is over, which is how the test loop tells that it may stop.
    float endedAt = -1.0f;
    // The predicate is taken by value because a coroutine keeps its parameters while suspended; a
    // reference could outlive what it refers to.
    Coroutine AndWhile(float sec, std::function<bool()> p) {
        co_await WaitForSecondsAndWhile(sec, std::move(p));
        endedAt = Time::time();
    }
    Coroutine OrWhile(float sec, std::function<bool()> p) {
        co_await WaitForSecondsOrWhile(sec, std::move(p));
        endedAt = Time::time();
    }
};

// Or-while ends at the earlier of the two limits, and-while at the later: with 5 s given, a
// predicate that holds until 2 s ends at 2, and one that holds until 7 s ends at 7.
TEST_F(Waits, TheTimeAndThePredicateCombineAsTheirNamesSay) {
    struct Case {
        bool andWhile;
        std::function<bool()> predicate;
        float endsAt;
    };
    const Case cases[] = {
        {false, [] { return true; }, 5.0f},                // at most 5 s
        {true, [] { return false; }, 5.0f},                // at least 5 s
        {false, [] { return Time::time() < 2.0f; }, 2.0f}, // as long as it holds
        {true, [] { return Time::time() < 7.0f; }, 7.0f},  // on past the time while it holds
    };
    for (const Case& c : cases) {
        // A new scene per case starts its time again, which the predicates and the expected ends
        // rely on.
        Scene fresh;
        auto* w = fresh.CreateGameObject("w")->AddComponent<Waiter>();
        w->StartCoroutine(c.andWhile ? w->AndWhile(5.0f, c.predicate) : w->OrWhile(5.0f, c.predicate));
        // 600 frames are 10 s, beyond the longest case. A wait that never ends leaves endedAt at
        // -1 and fails the check.
        for (int i = 0; i < 600 && w->endedAt < 0.0f; ++i) {
            fresh.Tick(kFrame);
        }
        EXPECT_NEAR(w->endedAt, c.endsAt, 2.5f * kFrame) << (c.andWhile ? "and-while" : "or-while");
    }
}

TEST_F(Waits, AnAsyncOperatorReportsProgressEachFrameAndCompletesOnce) {
    struct Loading {
        int framesLeft = 3;
        bool IsDone() const { return framesLeft <= 0; }
        float progress() const { return 1.0f - static_cast<float>(framesLeft) / 3.0f; }
    };
    Scene fresh;
    auto* owner = fresh.CreateGameObject("owner")->AddComponent<Waiter>();
    Loading op;
    std::vector<float> seen;
    int completed = 0;
    Extension::AsyncOperator<Loading>(
        *owner, op, [&](float p) { seen.push_back(p); }, [&](const Loading&) { ++completed; });
    for (int i = 0; i < 6; ++i) {
        --op.framesLeft;
        fresh.Tick(kFrame);
    }
    // The reports are 0, 1/3 and 2/3. On the third tick the operation is done, so completion takes
    // the place of a fourth report, and the three ticks after it must not complete again.
    EXPECT_EQ(seen.size(), 3u) << "one report before the first wait and one a frame until done";
    EXPECT_FLOAT_EQ(seen.front(), 0.0f);
    EXPECT_EQ(completed, 1);
}

TEST(Extension, ShowHideAndLookUpsToleratesMissingThings) {
    Scene scene;
    GameObject* o = scene.CreateGameObject("o");
    GameObject* child = scene.CreateGameObject("child", &o->transform());
    child->AddComponent<Image>();
    Extension::Hide(child);
    EXPECT_FALSE(child->activeSelf());
    // Showing a component switches on the object it sits on.
    Extension::Show(child->GetComponent<Image>());
    EXPECT_TRUE(child->activeSelf());
    // The cast picks the overload for objects; a null one has to be ignored.
    Extension::Show(static_cast<GameObject*>(nullptr));
    EXPECT_FALSE(Extension::GetActive(nullptr));
    EXPECT_EQ(Extension::Find<Image>(o, "child"), child->GetComponent<Image>());
    EXPECT_EQ(Extension::Find<Image>(o, "none"), nullptr);
    Image* image = child->GetComponent<Image>();
    // An empty sprite name hides the object, and a real name below shows it again.
    Extension::SetSprite(image, "");
    EXPECT_FALSE(child->activeSelf());
    Extension::SetSprite(image, "coin");
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(image->sprite, "coin");
    // The parent has nothing to colour itself, so the change must reach the child's image.
    Extension::SetAlpha(o, 0.25f);
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);

    const std::vector<int> values{3, 9, 1, 9};
    EXPECT_EQ(Extension::IndexOf(values, [](int v) { return v > 5; }), 1);
    EXPECT_EQ(Extension::IndexOf(values, [](int v) { return v > 50; }), -1);
    // True asks for the greatest and false for the smallest. The result points into the vector, so
    // the test can tell the 9 at index 1 from the one at index 3.
    EXPECT_EQ(Extension::CompareGetContain(values, true, [](int v) { return v; }), &values[1])
        << "ties keep the earlier";
    EXPECT_EQ(Extension::CompareGetContain(values, false, [](int v) { return v; }), &values[2]);
    const std::vector<std::vector<int32_t>> grid{{1, 2, 3}, {4, 5, 6}};
    // The grid is counted row by row: index 4 passes the three values of the first row and lands
    // on the second value of the next, 5. Index 6 is past the last value and gives 0.
    EXPECT_EQ(Extension::GetIndexValue(grid, 4), 5);
    EXPECT_EQ(Extension::GetIndexValue(grid, 6), 0);
    EXPECT_EQ(Extension::GetCount(static_cast<const std::vector<int>*>(nullptr)), 0);
    EXPECT_TRUE(Extension::IsNullOrEmpty(static_cast<const std::string*>(nullptr)));
}

} // namespace
} // namespace tv
