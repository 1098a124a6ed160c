// The reply targets of a built scene: each forwards to the scene's game flow, snake, lobby or toasts
// where the scene has them, and otherwise does what the request layer's own targets do.
#pragma once

#include "platform/core/Behaviour.h"
#include "server/LinkTargets.h"

namespace tv {

// A component, so the targets live and go with the scene that holds the managers they reach.
class SceneLinkTargets final : public Behaviour, public LinkTargets {
public:
    SceneLinkTargets() = default;
    SceneLinkTargets(const SceneLinkTargets&) = default;

    void Loading_Start() override;
    void Loading_Stop() override;
    void InvokeStop() override;
    void USER_DATA_UPDATE() override;
    void SetInvokePlay() override;
    void SetScoreText(int score, std::string_view over, int index) override;
    void SetEnableGameClear() override;
    void SetREVIVE(bool paidWithGold) override;
    void SetDoubleReward() override;
    void UI_SetDoubleReward() override;
    void BlockUpgradeButton() override;
    bool FirstMyInfoDone() const override;
    void SetFirstMyInfoDone(bool done) override;
    void PlayRequestFailed() override;
    void AppendDebugText(std::string_view text) override;
    void SetInitialAmount(int amount) override;
    void SpawnBodyParts() override;
    void ResetBodyParts() override;
    void SetSpeed() override;
    void SetOffIsPowerUpSpeed() override;
    void SetFireBall() override;
    void AddBodyPart() override;
    void SetJump() override;
    void UpdateItem() override;
    void InputLobbyMessageType(int type) override;
    void SetGoldMoneyText(int gold) override;
    void Message(const std::string& text, float seconds) override;
    void SimMessage(const std::string& text, float seconds) override;
    void SetAccountRead() override;
    void SetSeverCheckPopUp() override;
    void PausedGamePlay(bool isEnable) override;
    bool SetMenu() override;
    bool IsKnownSkin(int skin) const override;
};

} // namespace tv
