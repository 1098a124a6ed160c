// The lobby controller: readouts, pop-ups and the shop side the game flow calls into.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "server/DetailShopType.h"

#include <functional>
#include <string>
#include <vector>

namespace tv {

class Text;
class Button;
class Image;

// One head skin of the skin shop.
struct SkinList {
    int index = 0;
    std::string sprite;
};

// A named colour of the lobby's colour table.
struct ColorName {
    std::string Name;
    Color color;
};

class UIManager : public Behaviour {
public:
    // The scene's UIManager, or null.
    static UIManager* Instance() { return SceneInstance<UIManager>::Get(); }

    UIManager();
    UIManager(const UIManager&) = default;
    ~UIManager() override = default;

    void Awake() override;

    // The skin shop entry for a skin index, or nullptr.
    const tv::SkinList* FindSkin(int index) const;

    // The item the detail shop deals with next.
    void InputDetailType(int type);
    // Uses the item of DetailType; a bead (the start of a game) is requested whatever the state.
    void SetUserItem();
    // Redraws the item counts.
    void UpdateItem();
    // Freezes play (false) or lets it go on (true): the snake, both spawners, the moving blocks and
    // barriers, the rocks and the jump handlers of the body parts.
    void PausedGamePlay(bool isEnable);
    void SetInitReviveGoldPos();
    // Shows the game loading cover, which hides itself after 2 s.
    void OnGameLoading();
    void HideGameLoading();
    void UpdateReviveCostText();
    // Every gold readout shows money as plain digits; after the first sum, one on screen counts up
    // to a larger sum.
    void SetGoldMoneyText(int money);
    void InputLobbyMessageType(int type);
    void UpdateLobbyMessage();
    void OffLobbyMessage();
    void OnTutorial(int step);
    // The clear pop-up's picture: the tail of the chapter just cleared, and its stage number.
    void UpdateGameClearPopUp();
    // The double reward was paid: the gold readout and the coin sound.
    void SetDoubleReward();
    // Settles the stage the next game plays: the stored "CURRENT_LEVEL" choice, never beyond the
    // furthest stage reached (below stage 10 the furthest stage itself); then the chapter label.
    void SetStoryBtnText();
    // The lobby background of the story the next game plays in.
    void SetLobbyBGImage();
    // Shows the server-check pop-up; its retry sends the start-up requests again.
    void SetSeverCheckPopUp();
    void BtnToServerRetry();

    // A stage fixed for the whole run from outside (the command line's --stage): the lobby plays it
    // whatever the account has reached. Negative when there is none.
    int fixedStage = -1;
    // Sends the start-up requests again; wired to the request layer when the scene is built.
    std::function<void()> startupRetryRequest;

    // Sends the use-item request for an item id; wired to the request layer when the scene is built.
    std::function<void(int itemIndex)> useItemRequest;

    std::vector<tv::SkinList> SkinList;
    // 4: floating "+" score in the game; 5: score of zero or less; 6: "+" score elsewhere.
    std::vector<ColorName> Colors;
    DetailShop_TYPE DetailType = DetailShop_TYPE::FOOD_5;
    Ref<GameObject> TrGameLoading;
    // Coin-flight points: 0 the lobby gold counter, 1 a point below it, 2 the clear screen's gold
    // counter, 3 where the clear pop-up's coins start.
    std::vector<Ref<GameObject>> TrCoinEffectPos;
    // Coin-flight start points, one per castle building.
    std::vector<Ref<GameObject>> TrSimCoinEffect;
    Ref<Text> ReviveCostText;
    std::vector<Ref<Text>> GoldMoneyText;
    // Item counts of the game screen's skill buttons: food, fire, god mode, jump.
    std::vector<Ref<Text>> SkillText;
    Ref<GameObject> LobbyMessage;
    Ref<Text> LobbyMessageText;
    Vector3 SaveReviveWithGoldPos{};
    int lastTutorial = 0;
    Ref<Image> ImageClearTail;
    // The game-over pop-up's revive-with-gold button, moved to the centre once ad revives run out.
    Ref<Button> GoldButton;
    Ref<Text> ClearStageText;
    // 0: the chapter label of the lobby's story button.
    std::vector<Ref<Text>> StoryText;
    // The lobby background images, and the backgrounds of story 1 and story 2.
    std::vector<Ref<Image>> ImageLobbyBG;
    std::string SpriteLobbyBG[2];
    // The server-check pop-up and its text.
    Ref<GameObject> TrServerPopUp;
    Ref<Text> ServerPopupText;

private:
    // Set once the readouts have shown a sum; until then a new sum shows at once.
    bool goldShown_ = false;
};

} // namespace tv
