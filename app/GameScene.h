// Builds the game scene in code: managers, camera, snake and its body-part template, goal line,
// screen layers and the scene values.
#pragma once

#include "platform/core/Scene.h"

#include <functional>
#include <string>

namespace tv {

class GameController;
class SnakeMovement;
class CameraMovement;
class LevelDesign;
class UIManager;
class ToastManager;
class SoundManager;
class Camera;
class APIManager;
class ServerLink;
class PlayFeedback;
class RewardEffector;

// Handles to what the scene builder made.
struct GameScene {
    GameController* controller = nullptr;
    SnakeMovement* snake = nullptr;
    CameraMovement* cameraMovement = nullptr;
    Camera* camera = nullptr;
    LevelDesign* levelDesign = nullptr;
    UIManager* ui = nullptr;
    ToastManager* toasts = nullptr;
    SoundManager* sound = nullptr;
    RewardEffector* rewards = nullptr;
    // The request layer and the sign-in link; null in a scene built without the server.
    APIManager* api = nullptr;
    ServerLink* link = nullptr;
    GameObject* bodyTemplate = nullptr;
    GameObject* finishLine = nullptr;
    GameObject* deleteObj = nullptr;
    PlayFeedback* feedback = nullptr;
};

// Everything the scene is built from.
struct GameSceneDef {
    // The stage table's CSV text.
    std::string stageTable;
    // Adds the request layer and the sign-in link: the scene signs in when it starts, talks to the
    // server at GameData::API_CALLS_HOME, and the play button spends its bead there. Without them
    // a test or benchmark fills the player data itself (StartOffline).
    bool connectToServer = false;
    // The colour of the letterbox bars in a chapter; none leaves them to the renderer.
    std::function<Color(int chapter)> barColourOfChapter;
};

// Builds the whole scene and activates it, which runs every manager's Awake in scene order.
GameScene BuildGameScene(Scene& scene, const GameSceneDef& def);

// The stage table asset's text, read from the assets folder; empty with an error logged when missing.
std::string LoadStageTableAsset(const std::string& assetsDir);

} // namespace tv
