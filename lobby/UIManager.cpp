/*
 * Drives the lobby's texts, images and pop-ups from GameData and the run state, and passes a pause
 * on to the objects of a running game. Scene references are looked up at each use, and a missing
 * one skips that part of the update. Server requests leave through callbacks wired from outside.
 * SetStoryBtnText settles the stage that SetLobbyBGImage then reads, so it has to run first when
 * the stage may have changed.
 */
#include "lobby/UIManager.h"

#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/LevelDesign.h"
#include "lobby/RewardEffector.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "server/GameData.h"
#include "services/RunState.h"
#include "services/SoundManager.h"
#include "snake/Jump.h"
#include "snake/SnakeMovement.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"

#include <algorithm>
#include <charconv>

namespace tv {

namespace {
// How long a gold readout takes to count up to a new sum.
constexpr float kGoldCountTime = 0.6f;
} // namespace

UIManager::UIManager() {
    // Invoke finds the method by this string, so it must match the one used in OnGameLoading.
    RegisterInvokable("HideGameLoading", &UIManager::HideGameLoading);
}

void UIManager::Awake() {
    SceneInstance<UIManager>::Set(*this);
    if (Button* gold = GoldButton.Get()) {
        // Remembers where the scene placed the button, so that SetInitReviveGoldPos can put it
        // back after it has been moved.
        SaveReviveWithGoldPos = gold->transform().localPosition();
    }
}

const tv::SkinList* UIManager::FindSkin(int index) const {
    auto it = std::find_if(SkinList.begin(), SkinList.end(),
                           [index](const tv::SkinList& s) { return s.index == index; });
    return it == SkinList.end() ? nullptr : &*it;
}

void UIManager::InputDetailType(int type) {
    // Numbers from 0 up to JUMP are accepted; for anything else DetailType keeps its previous
    // value.
    if (type < 0 || type > static_cast<int>(DetailShop_TYPE::JUMP)) {
        Log::Error("UIManager: no item type " + std::to_string(type) + "!!");
        return;
    }
    DetailType = static_cast<DetailShop_TYPE>(type);
}

void UIManager::SetUserItem() {
    if (DetailType != DetailShop_TYPE::TICKET) {
        // Using skill items in a run comes with the shop.
        return;
    }
    if (!useItemRequest) {
        Log::Error("UIManager: no server link for the use-item request!!");
        return;
    }
    useItemRequest(500);
}

void UIManager::UpdateItem() {
    static constexpr DetailShop_TYPE kSlots[] = {DetailShop_TYPE::FOOD_5, DetailShop_TYPE::FIRE,
                                                 DetailShop_TYPE::GOD_MODE, DetailShop_TYPE::JUMP};
    const GameData& data = GameData::Instance();
    // Text i shows the count of kSlots[i], so SkillText must be filled in that order. The loop
    // stops at the shorter of the two lists.
    for (size_t i = 0; i < SkillText.size() && i < std::size(kSlots); ++i) {
        if (Text* text = SkillText[i].Get()) {
            text->text = std::to_string(data.SkillItemCount(kSlots[i]));
        }
    }
}

void UIManager::PausedGamePlay(bool isEnable) {
    if (SnakeMovement* snake = SnakeMovement::Instance()) {
        snake->SetEnabled(isEnable);
        for (GameObject* part : snake->BodyParts) {
            // Each jump handler has its own pause flag with the opposite sense to isEnable. Null
            // parts and parts without a Jump are passed over.
            if (Jump* jump = part ? part->GetComponent<Jump>() : nullptr) {
                jump->IsPaused = !isEnable;
            }
        }
    }
    if (BlocksManager* blocks = BlocksManager::Instance()) {
        blocks->SetEnabled(isEnable);
    }
    if (FoodManager* food = FoodManager::Instance()) {
        food->SetEnabled(isEnable);
    }
    RunState::Of(*this).CourseMoves.Raise(isEnable);
}

void UIManager::SetInitReviveGoldPos() {
    if (Button* gold = GoldButton.Get()) {
        gold->transform().SetLocalPosition(SaveReviveWithGoldPos);
    }
}

void UIManager::OnGameLoading() {
    if (GameObject* cover = TrGameLoading.Get()) {
        cover->SetActive(true);
        // Dropping the pending hide makes a repeated call restart the 2 s instead of ending early
        // on the first timer.
        CancelInvoke("HideGameLoading");
        Invoke("HideGameLoading", 2.0f);
    }
}

void UIManager::HideGameLoading() {
    if (GameObject* cover = TrGameLoading.Get()) {
        cover->SetActive(false);
    }
}

void UIManager::UpdateReviveCostText() {
    const GameData& data = GameData::Instance();
    Text* text = ReviveCostText.Get();
    if (!text) {
        return;
    }
    // The revive count serves as the index into the cost list: with costs 100 and 200, a count of
    // 1 shows 200 and a count of 2 shows "-".
    const int index = data.REVIVE_GAME_COUNT;
    if (index >= 0 && static_cast<size_t>(index) < data.ReviveCostList.size()) {
        text->text = std::to_string(data.ReviveCostList[static_cast<size_t>(index)]);
    } else {
        text->text = "-";
    }
}

void UIManager::SetGoldMoneyText(int money) {
    // The first sum (the account read at start-up) shows at once; later gains count up.
    const bool counts = goldShown_;
    goldShown_ = true;
    for (const auto& label : GoldMoneyText) {
        Text* text = label.Get();
        if (!text) {
            continue;
        }
        GameObject* node = text->gameObject();
        // Stopped before the text is read, so a running count hands over the number it has
        // reached. If a count from 100 to 120 stands at 110 when 150 arrives, the new one runs
        // from 110 to 150.
        GameObjectExtension::KillTween(node);
        // A readout on screen counts up to a larger sum; anything else shows the sum at once.
        int64_t shown = 0;
        const char* begin = text->text.data();
        const auto [end, error] = std::from_chars(begin, begin + text->text.size(), shown);
        // The whole text has to be a number. An empty label or one like "1,200", where parsing
        // stops at the comma, is unreadable and gets the sum at once.
        const bool readable = error == std::errc() && end == begin + text->text.size();
        if (!counts || !readable || !node->activeInHierarchy() || shown >= money) {
            text->text = std::to_string(money);
            continue;
        }
        GameObjectExtension::AddTween(node, new TweenText(
                                                shown, money, [](int64_t v) { return std::to_string(v); },
                                                kGoldCountTime, &Tween::easeOutCubic));
    }
}

void UIManager::InputLobbyMessageType(int type) {
    if (type < 0 || type > static_cast<int>(LOBBY_MESSAGE_TYPE::NEED_BUILD_CLEAR)) {
        Log::Error("UIManager: no lobby message " + std::to_string(type) + "!!");
        return;
    }
    // Only the type is stored here; the bubble changes when UpdateLobbyMessage runs.
    GameData::Instance().LOBBY_MESSAGE_TYPE = static_cast<tv::LOBBY_MESSAGE_TYPE>(type);
}

void UIManager::UpdateLobbyMessage() {
    const bool show = GameData::Instance().LOBBY_MESSAGE_TYPE != tv::LOBBY_MESSAGE_TYPE::NONE;
    if (GameObject* bubble = LobbyMessage.Get()) {
        bubble->SetActive(show);
    }
}

// The stored message type is left alone, so the next UpdateLobbyMessage shows the bubble again
// unless the type has become NONE.
void UIManager::OffLobbyMessage() {
    if (GameObject* bubble = LobbyMessage.Get()) {
        bubble->SetActive(false);
    }
}

void UIManager::OnTutorial(int step) {
    lastTutorial = step;
    Log::Info("OnTutorial " + std::to_string(step));
}

void UIManager::UpdateGameClearPopUp() {
    const RunState& run = RunState::Of(*this);
    if (Text* stage = ClearStageText.Get()) {
        // Levels count from 0 and are shown from 1, so ClearedLevel 9 reads "Lv. 10".
        stage->text = "Lv. " + std::to_string(run.ClearedLevel + 1);
    }
    Image* tail = ImageClearTail.Get();
    const SnakeMovement* snake = SnakeMovement::Instance();
    if (!tail || !snake || snake->SpriteTail.empty()) {
        Log::Error("null ImageClearTail!!");
        return;
    }
    const int chapter = LevelDesign::ChapterOf(run.ClearedLevel, run.level);
    // The chapter is clamped to the pictures there are: with five tails, chapter 7 takes index 4
    // and a negative one takes 0. The emptiness check above keeps size() - 1 from wrapping around.
    const size_t index = std::min(static_cast<size_t>(std::max(chapter, 0)), snake->SpriteTail.size() - 1);
    tail->sprite = snake->SpriteTail[index];
}

void UIManager::SetDoubleReward() {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play("getCoin", "SimCity");
    }
    if (RewardEffector* coins = RewardEffector::a()) {
        coins->Play(RewardEffector::Type::DOUBLE_REWARD_COIN, true);
    }
    // The sum is read from GameData, so the reward must have been added there before this call.
    SetGoldMoneyText(GameData::Instance().USER_GOLD);
}

