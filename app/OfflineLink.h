// A scene without the game server, for scene tests and benchmarks of play: a local account, and
// the use-item request answered as the server would. The game itself talks to a server.
#pragma once

#include <functional>
#include <string>

namespace tv {

struct GameScene;

struct OfflineAccount {
    std::string playerId = "local-player";
    int beads = 5;
    int headType = 100;
    // Starting body length of the basic skin.
    int basicSkinTail = 5;
    int stage = 0;
};

// Records one request: its name and the item it carried.
using RequestObserver = std::function<void(const std::string& request, int value)>;

// Signs the local player in, fills the player data the start-up replies would, builds the snake,
// enters the lobby, and answers use-item requests locally.
void StartOffline(GameScene& scene, const OfflineAccount& account, RequestObserver observer = {});

} // namespace tv
