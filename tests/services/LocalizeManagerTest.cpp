/*
 * Drives the localisation table from CSV text to the labels and pictures on screen. A manager is
 * woken in a fresh scene, parses its table and picks a language from the stored setting or the
 * device; components then fill themselves on their first frame and again on each refresh. The
 * selected locale, the component list and the default table are static, so they outlive a scene
 * and the fixture resets them around every test. Logged errors are collected, because most
 * fallbacks show some text and tell of the gap only in the log.
 */
#include "services/LocalizeManager.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "server/GameData.h"
#include "server/LinkTargets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Header, a plain row, a row whose Korean cell carries a comma, a row that stops after Korean, a
// short row, line mark-up, an escaped line feed and a nickname slot.
constexpr const char* kTable = "no,where,key,KR,EN\n"
                               "1,lobby,btn_play,게임 시작,PLAY\n"
                               "2,toast,with_comma,\"좋아요, 고마워요\",\"Nice, thanks\"\n"
                               "3,toast,korean_only,한국어만,,ignored\n"
                               "4,x\n"
                               "5,story,lines,첫 줄/둘째 줄,First/Second\n"
                               "6,story,escaped,위\\n아래,Up\\nDown\n"
                               "7,lobby,hello,안녕 @!/ /잘 가,Hello @!/ /Bye\n";

class LocalizeFixture : public ::testing::Test {
protected:
    // Stored settings and statics are cleared before any manager exists, since a manager reads
    // them as it wakes.
    void SetUp() override {
        Preferences::DeleteAll();
        GameData::ResetForTests();
        LocalizeManager::SelectedLocale_ = 0;
        LocalizeManager::ClearComponentList();
        LocalizeManager::defaultAsset.clear();
        // Keeps errors only, so a test can match the list exactly whatever is logged at lower
        // levels. The sink replaced here is kept for TearDown.
        previousSink_ = Log::SetSink([this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) {
                errors_.emplace_back(message);
            }
        });
        // With nothing stored, a manager built now starts in English, which the tests rely on
        // unless they set another language.
        SetLanguage("en");
    }

    void TearDown() override {
        // The components go first, while the statics and services they may use still stand. The
        // sink follows, as its lambda holds a pointer to this fixture.
        scene_.reset();
        Log::SetSink(previousSink_);
        Services::ResetToHeadless();
        LocalizeManager::SelectedLocale_ = 0;
        LocalizeManager::ClearComponentList();
        Preferences::DeleteAll();
        GameData::ResetForTests();
    }

    static void SetLanguage(const std::string& code) {
        Services::SetDevice(std::make_shared<FixedDeviceInfo>(code));
    }

    // A scene with the manager reading kTable, woken as a loaded scene would be.
    LocalizeManager* BuildManager(const std::string& table = kTable) {
        // The old scene is gone before the new one is made, so two managers never live side by
        // side when a test builds again.
        scene_.reset();
        scene_ = std::make_unique<Scene>();
        GameObject* object = scene_->CreateGameObject("LocalizeManager");
        // Inactive while the component is added, so that waking waits until the table text is set;
        // otherwise the manager would wake with no table.
        object->SetActive(false);
        auto* manager = object->AddComponent<LocalizeManager>();
        manager->localizeAsset = table;
        object->SetActive(true);
        return manager;
    }

    // A label under Canvas/Lobby with a text component keyed to key; starts on the next frame.
    LocalizeComponent* AddLabel(const std::string& name, const std::string& key, Text** text = nullptr) {
        // Canvas is shared by all labels of a scene.
        GameObject* canvas =
            scene_->Find("Canvas") ? scene_->Find("Canvas") : scene_->CreateGameObject("Canvas");
        // Each call adds another Lobby, so two labels have separate parents of the same name; the
        // path of each still reads Canvas/Lobby/name.
        GameObject* lobby = scene_->CreateGameObject("Lobby", &canvas->transform());
        GameObject* node = scene_->CreateGameObject(name, &lobby->transform());
        Text* label = node->AddComponent<Text>();
        // A stand-out start value: a label never filled would still show it.
        label->text = "scene text";
        if (text) {
            *text = label;
        }
        auto* localize = node->AddComponent<LocalizeComponent>();
        // Set before the first frame, when the component looks its key up.
        localize->Key = key;
        return localize;
    }

    void Frame() { scene_->Tick(1.0f / 60.0f); }

    std::unique_ptr<Scene> scene_;
    std::vector<std::string> errors_;
    Log::Sink previousSink_;
};

