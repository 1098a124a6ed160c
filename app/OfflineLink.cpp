/*
 * Stands in for the server's part of start-up and of the play button. The account is written into
 * the shared GameData first, because the snake's length and the lobby are then set up from it. The
 * request handler installed here outlives the call and works on the same GameData.
 */
#include "app/OfflineLink.h"

#include "app/GameScene.h"
#include "flow/GameController.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

namespace tv {

void StartOffline(GameScene& scene, const OfflineAccount& account, RequestObserver observer) {
    GameData& data = GameData::Instance();
    // Init comes first so that it cannot overwrite the account values set below.
    data.Init();
    data.USER_ID = account.playerId;
    data.GOOGLE_PLAY = true;
    data.HEAD_TYPE = account.headType;
    data.DicTailList[account.headType] = account.basicSkinTail;
    data.SkinList = {account.headType};
    data.DicSkillItemList[DetailShop_TYPE::TICKET] = account.beads;
    data.USER_CURRENT_LEVEL = account.stage;
    // Raises the level to the starting stage but does not lower it: 3 with stage 7 becomes 7,
    // while 10 stays 10.
    data.USER_LEVEL = std::max(data.USER_LEVEL, account.stage);

    UIManager::useItemRequest = [observer](int itemIndex) {
        Log::Info("APICalls_UseItem!");
        if (observer) {
            observer("APICalls_UseItem", itemIndex);
        }
        GameData& d = GameData::Instance();
        if (itemIndex != 500) {
            return;
        }
        // With one bead left this gives 0 and play starts; with none it gives -1, and the request
        // ends with the count unchanged.
        const int left = d.SkillItemCount(DetailShop_TYPE::TICKET) - 1;
        if (left < 0) {
            Log::Info("APICalls_UseItem: no bead left");
            return;
        }
        d.DicSkillItemList[DetailShop_TYPE::TICKET] = left;
        Log::Info("m_ItemIndex = " + std::to_string(itemIndex));
        if (GameController::Instance) {
            GameController::Instance->SetInvokePlay();
        }
    };

    if (scene.snake) {
        scene.snake->initialAmount = data.TailCount(data.HEAD_TYPE);
        scene.snake->ResetBodyParts();
    }
    if (scene.controller) {
        // The account above stands for a read player-info reply.
        scene.controller->AccountRead = true;
        scene.controller->SetMenu();
    }
}

} // namespace tv
