/*
 * Keeps accounts and game tokens in a SQLite database in write-ahead-log mode. Open checks the
 * file, migrates its schema and starts the checkpointer thread; after that, callers hand Read or
 * Write a function that works through a Session. Read runs it in a transaction that is rolled
 * back, while Write queues it to be committed together with others. A Session remembers its first
 * failure, refuses to prepare anything after it, and leaves the rollback to whoever runs the work.
 * The writer mutex keeps write batches and truncating checkpoints apart.
 */
#include "gameserver/Store.h"

#include "gameserver/Nickname.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <tuple>
#include <unordered_map>

namespace gameserver {

namespace {

// Each entry moves the schema from its index to the next version.
const char* const Migrations[] = {
    R"sql(
CREATE TABLE accounts(
    id INTEGER PRIMARY KEY,
    user_id TEXT NOT NULL UNIQUE,
    sign_key TEXT NOT NULL,
    nick TEXT NOT NULL,
    nick_key TEXT NOT NULL UNIQUE,
    gold INTEGER NOT NULL,
    level INTEGER NOT NULL,
    best_score INTEGER NOT NULL,
    head_type INTEGER NOT NULL,
    created INTEGER NOT NULL,
    ticket_time INTEGER NOT NULL,
    ticket_free_time INTEGER,
    day_gift_idx INTEGER NOT NULL,
    day_gift_time INTEGER,
    daily_day INTEGER NOT NULL,
    wheel_token TEXT,
    wheel_position INTEGER NOT NULL);
CREATE TABLE items(
    account INTEGER NOT NULL REFERENCES accounts(id),
    item_id INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(account, item_id)) WITHOUT ROWID;
CREATE TABLE ad_views(
    account INTEGER NOT NULL REFERENCES accounts(id),
    ad_type INTEGER NOT NULL,
    day INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(account, ad_type)) WITHOUT ROWID;
CREATE TABLE buildings(
    account INTEGER NOT NULL REFERENCES accounts(id),
    lot INTEGER NOT NULL,
    type INTEGER NOT NULL,
    built INTEGER NOT NULL,
    reward_at INTEGER NOT NULL,
    PRIMARY KEY(account, lot)) WITHOUT ROWID;
CREATE TABLE game_tokens(
    digest TEXT PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    issued INTEGER NOT NULL,
    state INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    gold INTEGER NOT NULL,
    logged INTEGER NOT NULL);
CREATE INDEX game_tokens_by_account ON game_tokens(account, logged);
)sql",
    // The daily gold ceiling, and an index for the token pruning of every bead use.
    R"sql(
ALTER TABLE accounts ADD COLUMN gold_day INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN gold_earned INTEGER NOT NULL DEFAULT 0;
CREATE INDEX game_tokens_by_issued ON game_tokens(account, issued);
)sql",
};

// Follows the length of the array: two entries make version 2. A database records only the number
// it has reached, so an edit to an entry it has already passed has no effect on it; a schema
// change needs a new entry at the end.
constexpr int CurrentVersion = static_cast<int>(sizeof Migrations / sizeof Migrations[0]);

} // namespace

// One SQLite connection with its prepared statements.
class Connection {
public:
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    ~Connection() {
        for (auto& [sql, st] : cache_) {
            sqlite3_finalize(st);
        }
        sqlite3_close(db_);
    }

    // Owned, and opened without SQLite's own mutex, so one thread at a time may use it. The pool
    // keeps to this by giving a connection to a single holder.
    sqlite3* db_ = nullptr;
    // Keyed by the address of the SQL text, not by its characters. The texts must therefore
    // outlive the connection, as string literals do; a buffer reused for other SQL would get the
    // earlier statement back.
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

namespace {

struct Binder {
    sqlite3_stmt* st;
    int i = 1;
    int rc = SQLITE_OK;