TEST_F(LocalizeFixture, TableRowsGiveEachLocaleItsCell) {
    LocalizeManager* manager = BuildManager();
    // The header is registered under its third cell; a row of two cells is skipped.
    EXPECT_THAT(manager->localizeTable.at("key"), ElementsAre("KR", "EN"));
    EXPECT_EQ(manager->localizeTable.count("x"), 0u);
    // The header and six rows: of the seven data rows only the two-cell one is left out.
    EXPECT_EQ(manager->localizeTable.size(), 7u);
    // A gap ends a row's strings: what stands after it is never read.
    EXPECT_THAT(manager->localizeTable.at("korean_only"), ElementsAre("한국어만"));

    struct Case {
        Locale locale;
        const char* key;
        const char* expected;
    };
    for (const Case& c :
         {Case{Locale::KR, "btn_play", "게임 시작"}, Case{Locale::EN, "btn_play", "PLAY"},
          Case{Locale::KR, "with_comma", "좋아요, 고마워요"}, Case{Locale::EN, "with_comma", "Nice, thanks"},
          Case{Locale::EN, "escaped", "Up\nDown"}}) {
        // Locale values double as positions in a row's strings: KR is 0 and EN is 1, so btn_play
        // gives its first or its second cell.
        LocalizeManager::SelectedLocale_ = static_cast<int>(c.locale);
        EXPECT_EQ(manager->GetString(c.key), c.expected) << c.key;
        EXPECT_EQ(manager->Item(c.key), c.expected) << c.key;
    }
    EXPECT_TRUE(errors_.empty());
}

// The visible text names the key, so a gap in the table can be read off the screen as well as from
// the log.
TEST_F(LocalizeFixture, MissingKeyShowsTheKeyAndLogs) {
    LocalizeManager* manager = BuildManager();
    EXPECT_EQ(manager->GetString("no_such_key"), "TEXT=no_such_key");
    EXPECT_THAT(errors_, ElementsAre(" Error! can't find locale key=no_such_key"));
}

TEST_F(LocalizeFixture, RowWithoutTheLocalesCellFallsBackAndLogs) {
    LocalizeManager* manager = BuildManager();
    // The row has no Japanese cell, so the lookup falls back to the English one.
    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::JA);
    EXPECT_EQ(manager->GetString("btn_play"), "PLAY");
    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::EN);
    // Here even English is missing, and the lookup falls back again, to the Korean string.
    EXPECT_EQ(manager->GetString("korean_only"), "한국어만");
    // One error for each of the two lookups. The ASSERT guards the index on the next line.
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_THAT(errors_[1], HasSubstr("korean_only"));
}

// A stored number wins over the device language. One outside the locale range, such as 11 or -1,
// gives Korean silently, while text that isn't wholly a number, such as 1x, gives Korean and logs.
// With nothing stored, a language without a locale of its own, here pt, becomes English.
TEST_F(LocalizeFixture, StartupPicksTheStoredLanguageElseTheSystemLanguage) {
    struct Case {
        const char* stored; // nullptr: nothing stored
        const char* system;
        Locale expected;
        bool logged;
    };
    const Case cases[] = {
        {nullptr, "pt", Locale::EN, false}, {nullptr, "ko", Locale::KR, false},
        {nullptr, "ja", Locale::JA, false}, {nullptr, "ar", Locale::AR, false},
        {nullptr, "de", Locale::DE, false}, {nullptr, "vi", Locale::VI, false},
        {"1", "ko", Locale::EN, false},     {"0", "en", Locale::KR, false},
        {"10", "en", Locale::DE, false},    {"11", "en", Locale::KR, false},
        {"-1", "en", Locale::KR, false},    {"english", "en", Locale::KR, true},
        {"1x", "en", Locale::KR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " / " + c.system);
        // Cases share the stored settings, the error list and the static locale, so all three are
        // cleared or one case would decide the next.
        Preferences::DeleteAll();
        errors_.clear();
        LocalizeManager::SelectedLocale_ = 0;
        if (c.stored) {
            Preferences::SetString("Language", c.stored);
        }
        SetLanguage(c.system);
        // The choice is made as the manager wakes, so the stored value and the device language
        // must both be set by now.
        BuildManager();
        EXPECT_EQ(LocalizeManager::SelectedLocale(), c.expected);
        EXPECT_EQ(errors_.size(), c.logged ? 1u : 0u);
    }
    // A value stored as an integer counts the same.
    Preferences::DeleteAll();
    // The device says Korean, so English can only have come from the stored 1.
    Preferences::SetInt("Language", 1);
    SetLanguage("ko");
    BuildManager();
    EXPECT_EQ(LocalizeManager::SelectedLocale(), Locale::EN);
}

