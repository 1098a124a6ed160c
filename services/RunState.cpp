/*
 * Finds the run state through a component's scene or the current scene, and gives the names of the
 * two state enums for logs and traces.
 */
#include "services/RunState.h"

namespace tv {

RunState& RunState::Of(const Component& component) {
    return component.gameObject()->scene().GetSystem<RunState>();
}

RunState* RunState::Current() {
    Scene* scene = Scene::Current();
    return scene ? &scene->GetSystem<RunState>() : nullptr;
}

const char* ToString(GameState state) {
    switch (state) {
    case GameState::MENU:
        return "MENU";
    case GameState::GAMEREADY:
        return "GAMEREADY";
    case GameState::GAME:
        return "GAME";
    case GameState::GAMECLEAR:
        return "GAMECLEAR";
    case GameState::GAMEOVER:
        return "GAMEOVER";
    }
    // Reached only by a number cast to the enum that matches no enumerator. The switch has no
    // default, so compilers can warn when a new state lacks a case.
    return "?";
}

const char* ToString(SetGameState state) {
    switch (state) {
    case SetGameState::NONE:
        return "NONE";
    case SetGameState::PLAY_BUTTON:
        return "PLAY_BUTTON";
    case SetGameState::NEXT_LEVEL:
        return "NEXT_LEVEL";
    case SetGameState::RESTART:
        return "RESTART";
    }
    return "?";
}

} // namespace tv