    void Add(std::int64_t v) { Keep(sqlite3_bind_int64(st, i++, v)); }
    void Add(int v) { Keep(sqlite3_bind_int64(st, i++, v)); }
    void Add(std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as the placeholder
        // key in CreateAccount may die before the statement is stepped.
        Keep(sqlite3_bind_text(st, i++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    // Without this overload a std::string would convert equally well to string_view and to the
    // optional, and the call would be ambiguous.
    void Add(const std::string& v) { Add(std::string_view(v)); }
    void Add(const std::optional<std::int64_t>& v) {
        if (v) {
            Add(*v);
        } else {
            Keep(sqlite3_bind_null(st, i++));
        }
    }
    void Add(const std::optional<std::string>& v) {
        if (v) {
            Add(std::string_view(*v));
        } else {
            Keep(sqlite3_bind_null(st, i++));
        }
    }
    void Keep(int r) {
        if (rc == SQLITE_OK) {
            rc = r;
        }
    }
};

// The comma fold runs left to right, so arguments must stand in the order of the question marks in
// the SQL. One too many gives a range error; one too few leaves the last parameter NULL.
template <typename... Args>
bool Bind(sqlite3_stmt* st, const Args&... args) {
    Binder b{st};
    (b.Add(args), ...);
    return b.rc == SQLITE_OK;
}

// NULL reads as an empty string. The text is fetched before its byte count because fetching may
// convert the value and change its length.
std::string Text(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p == nullptr ? std::string()
                        : std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
}

// sqlite3_column_int64 gives 0 for NULL, so the type is tested first to keep a missing time apart
// from a stored 0.
std::optional<std::int64_t> OptInt(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(st, col);
}

// Runs one or more statements and stops at the first that fails; the effect of earlier ones stays
// unless the caller rolls back. SQLite allocates msg, so it is copied into error before it is
// freed.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg != nullptr ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

} // namespace

// Returns a statement ready for binding, from the connection's cache if this SQL was used on it
// before. The reset has to come before the bind, which SQLite rejects on a statement still in
// progress. Each statement is noted once in used_ for ResetUsed. The connection owns it, so
// callers must not finalize it.
sqlite3_stmt* Session::Prepare(const char* sql) {
    if (failed_) {
        return nullptr;
    }
    auto it = c_.cache_.find(sql);
    if (it == c_.cache_.end()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(c_.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            Fail("prepare");
            return nullptr;
        }
        it = c_.cache_.emplace(sql, st).first;
    }
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    if (std::find(used_.begin(), used_.end(), it->second) == used_.end()) {
        used_.push_back(it->second);
    }
    return it->second;
}

// Run and RunBatch call this as soon as the work returns, before they commit or roll back.
void Session::ResetUsed() {
    // A statement left on a row keeps its read open past the transaction, and with it the
    // connection's old snapshot and the WAL frames that snapshot needs.
    for (sqlite3_stmt* st : used_) {
        sqlite3_reset(st);
    }
    used_.clear();
}

// False means either the end of the rows or a failure, so loops stop on both and the caller must
// look at failed_ to tell them apart. expectRow changes only the word in the error text.
bool Session::Step(sqlite3_stmt* st, bool expectRow) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    Fail(expectRow ? "read" : "write");
    return false;
}

// Only the first failure is recorded, so the "bind" that callers report after a failed Prepare
// does not replace the "prepare" that caused it. The result is a constant false so that bool
// methods can return it directly.
bool Session::Fail(const char* what) {
    if (!failed_) {
        failed_ = true;
        error_ = std::string(what) + ": " + sqlite3_errmsg(c_.db_);
    }
    return false;
}

// An unknown user gives an empty result with the session still good; a database error gives one
// with the session failed. The other tables are then read by the row id found in the first query.
std::optional<Account> Session::LoadAccount(std::string_view userId) {
    static const char* const sql =
        "SELECT id, user_id, sign_key, nick, gold, level, best_score, head_type, created, ticket_time, "
        "ticket_free_time, day_gift_idx, day_gift_time, daily_day, wheel_token, wheel_position, gold_day, "
        "gold_earned FROM accounts WHERE user_id = ?";
    sqlite3_stmt* st = Prepare(sql);
    if (st == nullptr || !Bind(st, userId)) {
        Fail("bind");
        return std::nullopt;
    }
    if (!Step(st, true)) {
        return std::nullopt;
    }
    Account a;
    AccountRow& r = a.row;
    // Column numbers follow the SELECT list from 0, so a column added in the middle shifts all
    // those after it.
    r.rowid = sqlite3_column_int64(st, 0);
    r.userId = Text(st, 1);
    r.signKey = Text(st, 2);
    r.nick = Text(st, 3);
    r.gold = sqlite3_column_int64(st, 4);
    r.level = sqlite3_column_int(st, 5);
    r.bestScore = sqlite3_column_int(st, 6);
    r.headType = sqlite3_column_int(st, 7);
    r.created = sqlite3_column_int64(st, 8);
    r.ticketTime = sqlite3_column_int64(st, 9);
    r.ticketFreeTime = OptInt(st, 10);
    r.dayGiftIdx = sqlite3_column_int(st, 11);
    r.dayGiftTime = OptInt(st, 12);
    r.dailyDay = sqlite3_column_int64(st, 13);
    if (sqlite3_column_type(st, 14) != SQLITE_NULL) {
        r.wheelTokenDigest = Text(st, 14);
    }
    r.wheelPosition = sqlite3_column_int(st, 15);
    r.goldDay = sqlite3_column_int64(st, 16);
    r.goldEarned = sqlite3_column_int64(st, 17);

    st = Prepare("SELECT item_id, count FROM items WHERE account = ? ORDER BY item_id");
    if (st == nullptr || !Bind(st, r.rowid)) {
        Fail("bind");
        return std::nullopt;
    }
    while (Step(st, true)) {
        a.items[sqlite3_column_int(st, 0)] = sqlite3_column_int(st, 1);
    }

    st = Prepare("SELECT ad_type, day, count FROM ad_views WHERE account = ? ORDER BY ad_type");
    if (st == nullptr || !Bind(st, r.rowid)) {
        Fail("bind");
        return std::nullopt;
    }
    // Only one day's counts matter; rows of other days read as zero.
    std::int64_t newest = 0;
    // The newest day is known only after the last row, so the rows wait here. With (type 1, day
    // 10, count 3) and (type 2, day 9, count 5), newest becomes 10 and only type 1 is kept. With
    // no rows adDay is 0.
    std::vector<std::tuple<int, std::int64_t, int>> views;
    while (Step(st, true)) {
        views.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int(st, 2));
        newest = std::max<std::int64_t>(newest, sqlite3_column_int64(st, 1));
    }
    a.adDay = newest;
    for (const auto& [type, day, count] : views) {
        if (day == newest) {
            a.adCounts[type] = count;
        }
    }

