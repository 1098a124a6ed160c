/*
 * Assembles the game's gold display and coin animations out of scene objects, in one pass that
 * starts at BuildRewardEffects. The small helpers make anchored nodes, pictures, readouts and
 * emitters; the main function wires them together through ui. It first adds the readouts, whose
 * labels join ui.GoldMoneyText, then fills ui.TrCoinEffectPos, and only then makes the emitters,
 * because each takes that list from ui as it is built. All emitters share one coin template and
 * one parent for the coins. The finished RewardEffector carries the references, so its caller
 * needs no lookup by name.
 */
#include "app/RewardEffects.h"

#include "app/SceneValues.h"
#include "lobby/RewardEffector.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "snake/SnakeMovement.h"
#include "toolkit/EmitAnimator.h"
#include "toolkit/SpriteFrame.h"

#include <string>

namespace tv {

namespace {

// Both anchors are set to the same point, so the size delta is the node's real size and the
// position is an offset from that point of the parent.
GameObject* Node(Scene& scene, const std::string& name, Transform* parent, Vector2 anchor, Vector2 size,
                 Vector2 position = {}) {
    GameObject* node = scene.CreateGameObject(name, parent);
    RectTransform* rect = RectTransform::Ensure(*node);
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return node;
}

Image* Picture(Scene& scene, const std::string& name, Transform* parent, Vector2 anchor, Vector2 size,
               const char* sprite, Vector2 position = {}) {
    Image* image = Node(scene, name, parent, anchor, size, position)->AddComponent<Image>();
    image->sprite = sprite;
    // Pictures made here are decoration: with raycasts off they do not catch a touch meant for a
    // button beneath them.
    image->raycastTarget = false;
    return image;
}

struct Readout {
    GameObject* icon = nullptr;
    Text* text = nullptr;
};

// A gold readout: a pill with a coin at its left and the sum beside it. An existing label moves into
// the pill (the lobby's), otherwise a new one is made.
Readout GoldReadout(Scene& scene, const std::string& name, Transform* layer, Vector2 anchor, Text* existing) {
    GameObject* pill =
        Picture(scene, name, layer, anchor, scene::kGoldPillSize, "ui_gold_pill")->gameObject();
    Readout out;
    // The coin is anchored to the middle of the pill's left edge and moved in by 0.45 of its
    // width: 76 * 0.45 = 34.2 units.
    out.icon = Picture(scene, "CoinIcon", &pill->transform(), {0.0f, 0.5f}, scene::kGoldIconSize,
                       "ui_icon_gold", {scene::kGoldIconSize.x * 0.45f, 0.0f})
                   ->gameObject();
    Text* text = existing;
    if (text) {
        // The label moves without keeping its world placement; anchors, size and position are then
        // set afresh, so its old layout does not carry over. Its width is what the coin leaves of
        // the pill: 300 - 76 = 224 units.
        text->transform().SetParent(&pill->transform(), false);
        RectTransform* rect = RectTransform::Ensure(*text->gameObject());
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetSizeDelta({scene::kGoldPillSize.x - scene::kGoldIconSize.x, scene::kGoldPillSize.y});
        rect->SetAnchoredPosition({scene::kGoldTextOffset, 0.0f});
    } else {
        GameObject* node = Node(scene, "GoldMoneyText", &pill->transform(), {0.5f, 0.5f},
                                {scene::kGoldPillSize.x - scene::kGoldIconSize.x, scene::kGoldPillSize.y},
                                {scene::kGoldTextOffset, 0.0f});
        text = node->AddComponent<Text>();
        text->text = "0";
        text->outlineWidth = 3.0f;
        text->outlineColor = Color::Hex(0x3A2A55);
    }
    // Size and colour apply to both kinds of label. An existing one keeps its own text and
    // outline, which are set only for a new label.
    text->fontSize = scene::kGoldFontSize;
    text->color = Color::Hex(0xFFE45C);
    out.text = text;
    return out;
}

// The coin every emitter copies: a UI picture that turns on its edge as it flies.
GameObject* CoinTemplate(Scene& scene) {
    GameObject* coin = scene.CreateTemplate("Coin");
    RectTransform::Ensure(*coin)->SetSizeDelta(scene::kCoinSize);
    Image* image = coin->AddComponent<Image>();
    image->sprite = "coin_spin_0";
    image->raycastTarget = false;
    auto* spin = coin->AddComponent<ImgFrame>();
    spin->sprites = {"coin_spin_0", "coin_spin_1", "coin_spin_2", "coin_spin_3"};
    spin->fps = scene::kCoinSpinFps;
    return coin;
}

// Makes one scattering emitter with its own glow. The coin positions are read from ui during the
// call, so ui.TrCoinEffectPos must be filled beforehand.
EmitAnimator* Shower(Scene& scene, const std::string& name, Transform& effects, GameObject* coin,
                     GameObject* coins, const UIManager& ui, int count) {
    GameObject* object = scene.CreateGameObject(name, &effects);
    RectTransform::Ensure(*object);
    auto* e = object->AddComponent<EmitAnimator>();
    e->emitObj = coin;
    e->trCoins = coins;
    e->Counter = count;
    e->spreadSize = scene::kCoinSpread;
    e->moveTime = scene::kCoinMoveTime;
    e->aniType = EmitType::SPREAD;
    e->TrCoinEffectPos = ui.TrCoinEffectPos;
    e->TrSimCoinEffect = ui.TrSimCoinEffect;
    // The glow stands behind the coins, under the same parent.
    Image* glow = Picture(scene, name + "Glow", &coins->transform(), {0.5f, 0.5f}, scene::kCoinGlowSize,
                          "fx_coin_glow");
    glow->transform().SetAsFirstSibling();
    e->startEffect = glow->gameObject();
    return e;
}

} // namespace

RewardEffector* BuildRewardEffects(Scene& scene, Transform& canvas, Transform& managers, UIManager& ui,
                                   SnakeMovement& snake) {
    Transform* menu = canvas.Find("MENU_CG");
    Transform* game = canvas.Find("GAME_CG");
    Transform* clear = canvas.Find("GAMECLEAR_CG");
    // All three layers are checked before anything is created, so a failed call returns null with
    // the scene and ui unchanged.
    if (!menu || !game || !clear) {
        Log::Error("BuildRewardEffects: the screen layers are missing!!");
        return nullptr;
    }
    // Only the first label of the list is reused. With an empty list, or a first entry that gives
    // null, GoldReadout makes a new label instead.
    Text* lobbyText = ui.GoldMoneyText.empty() ? nullptr : ui.GoldMoneyText.front().Get();
    const Readout lobby = GoldReadout(scene, "LobbyGold", menu, scene::kLobbyGoldAnchor, lobbyText);
    const Readout hud = GoldReadout(scene, "HudGold", game, scene::kPlayGoldAnchor, nullptr);
    const Readout onClear = GoldReadout(scene, "ClearGold", clear, scene::kPlayGoldAnchor, nullptr);
    ui.GoldMoneyText.push_back(hud.text);
    ui.GoldMoneyText.push_back(onClear.text);
    GameObject* below = Node(scene, "LobbyGoldBelow", menu, scene::kLobbyGoldBelowAnchor, {10.0f, 10.0f});
    // Where the clear pop-up's tail picture stands once the pop-up is fully in.
    GameObject* clearStart =
        Node(scene, "ClearCoinStart", clear, {0.5f, 0.5f}, {10.0f, 10.0f}, scene::kClearCoinStart);
    // The order is fixed: 0 the lobby's coin, 1 the point below it, 2 the clear screen's coin, 3
    // the start of the clear coins. The HUD's coin is not a target; its readout shares the clear
    // screen's anchor. Every emitter below takes this list, so it has to be set here first.
    ui.TrCoinEffectPos = {lobby.icon, below, onClear.icon, clearStart};

    GameObject* effects = scene.CreateGameObject("CoinEffects", &canvas);
    RectTransform* effectsRect = RectTransform::Ensure(*effects);
    // Anchors at opposite corners with a zero size delta stretch the node over its whole parent.
    // The coins' holder below gets the same, so both cover the full canvas.
    effectsRect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    effectsRect->SetSizeDelta({0.0f, 0.0f});
    GameObject* coins = scene.CreateGameObject("Coins", &effects->transform());
    RectTransform* coinsRect = RectTransform::Ensure(*coins);
    coinsRect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    coinsRect->SetSizeDelta({0.0f, 0.0f});
    GameObject* coin = CoinTemplate(scene);

    // The effector sits under the managers and not the canvas, as it is logic with nothing to
    // draw; only its emitters live in the effects layer.
    GameObject* effectorObject = scene.CreateGameObject("RewardEffector", &managers);
    auto* effector = effectorObject->AddComponent<RewardEffector>();
    effector->simCityCoinEffect =
        Shower(scene, "SimCityCoinEffect", effects->transform(), coin, coins, ui, scene::kShowerCoins);
    effector->doubleRewardCoinEffect =
        Shower(scene, "DoubleRewardCoinEffect", effects->transform(), coin, coins, ui, scene::kShowerCoins);
    effector->clearRewardCoinEffect = Shower(scene, "ClearRewardCoinEffect", effects->transform(), coin,
                                             coins, ui, scene::kClearShowerCoins);
    effector->clearGoldText = onClear.text;

    // The counted tail uses the other emitter type, with the same coin and holder but no spread,
    // glow or animation type. Its pool setting is 12 coins with flights of 0.6 s, against 0.7 s
    // for the showers.
    GameObject* clearEmitter = scene.CreateGameObject("GameClearCoinEffect", &effects->transform());
    RectTransform::Ensure(*clearEmitter);
    auto* single = clearEmitter->AddComponent<EmitAnimator2>();
    single->emitObj = coin;
    single->trCoins = coins;
    single->Counter = scene::kClearCountCoins;
    single->moveTime = scene::kClearCountMoveTime;
    single->TrCoinEffectPos = ui.TrCoinEffectPos;
    effector->gameClearCoinEffect = single;

    // The callback stays with the effector after this function returns, so it captures a Ref and
    // asks it again on every call instead of keeping a bare pointer.
    Ref<SnakeMovement> snakeRef(&snake);
    effector->lastBodyPartPosition = [snakeRef](Vector3& out) {
        SnakeMovement* s = snakeRef.Get();
        // Without a snake, without parts or with a null last part, the answer is false and out is
        // left untouched, so a caller must check the result before using the position.
        if (!s || s->BodyParts.empty() || !s->BodyParts.back()) {
            return false;
        }
        out = s->BodyParts.back()->transform().position();
        return true;
    };
    return effector;
}

} // namespace tv
