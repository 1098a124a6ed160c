/*
 * Loads the localisation table, chooses the locale and writes the result into labels and pictures.
 * A manager's Awake picks the locale and parses the table; each component registers itself in
 * Start, fills itself once, and is filled again by RefreshComponent until OnDestroy removes it.
 * The selected locale is static and shared by all managers, while the table and the component list
 * belong to one manager. Changing the locale does not redraw anything by itself: RefreshComponent
 * has to be called afterwards.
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
#include "services/CSVReader.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tv {

namespace {

// Cells 0 and 1 of a row are not read here, but cell 0 must not be blank: a line that begins with
// a comma ends the grid and all rows after it are lost.
constexpr size_t kKeyCell = 2;
constexpr size_t kFirstStringCell = 3;
constexpr const char* kLanguageKey = "Language";

// Empty parts are kept and there is at least one part, so parts[0] exists for any input: "a//b"
// gives "a", "" and "b".
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

LocalizeManager* LocalizeManager::Instance() {
    if (LocalizeManager* set = SceneInstance<LocalizeManager>::Get()) {
        return set;
    }
    Scene* scene = Scene::Current();
    if (!scene) {
        return nullptr;
    }
    // A manager found this way is returned but not set as the instance; its own Awake does that.
    if (LocalizeManager* found = scene->FindObjectOfType<LocalizeManager>()) {
        return found;
    }
    GameObject* object = scene->CreateGameObject("LocalizeManager");
    return object->AddComponent<LocalizeManager>();
}

void LocalizeManager::Awake() {
    if (!SceneInstance<LocalizeManager>::Get()) {
        SceneInstance<LocalizeManager>::Set(*this);
    }
    // The default text must be in place before LoadLocalizeText parses localizeAsset below. A
    // second manager in the scene does not replace the instance, yet it still loads its own table.
    if (localizeAsset.empty()) {
        localizeAsset = defaultAsset;
    }
    SelectStartupLocale();
    LoadLocalizeText();
}

Locale LocalizeManager::LocaleOfSystemLanguage(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Arabic:
        return Locale::AR;
    case SystemLanguage::Chinese:
        return Locale::CN;
    case SystemLanguage::French:
        return Locale::FR;
    case SystemLanguage::German:
        return Locale::DE;
    case SystemLanguage::Japanese:
        return Locale::JA;
    case SystemLanguage::Korean:
        return Locale::KR;
    case SystemLanguage::Russian:
        return Locale::RU;
    case SystemLanguage::Spanish:
        return Locale::ES;
    case SystemLanguage::Thai:
        return Locale::TH;
    case SystemLanguage::Vietnamese:
        return Locale::VI;
    default:
        return Locale::EN;
    }
}

std::string LocalizeManager::LoadLocalizeTableAsset(const std::string& assetsDir) {
    // Binary mode keeps the file's bytes as they are; the CSV splitter removes the CR of each line
    // itself.
    const std::string path = assetsDir + "/localize_table.csv";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("localisation table asset missing: " + path);
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void LocalizeManager::ApplyLanguagePreference(std::string_view value) {
    int number = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, number);
    // The whole text must be used up: "3" is accepted, while "3x", " 3" and a number too large for
    // int are logged and ignored.
    if (ec != std::errc() || ptr != end) {
        Log::Error("LocalizeManager: stored Language is not a number: " + std::string(value));
        return;
    }
    // MAX is 11, so 10 (DE) is the last value taken; 11 or -1 is dropped without a log.
    if (number >= 0 && number < static_cast<int>(Locale::MAX)) {
        SelectedLocale_ = number;
    }
}

void LocalizeManager::SelectStartupLocale() {
    // The store keeps integers and texts apart; a "Language" stored either way counts.
    std::string stored = Preferences::GetString(kLanguageKey);
    if (stored.empty() && Preferences::HasKey(kLanguageKey)) {
        const int missing = -1;
        int number = Preferences::GetInt(kLanguageKey, missing);
        // A stored -1 cannot be told from a missing number, so it also leads to the system
        // language.
        if (number != missing) {
            stored = std::to_string(number);
        }
    }
    if (stored.empty()) {
        SelectedLocale_ = static_cast<int>(LocaleOfSystemLanguage(Services::device().systemLanguage()));
    } else {
        // A stored value that is rejected does not fall back to the system language; the locale
        // keeps the value it had.
        ApplyLanguagePreference(stored);
    }
}

void LocalizeManager::LoadLocalizeText() {
    localizeTable.clear();
    for (std::vector<std::string>& row : CSVReader::SplitCsvGrid(localizeAsset)) {
        // A row with exactly three cells passes and gives its key an empty list, for which
        // GetString returns the "TEXT=" form.
        if (row.size() < kFirstStringCell) {
            continue;
        }
        std::vector<std::string> strings;
        for (size_t cell = kFirstStringCell;
             cell < row.size() && strings.size() < static_cast<size_t>(Locale::MAX); ++cell) {
            // Position in the list is the locale's number, so a gap cannot be skipped without
            // shifting later languages. The row ends at its first empty cell: with KR and EN
            // filled and CN empty, the list has two strings and a JA cell after the gap is not
            // kept.
            if (row[cell].empty()) {
                break;
            }
            strings.push_back(std::move(row[cell]));
        }
        // The key cell lies before the cells moved out above, so it is still intact. When a key
        // occurs twice, the later row wins.
        localizeTable[row[kKeyCell]] = std::move(strings);
    }
}

std::string LocalizeManager::GetString(std::string_view key) const {
    auto found = localizeTable.find(std::string(key));
    if (found == localizeTable.end()) {
        Log::Error(" Error! can't find locale key=" + std::string(key));
        return "TEXT=" + std::string(key);
    }
    const std::vector<std::string>& strings = found->second;
    // A negative locale becomes a huge index here and takes the fallback below instead of reading
    // outside the list.
    const auto index = static_cast<size_t>(SelectedLocale_);
    if (index < strings.size()) {
        return strings[index];
    }
    // The row stops before this locale's cell: show the English wording, else the Korean one.
    Log::Error(" Error! no string for locale " + std::to_string(SelectedLocale_) +
               " key=" + std::string(key));
    const auto english = static_cast<size_t>(Locale::EN);
    if (english < strings.size()) {
        return strings[english];
    }
    return strings.empty() ? "TEXT=" + std::string(key) : strings.front();
}

void LocalizeManager::AddComponent(LocalizeComponent* component) {
    // Instance may create a manager, so registering works in a scene that was built without one.
    LocalizeManager* manager = Instance();
    if (component && manager) {
        manager->mComponentList.emplace_back(component);
    }
}

void LocalizeManager::RemoveComponent(LocalizeComponent* component) {
    // Never makes a manager: a component may go while its scene is torn down.
    if (LocalizeManager* manager = SceneInstance<LocalizeManager>::Get()) {
        std::erase_if(manager->mComponentList, [component](const Ref<LocalizeComponent>& entry) {
            // Entries whose component is already gone are dropped in the same pass.
            return entry.Get() == component || !entry;
        });
    }
}

void LocalizeManager::ClearComponentList() {
    if (LocalizeManager* manager = SceneInstance<LocalizeManager>::Get()) {
        // The labels keep their present text, but RefreshComponent no longer reaches these
        // components unless they register again.
        manager->mComponentList.clear();
    }
}

void LocalizeManager::RefreshComponent() {
    LocalizeManager* manager = SceneInstance<LocalizeManager>::Get();
    if (!manager) {
        return;
    }
    // A fill may register or remove components; walk a copy.
    const std::vector<Ref<LocalizeComponent>> components = manager->mComponentList;
    for (const Ref<LocalizeComponent>& entry : components) {
        // The reference is tested at each step because an earlier fill may have destroyed this
        // component.
        if (LocalizeComponent* component = entry.Get()) {
            // The word is not remembered between fills: a label filled with a word of its own gets
            // the nickname on a refresh.
            component->InitializeComponent("");
        }
    }
}

void LocalizeComponent::Start() {
    // The tv:: prefix matters for Image, because inside this class the bare name means the list of
    // pictures.
    mTextComponent = gameObject()->GetComponent<tv::Text>();
    mImageComponent = gameObject()->GetComponent<tv::Image>();
    if (localizeType == LocalizeType::Image) {
        if (!Image.empty()) {
            if (tv::Image* image = mImageComponent.Get()) {
                // The scene's picture must be saved before the InitializeComponent call below,
                // which may overwrite the sprite.
                ImageKr = image->sprite;
            }
        } else {
            Log::Error("Localize Image null error   Path =" + GetFullPath(transform()));
        }
    } else if (Key.empty()) {
        Log::Error("Localize Key null error   Path =" + GetFullPath(transform()));
    }
    LocalizeManager::AddComponent(this);
    InitializeComponent("");
}

void LocalizeComponent::OnDestroy() {
    LocalizeManager::RemoveComponent(this);
}

// Splits at '/' first and inserts the word afterwards, so a slash inside a nickname does not break
// the line. "Hi @!/Go" with the word Sam becomes "Hi Sam!", a line feed and "Go".
std::string LocalizeComponent::ExpandMarkup(std::string_view tableString, std::string_view word) {
    std::vector<std::string> pieces = Split(tableString, '/');
    for (std::string& piece : pieces) {
        if (piece.find('@') == std::string::npos) {
            continue;
        }
        std::vector<std::string> parts = Split(piece, '@');
        // A piece is rebuilt from the text on both sides of its first '@'; anything from a second
        // '@' on is left out.
        piece = parts[0] + std::string(word) + (parts.size() > 1 ? parts[1] : std::string());
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (i == 0) {
            out += piece;
        } else if (!piece.empty() && piece != " ") {
            out += piece;
        }
        // An empty piece adds its line feed even when it is last: "a/" gives a and two line feeds,
        // while "a/b" ends without one.
        if (piece.empty() || i + 1 < pieces.size()) {
            out += '\n';
        }
    }
    return out;
}

// Relies on the references Start looks up; while the one it needs is empty, the call changes
// nothing.
void LocalizeComponent::InitializeComponent(const std::string& strAdd) {
    LocalizeManager* manager = LocalizeManager::Instance();
    if (localizeType == LocalizeType::Text) {
        tv::Text* label = mTextComponent.Get();
        if (!label || !manager) {
            return;
        }
        const std::string word =
            !strAdd.empty() ? strAdd : (manager->nicknameSource ? manager->nicknameSource() : std::string{});
        label->text = ExpandMarkup(manager->GetString(Key), word);
        return;
    }
    tv::Image* image = mImageComponent.Get();
    if (!image || Image.empty()) {
        return;
    }
    if (LocalizeManager::SelectedLocale() != Locale::KR) {
        // Every locale but KR shares this one picture; Image is not indexed by locale.
        image->sprite = Image[0];
        image->SetNativeSize();
        // The engine's buttons tint rather than swap pictures when pressed, so the pressed picture
        // is kept here for a button that draws it.
        pressedSprite = Image.size() >= 2 && gameObject()->GetComponent<Button>() ? Image[1] : std::string();
    } else {
        image->sprite = ImageKr;
        pressedSprite.clear();
    }
}

std::string LocalizeComponent::GetFullPath(const Transform& node) {
    std::string path;
    // Walks from the node up to the root, putting each name in front: "C", then "B/C", then
    // "A/B/C".
    for (const Transform* t = &node; t; t = t->parent()) {
        const std::string& name = t->gameObject()->name();
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

} // namespace tv
