// SQLite storage of accounts: WAL, one transaction per request, bound parameters only.
#pragma once

#include "gameserver/Account.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver {

// How hard a commit waits for the disk. Full survives power loss; Normal survives a killed process.
enum class SyncMode { Normal, Full };

class Connection;

// The queries one transaction may run. Any SQLite failure marks the session failed, and the
// transaction is then rolled back.
class Session {
public:
    explicit Session(Connection& c) : c_(c) {}

    std::optional<Account> LoadAccount(std::string_view userId);
    // Inserts a new account and fills in its row id.
    bool CreateAccount(Account& account);
    // Writes the parts of `now` that differ from `before`.
    bool SaveAccount(const Account& now, const Account& before);
    // True when another account holds the nickname key.
    bool NickTaken(std::string_view nickKey, std::int64_t exceptAccount);

    bool InsertToken(const GameToken& token);
    std::optional<GameToken> FindToken(std::string_view digest);
    bool UpdateToken(const GameToken& token);
    // The account's most recently logged token still waiting for a double reward.
    std::optional<GameToken> LatestLoggedToken(std::int64_t account);
    bool PruneTokens(std::int64_t account, std::int64_t issuedBefore);

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    friend class Store;
    sqlite3_stmt* Prepare(const char* sql);
    bool Step(sqlite3_stmt* st, bool expectRow);
    bool Fail(const char* what);
    // Resets every statement this session ran; done before its transaction ends.
    void ResetUsed();

    Connection& c_;
    std::vector<sqlite3_stmt*> used_;
    bool failed_ = false;
    std::string error_;
};

class Store {
public:
    ~Store();
    // Opens or creates the database and brings its schema to the current version.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file, SyncMode sync, std::string& error);

    // Runs `work` in one BEGIN IMMEDIATE transaction. It commits when `work` returns true and the
    // session saw no failure; otherwise it rolls back. Returns false when the database failed.
    bool Write(const std::function<bool(Session&)>& work, std::string& error);
    // Runs `work` in a read transaction on a consistent snapshot.
    bool Read(const std::function<void(Session&)>& work, std::string& error);

    static int SchemaVersion();

    // Commits and checkpoints so far, for measurements.
    std::uint64_t Commits() const { return commits_.load(); }
    std::uint64_t Checkpoints() const { return checkpoints_.load(); }

    // Called by SQLite after each commit with the log's size in pages.
    void LogGrew(int pages);

private:
    struct Pending;
    // A log this many pages long wakes the checkpointer; past RestartPages it is cut back to empty.
    static constexpr int CheckpointPages = 1000;
    static constexpr int RestartPages = 4096;
    static constexpr std::size_t MaxBatch = 64;

    Store(std::filesystem::path file, SyncMode sync);
    std::unique_ptr<Connection> Acquire(std::string& error);
    void Release(std::unique_ptr<Connection> c);
    bool Run(const char* begin, const std::function<bool(Session&)>& work, std::string& error);
    void RunBatch(const std::vector<Pending*>& batch);
    void Checkpoint();
    // SQLite's quick check of an existing file; false with the reason when it is damaged.
    static bool QuickCheck(const std::filesystem::path& file, std::string& error);
    static bool RekeyNicknames(sqlite3* db, std::string& error);

    std::filesystem::path file_;
    SyncMode sync_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> pool_;
    // Writers queue here rather than in SQLite's sleeping busy handler; the busy timeout still
    // covers other processes that open the same file.
    std::mutex writeMutex_;
    std::mutex queueMutex_;
    std::condition_variable queueDone_;
    std::deque<Pending*> queue_;
    bool leading_ = false;

    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
    std::atomic<std::uint64_t> commits_{0};
    std::atomic<std::uint64_t> checkpoints_{0};
};

} // namespace gameserver