// Each slash becomes a line feed, and a piece holding just a space between two slashes becomes an
// empty line. The word replaces the first @; a second @ cuts the text there, so "@ and @ again"
// with Kim ends as "Kim and ".
TEST_F(LocalizeFixture, MarkupBreaksLinesAndInsertsTheWord) {
    struct Case {
        const char* table;
        const char* word;
        const char* expected;
    };
    for (const Case& c :
         {Case{"Hello @!/ /Bye", "Kim", "Hello Kim!\n\nBye"}, Case{"a//b", "", "a\n\nb"},
          Case{"plain", "Kim", "plain"}, Case{"a/b", "", "a\nb"}, Case{"@ and @ again", "Kim", "Kim and "}}) {
        EXPECT_EQ(LocalizeComponent::ExpandMarkup(c.table, c.word), c.expected) << c.table;
    }
}

TEST_F(LocalizeFixture, LabelsFillOnStartAndFollowTheLanguage) {
    SetLanguage("ko");
    LocalizeManager* manager = BuildManager();
    GameData::Instance().USER_NICKNAME = "Kim";
    // Set before the first frame, since the hello label needs the name when it first fills.
    manager->nicknameSource = [] { return GameData::Instance().USER_NICKNAME; };
    Text* play = nullptr;
    Text* hello = nullptr;
    AddLabel("Play", "btn_play", &play);
    LocalizeComponent* helloLocalize = AddLabel("Hello", "hello", &hello);
    Frame();
    EXPECT_EQ(play->text, "게임 시작");
    EXPECT_EQ(hello->text, "안녕 Kim!\n\n잘 가");

    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::EN);
    // The locale is a bare static, so changing it is followed by this call, which refills the
    // listed labels.
    LocalizeManager::RefreshComponent();
    EXPECT_EQ(play->text, "PLAY");
    EXPECT_EQ(hello->text, "Hello Kim!\n\nBye");
    // A caller-given word takes the nickname's place.
    helloLocalize->InitializeComponent("Lee");
    EXPECT_EQ(hello->text, "Hello Lee!\n\nBye");

    // A destroyed label leaves the list and is not refilled.
    scene_->DestroyImmediate(play->gameObject());
    LocalizeManager::RefreshComponent();
    EXPECT_EQ(LocalizeManager::Instance()->mComponentList.size(), 1u);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(LocalizeFixture, LabelWithoutKeyLogsItsPath) {
    BuildManager();
    Text* label = nullptr;
    AddLabel("Title", "", &label);
    Frame();
    // The path joins the object names from the root down. Contains leaves room for the error that
    // the failed lookup of the empty key may log as well.
    EXPECT_THAT(errors_, ::testing::Contains("Localize Key null error   Path =Canvas/Lobby/Title"));
    // The missing-key text with an empty key after it; the scene's own text does not stay.
    EXPECT_EQ(label->text, "TEXT=");
}

