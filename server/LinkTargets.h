// What reply handlers ask of the rest of the game: the lobby readouts and pop-ups, the game flow,
// the snake, toasts, sounds, effects and the device. Each operation carries the name of the one it
// stands for on the owning manager.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The request layer reaches the scene's managers only through this, so a reply can be handled
// while parts of the lobby are still missing, and tests can record what a reply set off.
// The base forwards each call to the scene's manager where that manager provides it and otherwise
// does nothing.
class LinkTargets {
public:
    virtual ~LinkTargets() = default;

    // GameController: loading indicator, lobby refresh, play start, clear and revive.
    virtual void Loading_Start();
    virtual void Loading_Stop();
    virtual void InvokeStop();
    virtual void USER_DATA_UPDATE();
    virtual void CheckSimNewIcon();
    virtual void SetInvokePlay();
    // A floating score text over a screen element: "GAME_CG", "ScSimCity0" or "ScSimCity1".
    virtual void SetScoreText(int score, std::string_view over, int index);
    virtual void SetEnableGameClear();
    virtual void PopUpSimCityUpdate(int index);
    virtual void SetREVIVE(bool paidWithGold);
    virtual void SetDoubleReward();
    virtual void SetToastMessageShare();
    virtual void SetUpdateSimCityList(int index);
    // Switches the per-frame updates of castle view 0 or 1 on or off.
    virtual void SetSimCityEnabled(int index, bool enabled);
    virtual void SetSimCity(bool isBuilding, int index);
    // isUpgrade := true, cleared again by InvokeSetUpgradeOn 0.5 s later.
    virtual void BlockUpgradeButton();
    virtual bool FirstMyInfoDone() const;
    virtual void SetFirstMyInfoDone(bool done);
    // The bead request of the play button failed: the button must work again.
    virtual void PlayRequestFailed();
    // Appends to the on-screen debug text (GameController.DebugText).
    virtual void AppendDebugText(std::string_view text);
    // The player-info reply has been read: play may start.
    virtual void SetAccountRead();

    // SnakeMovement (SM).
    virtual void SetInitialAmount(int amount);
    virtual void SpawnBodyParts();
    virtual void ResetBodyParts();
    virtual void SetSpeed();
    virtual void SetOffIsPowerUpSpeed();
    virtual void SetFireBall();
    virtual void AddBodyPart();
    virtual void SetJump();

    // UIManager.
    virtual void SetClientVersion(int version);
    virtual void SetSeverCheckPopUp();
    // Freezes play (false) or releases it (true).
    virtual void PausedGamePlay(bool isEnable);
    virtual void SetTicketAdBtnOff();
    virtual void UpdateSkin();
    virtual void UpdateItem();
    virtual void CoUpdateTicket();
    virtual void SetStoryBtn();
    virtual void OnTutorial(bool isRestart);
    virtual void ViewDayGiftPopup();
    virtual void ViewDayGiftResultPopup(bool doubled);
    virtual void HideDailyPopup();
    virtual void UI_SetDoubleReward();
    virtual void InputLobbyMessageType(int type);
    virtual void SetEffectAni();
    virtual void SetSkillDelay(int itemIndex);
    virtual void SetGoldMoneyText(int gold);
    virtual void SetConfirmShop(bool open);
    virtual void SetDetailPopup(bool open);
    virtual void SetSkillPopUp(bool open);
    virtual void InputSkinType(int skin);
    virtual void CheckSKin();
    virtual void HideUserSkinPopup();
    virtual void SetInputFieldText();
    virtual bool GetIsActive() const;
    virtual int GetStartTutorolNum() const;
    virtual void BtnTutorialMessage();

    // SimCity views: ad buttons and reward lists of both castle views.
    virtual void HideSimCityAdButtons();
    virtual void UpdateSimCityRewardLists();

    // LuckeyWheel.
    virtual bool HasLuckeyWheel() const;
    virtual void StartNetworkSpin();
    virtual void BtnToStartSpin();

    // ToastManager, LocalizeManager, SoundManager, RewardEffector.
    virtual void Message(const std::string& text, float seconds);
    virtual void SimMessage(const std::string& text, float seconds);
    virtual std::string Localize(std::string_view key);
    virtual void PlaySound(std::string_view soundName, std::string_view dirName);
    virtual void PlaySimCityCoins(bool big);

    // The device: language, app version, store page, quitting.
    virtual bool IsKorean() const;
    virtual std::string AppVersion() const;
    virtual void OpenStorePage();
    virtual void Quit();

private:
    bool firstMyInfoDone_ = false;
};

} // namespace tv
