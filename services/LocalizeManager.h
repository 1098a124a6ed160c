// The localisation table: one row per key, one cell per language, and the locale the game shows.
// LocalizeComponent fills a label or swaps a picture for the selected locale.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

class Text;
class Image;
class Transform;
class LocalizeComponent;
enum class SystemLanguage;

// Each value is also the index of that language's cell in a table row, counted after the key.
enum class Locale { KR = 0, EN, CN, JA, VI, ES, RU, FR, AR, TH, DE, MAX };

class LocalizeManager : public Behaviour {
public:
    // Every component registered with this scene's manager, in registration order.
    std::vector<Ref<LocalizeComponent>> mComponentList;
    // The current Locale as an integer; KR until start-up picks one.
    static inline int SelectedLocale_ = 0;

    // The table text a scene assigns when it has no other: the game's asset file, read at start-up.
    static inline std::string defaultAsset;

    // The player's nickname, which a label's "@" stands for when it is given no word of its own;
    // wired to the player data when the scene is built.
    std::function<std::string()> nicknameSource;

    // The table's CSV text, assigned when the scene is built.
    std::string localizeAsset;
    std::unordered_map<std::string, std::vector<std::string>> localizeTable;

    LocalizeManager() = default;
    LocalizeManager(const LocalizeManager&) = default;
    ~LocalizeManager() override = default;

    // The scene's manager: the one set, else one found in the current scene, else a new object
    // "LocalizeManager" with a manager (empty table) in the current scene; null without a scene.
    static LocalizeManager* Instance();

    // Becomes the instance, picks the locale from "Language" or the system language, reads the table.
    void Awake() override;

    // The string of the selected locale; "TEXT=" and the key, logged, for a key the table lacks. A row
    // without a string for the locale gives its English one (logged), else its first.
    std::string GetString(std::string_view key) const;
    std::string Item(std::string_view key) const { return GetString(key); }

    // Reads localizeAsset into localizeTable, replacing what was there.
    void LoadLocalizeText();

    static void AddComponent(LocalizeComponent* component);
    static void RemoveComponent(LocalizeComponent* component);
    static void ClearComponentList();
    // Refills every registered component for the current locale, in registration order.
    static void RefreshComponent();
    static Locale SelectedLocale() { return static_cast<Locale>(SelectedLocale_); }

    // The locale a device language maps to when no "Language" is stored.
    static Locale LocaleOfSystemLanguage(SystemLanguage language);
    // The text of <assetsDir>/localize_table.csv; empty, logged, when it cannot be read.
    static std::string LoadLocalizeTableAsset(const std::string& assetsDir);
    // Applies a stored "Language" value: 0 to 10 select that locale; other numbers and text that is
    // no number leave the locale as it is (the latter logged).
    static void ApplyLanguagePreference(std::string_view value);
    // Start-up's choice: the stored "Language" when there is one, otherwise the system language.
    static void SelectStartupLocale();
};

enum class LocalizeType { Text = 0, Image = 1 };

class LocalizeComponent : public Behaviour {
public:
    LocalizeType localizeType = LocalizeType::Text;
    // The table key, for Text.
    std::string Key;
    // For Image: 0 is the non-Korean picture, 1 (when present) the non-Korean pressed picture.
    std::vector<std::string> Image;
    // The picture the scene set, kept as the Korean one.
    std::string ImageKr;
    Ref<tv::Text> mTextComponent;
    Ref<tv::Image> mImageComponent;
    // The non-Korean pressed picture applied by the last fill; empty when none applies.
    std::string pressedSprite;

    LocalizeComponent() = default;
    LocalizeComponent(const LocalizeComponent&) = default;

    void Start() override;
    void OnDestroy() override;

    // Fills the label with the key's string ("/" breaks lines, "@" takes strAdd or the nickname), or
    // sets the picture for the selected locale.
    void InitializeComponent(const std::string& strAdd);

    // The slash-separated names from the root down to node.
    static std::string GetFullPath(const Transform& node);
    // The label text a table string gives with the word inserted at "@".
    static std::string ExpandMarkup(std::string_view tableString, std::string_view word);
};

} // namespace tv