void UIManager::SetStoryBtnText() {
    GameData& data = GameData::Instance();
    // A fixed stage skips the limit of the furthest stage and is not written to the preferences,
    // so the player's stored choice survives the run.
    if (fixedStage >= 0) {
        data.USER_CURRENT_LEVEL = fixedStage;
    } else if (data.USER_LEVEL < 10) {
        data.USER_CURRENT_LEVEL = data.USER_LEVEL;
        Preferences::SetInt(GameData::CURRENT_LEVEL, data.USER_CURRENT_LEVEL);
    } else {
        // With USER_LEVEL 25, a stored 12 plays stage 12, while a stored 30 falls back to 25 and
        // is overwritten. With nothing stored the furthest stage is used, and a negative value
        // plays as 0 without being rewritten.
        const int stored = Preferences::GetInt(GameData::CURRENT_LEVEL, data.USER_LEVEL);
        if (stored > data.USER_LEVEL) {
            data.USER_CURRENT_LEVEL = data.USER_LEVEL;
            Preferences::SetInt(GameData::CURRENT_LEVEL, data.USER_CURRENT_LEVEL);
            Log::Info("CURRENT_LEVEL = " + std::to_string(data.USER_CURRENT_LEVEL));
        } else {
            data.USER_CURRENT_LEVEL = std::max(stored, 0);
        }
    }
    if (!StoryText.empty()) {
        if (Text* label = StoryText[0].Get()) {
            // Ten stages make a chapter, counted from 1: stage 9 gives "CP.1" and stage 25 gives
            // "CP.3".
            label->text = "CP." + std::to_string(data.USER_CURRENT_LEVEL / 10 + 1);
        }
    }
}

void UIManager::SetLobbyBGImage() {
    // Stages from 100 on take the second background. An empty sprite name leaves the images as
    // they are.
    const std::string& sprite = SpriteLobbyBG[GameData::Instance().USER_CURRENT_LEVEL >= 100 ? 1 : 0];
    for (const Ref<Image>& background : ImageLobbyBG) {
        if (Image* image = background.Get(); image && !sprite.empty()) {
            image->sprite = sprite;
        }
    }
}

void UIManager::SetSeverCheckPopUp() {
    if (GameObject* popup = TrServerPopUp.Get()) {
        popup->SetActive(true);
    } else {
        Log::Info("the game server is under maintenance");
    }
}

void UIManager::BtnToServerRetry() {
    if (GameObject* popup = TrServerPopUp.Get()) {
        // Hidden before the request goes out, so a retry that fails at once can show the pop-up
        // again.
        popup->SetActive(false);
    }
    if (startupRetryRequest) {
        startupRetryRequest();
    }
}

} // namespace tv