    st = Prepare("SELECT lot, type, built, reward_at FROM buildings WHERE account = ? ORDER BY lot");
    if (st == nullptr || !Bind(st, r.rowid)) {
        Fail("bind");
        return std::nullopt;
    }
    while (Step(st, true)) {
        a.buildings.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                               sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3)});
    }
    // The loops above end on an error just as they do after the last row; without this test a
    // partly read account would be returned as a whole one.
    if (failed_) {
        return std::nullopt;
    }
    return a;
}

// Inserts the row first, because the guest name needs the id that the insert assigns: row 42
// becomes GUEST42. The id and the name are also set in the caller's account. The steps must share
// one transaction, or a failure between them would leave the placeholder behind.
bool Session::CreateAccount(Account& account) {
    AccountRow& r = account.row;
    // The placeholder nickname key is unique by the user id until the row id is known.
    sqlite3_stmt* st = Prepare(
        "INSERT INTO accounts(user_id, sign_key, nick, nick_key, gold, level, best_score, head_type, "
        "created, "
        "ticket_time, ticket_free_time, day_gift_idx, day_gift_time, daily_day, wheel_token, wheel_position, "
        "gold_day, gold_earned) VALUES(?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The empty nick is a literal in the VALUES list, so the third bound value belongs to
    // nick_key.
    if (st == nullptr ||
        !Bind(st, r.userId, r.signKey, "\x01" + r.userId, r.gold, r.level, r.bestScore, r.headType, r.created,
              r.ticketTime, r.ticketFreeTime, r.dayGiftIdx, r.dayGiftTime, r.dailyDay, r.wheelTokenDigest,
              r.wheelPosition, r.goldDay, r.goldEarned)) {
        return Fail("bind");
    }
    Step(st, false);
    if (failed_) {
        return false;
    }
    r.rowid = sqlite3_last_insert_rowid(c_.db_);
    // Guest names are reserved: players cannot choose a name that contains GUEST.
    r.nick = "GUEST" + std::to_string(r.rowid);
    st = Prepare("UPDATE accounts SET nick = ?, nick_key = ? WHERE id = ?");
    if (st == nullptr || !Bind(st, r.nick, NickKey(r.nick), r.rowid)) {
        return Fail("bind");
    }
    Step(st, false);
    // With the row copied, SaveAccount finds the account row unchanged and writes just the items,
    // ad counts and buildings that an empty account lacks.
    Account empty;
    empty.row = r;
    return !failed_ && SaveAccount(account, empty);
}

// Writes the difference between two states, so before must match what the database holds, or a
// real change can be skipped. The UPDATE leaves user_id, sign_key and created alone. Nothing is
// deleted here: an item or building taken out of now keeps its old row.
bool Session::SaveAccount(const Account& now, const Account& before) {
    const AccountRow& r = now.row;
    if (r != before.row) {
        sqlite3_stmt* st = Prepare(
            "UPDATE accounts SET nick = ?, nick_key = ?, gold = ?, level = ?, best_score = ?, head_type = ?, "
            "ticket_time = ?, ticket_free_time = ?, day_gift_idx = ?, day_gift_time = ?, daily_day = ?, "
            "wheel_token = ?, wheel_position = ?, gold_day = ?, gold_earned = ? WHERE id = ?");
        if (st == nullptr || !Bind(st, r.nick, NickKey(r.nick), r.gold, r.level, r.bestScore, r.headType,
                                   r.ticketTime, r.ticketFreeTime, r.dayGiftIdx, r.dayGiftTime, r.dailyDay,
                                   r.wheelTokenDigest, r.wheelPosition, r.goldDay, r.goldEarned, r.rowid)) {
            return Fail("bind");
        }
        Step(st, false);
    }
    if (now.items != before.items) {
        for (const auto& [id, count] : now.items) {
            // With {1:5, 2:3} before and {1:5, 2:4, 7:1} now, only items 2 and 7 are written; the
            // upsert handles both the changed row and the new one.
            const auto old = before.items.find(id);
            if (old != before.items.end() && old->second == count) {
                continue;
            }
            sqlite3_stmt* st = Prepare("INSERT INTO items(account, item_id, count) VALUES(?, ?, ?) "
                                       "ON CONFLICT(account, item_id) DO UPDATE SET count = excluded.count");
            if (st == nullptr || !Bind(st, r.rowid, id, count)) {
                return Fail("bind");
            }
            Step(st, false);
        }
    }
    // A change to the day or to one count rewrites the whole map, each row stamped with adDay.
    // Types missing from the map keep their earlier day, which LoadAccount passes over once a
    // newer day is stored.
    if (now.adDay != before.adDay || now.adCounts != before.adCounts) {
        for (const auto& [type, count] : now.adCounts) {
            sqlite3_stmt* st = Prepare(
                "INSERT INTO ad_views(account, ad_type, day, count) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(account, ad_type) DO UPDATE SET day = excluded.day, count = excluded.count");
            if (st == nullptr || !Bind(st, r.rowid, type, now.adDay, count)) {
                return Fail("bind");
            }
            Step(st, false);
        }
    }
    // The key is the account and the lot, so a building put on an occupied lot replaces the one
    // stored there.
    if (now.buildings != before.buildings) {
        for (const auto& b : now.buildings) {
            sqlite3_stmt* st = Prepare(
                "INSERT INTO buildings(account, lot, type, built, reward_at) VALUES(?, ?, ?, ?, ?) "
                "ON CONFLICT(account, lot) DO UPDATE SET type = excluded.type, built = excluded.built, "
                "reward_at = excluded.reward_at");
            if (st == nullptr || !Bind(st, r.rowid, b.lot, b.type, b.built, b.rewardAt)) {
                return Fail("bind");
            }
            Step(st, false);
        }
    }
    return !failed_;
}

// False also comes back when the query fails, but the session is then failed and the runner rolls
// back, so nothing done on that answer is kept. The excluded id lets an account hold on to its own
// key.
bool Session::NickTaken(std::string_view nickKey, std::int64_t exceptAccount) {
    sqlite3_stmt* st = Prepare("SELECT 1 FROM accounts WHERE nick_key = ? AND id <> ?");
    if (st == nullptr || !Bind(st, nickKey, exceptAccount)) {
        return Fail("bind");
    }
    return Step(st, true);
}

// A digest that is already stored breaks the primary key and fails the session, as does an account
// id without a row, since foreign keys are switched on.
bool Session::InsertToken(const GameToken& t) {
    sqlite3_stmt* st = Prepare("INSERT INTO game_tokens(digest, account, issued, state, stage, gold, logged) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?)");
    if (st == nullptr || !Bind(st, t.digest, t.account, t.issued, t.state, t.stage, t.gold, t.logged)) {
        return Fail("bind");
    }
    Step(st, false);
    return !failed_;
}

namespace {

// Relies on the column order that FindToken and LatestLoggedToken share in their SELECT lists; the
// three have to change together.
GameToken ReadToken(sqlite3_stmt* st) {
    GameToken t;
    t.digest = Text(st, 0);
    t.account = sqlite3_column_int64(st, 1);
    t.issued = sqlite3_column_int64(st, 2);
    t.state = sqlite3_column_int(st, 3);
    t.stage = sqlite3_column_int(st, 4);
    t.gold = sqlite3_column_int(st, 5);
    t.logged = sqlite3_column_int64(st, 6);
    return t;
}

} // namespace

std::optional<GameToken> Session::FindToken(std::string_view digest) {
    sqlite3_stmt* st = Prepare(
        "SELECT digest, account, issued, state, stage, gold, logged FROM game_tokens WHERE digest = ?");
    if (st == nullptr || !Bind(st, digest)) {
        Fail("bind");
        return std::nullopt;
    }
    if (!Step(st, true)) {
        return std::nullopt;
    }
    return ReadToken(st);
}

// Only tokens in state 1 count. Equal logged times are settled by the higher rowid, so the choice
// does not vary between calls.
std::optional<GameToken> Session::LatestLoggedToken(std::int64_t account) {
    sqlite3_stmt* st = Prepare("SELECT digest, account, issued, state, stage, gold, logged FROM game_tokens "
                               "WHERE account = ? AND state = 1 ORDER BY logged DESC, rowid DESC LIMIT 1");
    if (st == nullptr || !Bind(st, account)) {
        Fail("bind");
        return std::nullopt;
    }
    if (!Step(st, true)) {
        return std::nullopt;
    }
    return ReadToken(st);
}

// Finds the row by digest and leaves account and issued as they were. When no row has that digest,
// nothing is updated and the result is still true.
bool Session::UpdateToken(const GameToken& t) {
    sqlite3_stmt* st =
        Prepare("UPDATE game_tokens SET state = ?, stage = ?, gold = ?, logged = ? WHERE digest = ?");
    if (st == nullptr || !Bind(st, t.state, t.stage, t.gold, t.logged, t.digest)) {
        return Fail("bind");
    }
    Step(st, false);
    return !failed_;
}

// The bound is exclusive: with issuedBefore 100, a token issued at 99 goes and one issued at 100
// stays. The index on account and issued spares a scan of the table.
bool Session::PruneTokens(std::int64_t account, std::int64_t issuedBefore) {
    sqlite3_stmt* st = Prepare("DELETE FROM game_tokens WHERE account = ? AND issued < ?");
    if (st == nullptr || !Bind(st, account, issuedBefore)) {
        return Fail("bind");
    }
    Step(st, false);
    return !failed_;
}

// Touches no file yet; Open does the work that can fail.
Store::Store(std::filesystem::path file, SyncMode sync) : file_(std::move(file)), sync_(sync) {}

Store::~Store() {
    {
        // Setting the flag under the mutex keeps it from slipping in between the checkpointer's
        // test of stopping_ and its wait.
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    // The thread returns its connection to the pool as it ends, so it must be joined before the
    // pool is used for the last checkpoint. After a failed Open it may never have started.
    if (checkpointer_.joinable()) {
        checkpointer_.join();
    }
    // Fold the log into the database before closing, so the file alone is a complete copy.
    std::lock_guard lock(poolMutex_);
    if (!pool_.empty()) {
        sqlite3_wal_checkpoint_v2(pool_.back()->db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
}

namespace {

// Commits never checkpoint on the request path; the hook only tells the checkpointer how large the
// log has grown.
int OnWalCommit(void* store, sqlite3*, const char*, int pages) {
    static_cast<Store*>(store)->LogGrew(pages);
    // Another value would be reported as the result of the statement that committed, although the
    // commit itself stands.
    return SQLITE_OK;
}

} // namespace

// Runs on the committing thread, so it does no more than wake the checkpointer. A wake-up that
// comes while that thread is busy may be lost, but its next wait ends after 250 ms anyway.
void Store::LogGrew(int pages) {
    if (pages >= CheckpointPages) {
        checkpointWake_.notify_one();
    }
}

// Body of the checkpointer thread. It holds one connection for its whole life and makes a pass at
// each wake-up or timeout, whatever the size of the log.
void Store::Checkpoint() {
    std::string error;
    auto c = Acquire(error);
    if (!c) {
        return;
    }
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(250));
        if (stopping_) {
            break;
        }
        // Released during the disk work, so the destructor can set stopping_ while a checkpoint is
        // still running.
        lock.unlock();
        int logPages = 0;
        int done = 0;
        // Passive first: it copies what no reader still needs and never blocks a writer. Under a
        // steady stream of commits the log is never all copied at a moment a writer could start it
        // over, so once it passes RestartPages the checkpointer takes the writers' turn, copies the
        // rest and cuts the log back to nothing; writers wait that long.
        sqlite3_wal_checkpoint_v2(c->db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &done);
        if (logPages >= RestartPages) {
            // RunBatch holds this mutex until its commit is over, so the truncating checkpoint
            // falls between batches and does not compete with one for SQLite's write lock.
            std::lock_guard writer(writeMutex_);
            sqlite3_wal_checkpoint_v2(c->db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logPages, &done);
        }
        checkpoints_.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
    }
    lock.unlock();
    Release(std::move(c));
}

int Store::SchemaVersion() {
    return CurrentVersion;
}

// Gives the caller sole ownership of a connection, to be handed back with Release. The lock covers
// the pool alone, so opening a file does not hold up other threads. Connections are kept after
// use, so the pool grows to the largest number needed at once.
std::unique_ptr<Connection> Store::Acquire(std::string& error) {
    {
        std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            auto c = std::move(pool_.back());
            pool_.pop_back();
            return c;
        }
    }
    auto c = std::make_unique<Connection>();
    if (sqlite3_open_v2(file_.c_str(), &c->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails, to carry the message; it sits
        // in c, whose destructor closes it.
        error = "cannot open database " + file_.string() + ": " +
                (c->db_ != nullptr ? sqlite3_errmsg(c->db_) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(c->db_, 5000);
    // Once a checkpoint has caught up, the log file is cut back to this size as it restarts.
    const char* pragmas = sync_ == SyncMode::Full
                              ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                                "PRAGMA foreign_keys=ON; PRAGMA journal_size_limit=8388608;"
                              : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                                "PRAGMA foreign_keys=ON; PRAGMA journal_size_limit=8388608;";
    // Apart from the journal mode, these settings belong to the connection and not to the file, so
    // each new connection needs them. FULL flushes the log at every commit; with NORMAL a power
    // cut may undo the latest commits but leaves the database consistent. The size limit is 8 MiB.
    if (!Exec(c->db_, pragmas, error)) {
        error = "cannot set up database " + file_.string() + ": " + error;
        return nullptr;
    }
    // Installing a hook replaces SQLite's automatic checkpoint, which uses the same hook; from
    // here on the checkpointer alone keeps the log short while the store is open.
    sqlite3_wal_hook(c->db_, OnWalCommit, this);
    return c;
}

void Store::Release(std::unique_ptr<Connection> c) {
    std::lock_guard lock(poolMutex_);
    pool_.push_back(std::move(c));
}

// An absent or empty file passes. Otherwise quick_check(1) stops at its first finding. Messages
// are copied into problem before the finalize and the close, because their memory belongs to the
// statement or the connection.
bool Store::QuickCheck(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0) {
        return true; // a new database
    }
    sqlite3* db = nullptr;
    std::string problem;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db);
        } else if (const int rc = sqlite3_step(st); rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (text == nullptr || std::string_view(text) != "ok") {
                problem = text != nullptr ? text : "no result";
            }
        } else {
            problem = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (!problem.empty()) {
        error = "database " + file.string() + " is damaged (" + problem +
                "); restore it from a backup, or move it aside to start with an empty one";
        return false;
    }
    return true;
}

bool Store::RekeyNicknames(sqlite3* db, std::string& error) {
    // The uniqueness key now folds look-alikes too. A name whose new key another account already
    // holds keeps its old key, so no stored name is lost.
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT id, nick FROM accounts WHERE nick <> ''", -1, &read, nullptr) ==
                  SQLITE_OK &&
              sqlite3_prepare_v2(db, "UPDATE OR IGNORE accounts SET nick_key = ? WHERE id = ?", -1, &write,
                                 nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(read) == SQLITE_ROW) {
        const std::string key = NickKey(Text(read, 1));
        // OR IGNORE turns a clash on the unique key into a step that ends normally with the row
        // unchanged, so the loop goes on to the next name. The reset after it is needed before the
        // next round can bind again.
        ok = Bind(write, key, static_cast<std::int64_t>(sqlite3_column_int64(read, 0))) &&
             sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
    }
    if (!ok) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return ok;
}

// The order matters: the file is checked before anything writes to it, the schema is brought up to
// date before the connection enters the pool, and the thread starts last. On an early return c is
// destroyed before store, and closing it undoes an open transaction.
std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, SyncMode sync, std::string& error) {
    // Memory statistics take one process-wide mutex on every allocation, which serialises the
    // workers' reads. It can only be switched off before SQLite starts; later it is left as it is.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    if (!QuickCheck(file, error)) {
        return nullptr;
    }
    std::unique_ptr<Store> store(new Store(file, sync));
    auto c = store->Acquire(error);
    if (!c) {
        return nullptr;
    }
    char* mode = nullptr;
    sqlite3_stmt* st = nullptr;
    // SQLite reports a refused change of journal mode in the result row and not as an error, and
    // the sqlite3_exec in Acquire discards that row. The mode in force is therefore asked for
    // here, and copied because the column text dies with the statement.
    if (sqlite3_prepare_v2(c->db_, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        mode = sqlite3_mprintf("%s", sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    const bool wal = mode != nullptr && std::string_view(mode) == "wal";
    sqlite3_free(mode);
    if (!wal) {
        error = "database " + file.string() + " cannot use write-ahead logging";
        return nullptr;
    }
    // IMMEDIATE takes the write lock before the version is read, so two processes opening the same
    // file cannot both decide to migrate it.
    if (!Exec(c->db_, "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL);",
              error)) {
        error = "cannot read database " + file.string() + ": " + error;
        return nullptr;
    }
    int version = 0;
    bool hasRow = false;
    if (sqlite3_prepare_v2(c->db_, "SELECT version FROM schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        version = sqlite3_column_int(st, 0);
        hasRow = true;
    }
    sqlite3_finalize(st);
    if (version > CurrentVersion) {
        std::string ignored;
        Exec(c->db_, "ROLLBACK", ignored);
        error = "database " + file.string() + " has schema version " + std::to_string(version) +
                ", newer than this server's " + std::to_string(CurrentVersion);
        return nullptr;
    }
    // Migrations[v] leads from version v to v + 1. A new file, counted as version 0, runs both
    // entries; one at version 1 runs only Migrations[1] and then RekeyNicknames. All steps share
    // the transaction, so a failure leaves the old schema whole.
    for (int v = version; v < CurrentVersion; ++v) {
        if (!Exec(c->db_, Migrations[v], error) || (v == 1 && !RekeyNicknames(c->db_, error))) {
            std::string ignored;
            Exec(c->db_, "ROLLBACK", ignored);
            error = "cannot migrate database " + file.string() + " to version " + std::to_string(v + 1) +
                    ": " + error;
            return nullptr;
        }
    }
    // hasRow tells a table just created, which needs an INSERT, from one that has a number to
    // update. COMMIT stands in the same string, so sqlite3_exec does not reach it when the version
    // cannot be written.
    const std::string setVersion =
        (hasRow ? "UPDATE schema_version SET version = " + std::to_string(CurrentVersion)
                : "INSERT INTO schema_version VALUES(" + std::to_string(CurrentVersion) + ")") +
        "; COMMIT;";
    if (!Exec(c->db_, setVersion.c_str(), error)) {
        std::string ignored;
        Exec(c->db_, "ROLLBACK", ignored);
        error = "cannot record schema version in " + file.string() + ": " + error;
        return nullptr;
    }
    store->Release(std::move(c));
    // The raw pointer stays valid: moving the unique_ptr does not move the store, and the
    // destructor joins the thread before the members go.
    store->checkpointer_ = std::thread([s = store.get()] { s->Checkpoint(); });
    return store;
}

namespace {

// Runs one of the transaction statements, kept prepared on the connection.
bool Control(Connection& c, const char* sql, std::string& error) {
    auto it = c.cache_.find(sql);
    if (it == c.cache_.end()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(c.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(c.db_);
            return false;
        }
        it = c.cache_.emplace(sql, st).first;
    }
    const int rc = sqlite3_step(it->second);
    // Reset whatever the outcome, since the cached statement is stepped again for later
    // transactions and is not in a session's used_ list.
    sqlite3_reset(it->second);
    if (rc != SQLITE_DONE) {
        error = std::string(sql) + ": " + sqlite3_errmsg(c.db_);
        return false;
    }
    return true;
}

} // namespace

// What work returns says whether to keep its changes; what Run returns says whether the database
// did its part. Work that returns false without a failure is rolled back, and the result is still
// true.
bool Store::Run(const char* begin, const std::function<bool(Session&)>& work, std::string& error) {
    auto c = Acquire(error);
    if (!c) {
        return false;
    }
    if (!Control(*c, begin, error)) {
        Release(std::move(c));
        return false;
    }
    Session session(*c);
    const bool keep = work(session);
    session.ResetUsed();
    bool ok = !session.Failed();
    if (!ok) {
        error = session.Error();
    }
    std::string ignored;
    if (ok && keep) {
        if (!Control(*c, "COMMIT", error)) {
            // A failed COMMIT can leave the transaction open, and the next BEGIN on a pooled
            // connection in that state would fail.
            Control(*c, "ROLLBACK", ignored);
            ok = false;
        }
    } else {
        Control(*c, "ROLLBACK", ignored);
    }
    Release(std::move(c));
    return ok;
}

// One write waiting for a commit: the caller's work, and what became of it.
struct Store::Pending {
    const std::function<bool(Session&)>* work = nullptr;
    std::string error;
    bool ok = false;
    // Guarded by queueMutex_. The leader fills in ok and error without that lock, so their owner
    // may read them only after seeing done.
    bool done = false;
};

// The work may run on another caller's thread, so it must not rely on thread-local state. Nor may
// it call Write itself: the inner call would wait for a batch that cannot end before the work
// does. Entries in the queue point to the stacks of their callers, which stay in place until done
// is set.
bool Store::Write(const std::function<bool(Session&)>& work, std::string& error) {
    // Writes that arrive while a commit is under way wait for it, and the first of them then runs
    // them all in one transaction, each in a savepoint of its own, under one commit: one disk flush
    // for the lot. Every caller returns only after the commit that holds its work.
    Pending mine;
    mine.work = &work;
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
        if (leading_) {
            queueDone_.wait(lock);
            continue;
        }
        leading_ = true;
        // The lead lasts for one batch of at most MaxBatch. If the caller's own write stood
        // further back in the queue, the loop goes round again; otherwise the caller leaves and
        // one of the woken waiters takes over.
        const std::size_t n = std::min(queue_.size(), MaxBatch);
        std::vector<Pending*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        for (Pending* p : batch) {
            p->done = true;
        }
        leading_ = false;
        queueDone_.notify_all();
    }
    if (!mine.ok) {
        error = mine.error;
    }
    return mine.ok;
}

// Suppose a batch holds A, B and C, and the work of B returns false without a failure. A and C are
// released into the transaction and committed, B is rolled back to its savepoint, and all three
// report ok. If that commit fails, A and C turn into failures.
void Store::RunBatch(const std::vector<Pending*>& batch) {
    std::string error;
    auto failAll = [&](const std::vector<Pending*>& which, const std::string& why) {
        for (Pending* p : which) {
            p->ok = false;
            p->error = why;
        }
    };
    auto c = Acquire(error);
    if (!c) {
        return failAll(batch, error);
    }
    // leading_ already keeps batches apart; this lock shuts out the truncating checkpoint. It is
    // taken after Acquire, so opening a connection does not use up the writers' turn.
    std::lock_guard writer(writeMutex_);
    if (!Control(*c, "BEGIN IMMEDIATE", error)) {
        Release(std::move(c));
        return failAll(batch, error);
    }
    std::string ignored;
    std::vector<Pending*> kept;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Pending* p = batch[i];
        if (!Control(*c, "SAVEPOINT request", error)) {
            failAll(kept, error);
            kept.clear();
            failAll({batch.begin() + static_cast<std::ptrdiff_t>(i), batch.end()}, error);
            break;
        }
        Session session(*c);
        const bool keep = (*p->work)(session);
        session.ResetUsed();
        p->ok = !session.Failed();
        p->error = session.Error();
        if (p->ok && keep) {
            Control(*c, "RELEASE request", ignored);
            kept.push_back(p);
            continue;
        }
        if (sqlite3_get_autocommit(c->db_) != 0) {
            // The failure ended the whole transaction: the writes kept so far went with it.
            failAll(kept, p->error);
            kept.clear();
            // The writes still to come need a new transaction. If none can be started they fail as
            // well, while the current one already has its result.
            if (!Control(*c, "BEGIN IMMEDIATE", error)) {
                failAll({batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end()}, error);
                Release(std::move(c));
                return;
            }
            continue;
        }
        // ROLLBACK TO undoes the work but leaves the savepoint standing; RELEASE removes it, so
        // the next savepoint is not nested inside it.
        Control(*c, "ROLLBACK TO request", ignored);
        Control(*c, "RELEASE request", ignored);
    }
    // Autocommit is on when no transaction is open, and a COMMIT would then be an error.
    if (sqlite3_get_autocommit(c->db_) == 0 && !Control(*c, "COMMIT", error)) {
        Control(*c, "ROLLBACK", ignored);
        failAll(kept, error);
    }
    commits_.fetch_add(1, std::memory_order_relaxed);
    Release(std::move(c));
}

// The false handed to Run makes it roll back, so a change made by the work is not kept. A plain
// BEGIN takes its snapshot at the first read; from then on the queries see one state of the
// database, and in WAL mode they do not wait for a writer.
bool Store::Read(const std::function<void(Session&)>& work, std::string& error) {
    return Run(
        "BEGIN",
        [&](Session& s) {
            work(s);
            return false;
        },
        error);
}

} // namespace gameserver
