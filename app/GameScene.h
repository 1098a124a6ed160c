// Builds the game scene in code: managers, camera, snake and its body-part template, goal line,
// screen layers and the scene values.
#pragma once

#include "platform/core/Scene.h"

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
    GameObject* bodyTemplate = nullptr;
    GameObject* finishLine = nullptr;
    GameObject* deleteObj = nullptr;
};

// Everything the scene is built from.
struct GameSceneDef {
    // The stage table's CSV text.
    std::string stageTable;
};

// Builds the whole scene and activates it, which runs every manager's Awake in scene order.
GameScene BuildGameScene(Scene& scene, const GameSceneDef& def);

// The stage table asset's text, read from the assets folder; empty with an error logged when missing.
std::string LoadStageTableAsset(const std::string& assetsDir);

} // namespace tv