TEST_F(LocalizeFixture, ImagesSwapForOtherLanguagesAndKeepTheScenePictureInKorean) {
    BuildManager();
    // Set after the manager woke, which had chosen English from the device.
    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::KR);
    GameObject* node = scene_->CreateGameObject("Logo");
    Image* image = node->AddComponent<Image>();
    // The Korean picture is the one placed in the scene; it does not appear in the component's
    // list.
    image->sprite = "logo_kr";
    node->AddComponent<Button>();
    auto* localize = node->AddComponent<LocalizeComponent>();
    localize->localizeType = LocalizeType::Image;
    // The first entry is the normal picture, the second the pressed one.
    localize->Image = {"logo_en", "logo_en_pressed"};
    Frame();
    EXPECT_EQ(image->sprite, "logo_kr");
    // The scene's picture is remembered on the first fill. Without that copy there would be no way
    // back once the English one has replaced it.
    EXPECT_EQ(localize->ImageKr, "logo_kr");

    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::EN);
    LocalizeManager::RefreshComponent();
    EXPECT_EQ(image->sprite, "logo_en");
    EXPECT_EQ(localize->pressedSprite, "logo_en_pressed");

    LocalizeManager::SelectedLocale_ = static_cast<int>(Locale::KR);
    LocalizeManager::RefreshComponent();
    EXPECT_EQ(image->sprite, "logo_kr");

    // A component of the image type with no pictures listed is reported; as a root object its path
    // is just its name.
    GameObject* bare = scene_->CreateGameObject("Bare");
    bare->AddComponent<Image>()->sprite = "bare";
    bare->AddComponent<LocalizeComponent>()->localizeType = LocalizeType::Image;
    Frame();
    EXPECT_THAT(errors_, ::testing::Contains("Localize Image null error   Path =Bare"));
}

TEST_F(LocalizeFixture, InstanceFindsOrCreatesTheManager) {
    // With no scene there is nowhere to put a manager, so the result is null and callers have to
    // allow for it.
    EXPECT_EQ(LocalizeManager::Instance(), nullptr);
    scene_ = std::make_unique<Scene>();
    // Must be set before the first Instance call, because the manager made there reads its table
    // from here.
    LocalizeManager::defaultAsset = kTable;
    LocalizeManager* created = LocalizeManager::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject()->name(), "LocalizeManager");
    // The second call finds the manager of the first instead of adding another.
    EXPECT_EQ(LocalizeManager::Instance(), created);
    // With no scene asset it reads the game's table text.
    EXPECT_EQ(created->GetString("btn_play"), "PLAY");
    // The request layer's toasts look their texts up here.
    LinkTargets targets;
    EXPECT_EQ(targets.Localize("with_comma"), "Nice, thanks");
}

// Every key the game's screens and toasts use has a Korean and an English string without stray
// mark-up, so neither language ever shows "TEXT=".
TEST_F(LocalizeFixture, GameTableCoversEveryKeyInKoreanAndEnglish) {
    const std::string asset = LocalizeManager::LoadLocalizeTableAsset(TURREVANE_ASSETS_DIR);
    ASSERT_FALSE(asset.empty());
    LocalizeManager* manager = BuildManager(asset);
    for (const char* key : {"btn_play", "gameover_title", "btn_revive_ad", "btn_revive_gold", "btn_retry",
                            "clear_title", "ads_reward", "bead_reward", "btn_ad_halftime", "ad_fail",
                            "cancel", "btn_if_notfinish", "if_chapter", "cp_story2", "code_share"}) {
        // An ASSERT, since at() on the next line would throw for a missing key.
        ASSERT_EQ(manager->localizeTable.count(key), 1u) << key;
        const std::vector<std::string>& strings = manager->localizeTable.at(key);
        // At least the Korean and the English string. Further languages may follow, and the loop
        // below checks them too.
        ASSERT_GE(strings.size(), 2u) << key;
        for (const std::string& text : strings) {
            // A quote left in a string means the cell was not split as intended; an @ would be a
            // name slot in a text that has none.
            EXPECT_EQ(text.find('"'), std::string::npos) << key;
            EXPECT_EQ(text.find('@'), std::string::npos) << key;
        }
    }
    EXPECT_TRUE(errors_.empty());
}

} // namespace
} // namespace tv
