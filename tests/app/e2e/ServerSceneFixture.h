// The real scene, headless, against the reference server started in-process in a temporary profile.
#pragma once

#include "app/GameScene.h"
#include "app/GameSession.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "flow/GameController.h"
#include "gameserver/EmbeddedServer.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/core/Time.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/RecordingServer.h"
#include "server/ServerLink.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tv::test {

namespace fs = std::filesystem;

inline constexpr const char* kPlayer = "e2e-player";
inline constexpr const char* kNoBead = "No Have Bead ! Try to but magic bead !";

class ServerSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("turrevane-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The shipped economy without the free-play window of new accounts, so every start costs a bead.
        std::ifstream in(fs::path(TURREVANE_ASSETS_DIR) / "economy.json");
        nlohmann::json economy = nlohmann::json::parse(in);
        economy["new_account"]["free_play"] = false;
        std::ofstream(dir / "economy.json") << economy.dump(2);
    }

    void TearDown() override {
        runner.reset();
        scene.reset();
        session.reset();
        GameData::ResetForTests();
        fs::remove_all(dir);
    }

    // Changes the economy the server starts with; call before Start.
    template <class Edit>
    void EditEconomy(Edit edit) {
        nlohmann::json economy;
        {
            std::ifstream in(dir / "economy.json");
            economy = nlohmann::json::parse(in);
        }
        edit(economy);
        std::ofstream(dir / "economy.json") << economy.dump(2);
    }

    // Sets the run up as the executable does and builds the scene; its first frame signs in.
    void Start(const std::string& signIn = {}, const std::string& language = "en") {
        GameData::ResetForTests();
        SessionOptions options;
        options.profile = dir / "profile";
        options.assets = TURREVANE_ASSETS_DIR;
        options.economyFile = dir / "economy.json";
        options.player = kPlayer;
        options.signIn = signIn;
        options.language = language;
        std::string error;
        session = GameSession::Open(options, error);
        ASSERT_TRUE(session) << error;
        scene = std::make_unique<Scene>();
        GameSceneDef def{LoadStageTableAsset(TURREVANE_ASSETS_DIR)};
        def.connectToServer = true;
        game = BuildGameScene(*scene, def);
        ASSERT_TRUE(game.api && game.link);
        game.api->onRequest = [this](const APIManager::RequestNote& note) { notes.push_back(note); };
        runner = std::make_unique<HeadlessRunner>(*scene, 1.0f / 60.0f);
        GameSession::HoldClockForRequests(*runner);
    }

    // Runs until the lobby's play button takes a press.
    void ReachLobby() {
        ASSERT_TRUE(runner->RunUntil([this] { return runner->IsButtonInteractive("PlayButton"); }, 2.0));
    }

    // The paths of the requests sent so far, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& n : notes) {
            if (!n.done) {
                out.push_back(n.path);
            }
        }
        return out;
    }
    long SentCount(const std::string& path) const {
        const std::vector<std::string> sent = Sent();
        return std::count(sent.begin(), sent.end(), path);
    }
    const APIManager::RequestNote* LastReply(const std::string& path) const {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            if (it->done && it->path == path) {
                return &*it;
            }
        }
        return nullptr;
    }
    bool Toasted(const std::string& text) const {
        const auto& shown = game.toasts->shown;
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }

    // The account's bead count as the server keeps it; -1 when it has no such account.
    int ServerBeads() {
        return ServerValue("SELECT i.count FROM items i JOIN accounts a ON a.id = i.account "
                           "WHERE a.user_id = ?1 AND i.item_id = 500");
    }

    // The account's gold or level as the server keeps it; -1 when it has no such account.
    int ServerAccount(bool level) {
        return ServerValue(level ? "SELECT level FROM accounts WHERE user_id = ?1"
                                 : "SELECT gold FROM accounts WHERE user_id = ?1");
    }

    // One number the server's database holds for the player (the query binds the player id as ?1);
    // -1 when the query finds no row.
    int ServerValue(const char* sql) {
        sqlite3* db = nullptr;
        int value = -1;
        const std::string file = session->embeddedServer()->DatabaseFile().string();
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, kPlayer, -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    value = sqlite3_column_int(st, 0);
                }
            } else {
                ADD_FAILURE() << sqlite3_errmsg(db);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    }

    // Plays a short course in god mode from the lobby up to the end of the tail count-down, with
    // extra parts on the snake.
    void PlayToTheGoal(int extraParts) {
        ReachLobby();
        game.controller->IsShotDistance = true;
        ASSERT_TRUE(runner->PressButton("PlayButton"));
        ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
        for (int i = 0; i < extraParts; ++i) {
            game.snake->AddBodyPart();
        }
        game.snake->isPowerUpSpeed = true;
        ASSERT_TRUE(runner->RunUntil([this] { return game.controller->IsInvoking("SetGameClear"); }, 20.0));
    }

    std::string Param(const APIManager::RequestNote& note, const std::string& name) const {
        for (const auto& [key, value] : note.params) {
            if (key == name) {
                return value;
            }
        }
        return "(none)";
    }
    const APIManager::RequestNote* LastSent(const std::string& path) const {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            if (!it->done && it->path == path) {
                return &*it;
            }
        }
        return nullptr;
    }

    // Spends every bead of the account through the protocol, as another device of the player would.
    void SpendServerBeads() {
        for (int left = ServerBeads(); left > 0; --left) {
            game.api->APICalls_UseItem(500);
            runner->RunFrames(2);
        }
        ASSERT_EQ(ServerBeads(), 0);
    }
    // Buys one bead with gold, as the shop does.
    void BuyBead() {
        const int before = ServerBeads();
        game.api->APICalls_GoldToItem(501, 1);
        runner->RunFrames(2);
        ASSERT_EQ(ServerBeads(), before + 1);
    }

    int ClientBeads() const { return GameData::Instance().SkillItemCount(DetailShop_TYPE::TICKET); }

    fs::path dir;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Scene> scene;
    RunState& run() { return game.controller->run; }
    GameScene game;
    std::unique_ptr<HeadlessRunner> runner;
    std::vector<APIManager::RequestNote> notes;
};

} // namespace tv::test
