/*
 * Checks that saved preferences come back intact and that a failed, killed or damaged save never
 * costs more than it must. Stores are opened on files in temporary folders, changed, saved and
 * then opened again, so the results come from disk rather than memory. A save hook, called at
 * stages of the save, lets tests fail it or kill the process midway. The last test covers the
 * static Preferences calls, which go to whichever store is bound, and the component that saves on
 * pause and at scene end.
 */
#include "platform/prefs/Preferences.h"

#include "TestSupport.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv {
namespace {

using test::LogCapture;
using test::ReadAll;
using test::TempFolder;
using test::WriteAll;

TEST(PreferenceStore, ValuesOfEveryKindAndAwkwardKeysSurviveAReload) {
    TempFolder dir;
    const auto file = dir / "profile/prefs.json"; // the folder does not exist yet
    // Key i stores i - 2, so the values run from -2 to 3 and include zero and negatives; the
    // default of 99 used on reading cannot be mistaken for any of them.
    const std::vector<std::string> keys = {"BESTSCORE",   "",   "with \"quotes\" and \\",
                                           "line\nbreak", "키", "tab\tkey"};
    {
        auto store = PreferenceStore::Open(file);
        EXPECT_EQ(store->size(), 0u);
        for (size_t i = 0; i < keys.size(); ++i) {
            store->SetInt(keys[i], static_cast<int>(i) - 2);
        }
        store->SetInt("min", INT32_MIN);
        store->SetInt("max", INT32_MAX);
        store->SetString("Language", "1");
        store->SetString("nick", "김 \"x\"\n");
        // Set and deleted before the save, so the reload also shows that a deleted key is not
        // written.
        store->SetInt("gone", 5);
        store->DeleteKey("gone");
        ASSERT_TRUE(store->Save());
        EXPECT_FALSE(store->dirty());
    }
    auto store = PreferenceStore::Open(file);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->GetInt(keys[i], 99), static_cast<int>(i) - 2) << keys[i];
    }
    EXPECT_EQ(store->GetInt("min"), INT32_MIN);
    EXPECT_EQ(store->GetInt("max"), INT32_MAX);
    EXPECT_EQ(store->GetString("Language"), "1");
    EXPECT_EQ(store->GetString("nick"), "김 \"x\"\n");
    EXPECT_FALSE(store->HasKey("gone"));
    // A key read as the other kind gives the default; setting the other kind replaces it.
    EXPECT_EQ(store->GetInt("Language", 7), 7);
    // BESTSCORE holds the integer -2 from the loop above, so reading it as text falls back to the
    // default.
    EXPECT_EQ(store->GetString("BESTSCORE", "d"), "d");
    store->SetString("BESTSCORE", "now text");
    EXPECT_EQ(store->GetInt("BESTSCORE", -1), -1);

    store->DeleteAll();
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(PreferenceStore::Open(file)->size(), 0u);
}

TEST(PreferenceStore, TextThatIsNotUtf8IsRefusedAndTheStoreStillSaves) {
    TempFolder dir;
    LogCapture log;
    auto store = PreferenceStore::Open(dir / "prefs.json");
    // Three ways to break UTF-8: a byte that never occurs in it, a lead byte with nothing after
    // it, and an overlong form. Each is refused with one logged error, whether it is in the key or
    // in the value, and the key is not created.
    store->SetInt("bad\xff", 1);
    store->SetString("ok", "bad\xc3");
    store->SetString("overlong", "\xc0\xaf");
    EXPECT_FALSE(store->HasKey("bad\xff"));
    EXPECT_FALSE(store->HasKey("ok"));
    EXPECT_FALSE(store->HasKey("overlong"));
    EXPECT_EQ(log.errors.size(), 3u);
    store->SetInt("fine", 1);
    EXPECT_TRUE(store->Save());
}

// A save interrupted by a crash, and whether the file it leaves holds the new values.
struct CrashCase {
    SaveStage stage;
    bool newValues;
};

class PreferenceCrash : public ::testing::TestWithParam<CrashCase> {};

// A child process saves new values over a good file and is killed at the given stage. The parent
// then checks that the file is wholly old or wholly new, never a mixture.
TEST_P(PreferenceCrash, AKilledSaveLeavesOneWholeFile) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    {
        auto store = PreferenceStore::Open(file);
        store->SetInt("CURRENT_LEVEL", 3);
        store->SetString("name", "old");
        ASSERT_TRUE(store->Save());
    }
    // Kept as raw bytes so that the old file can be compared exactly, without going through the
    // parser.
    const std::string before = ReadAll(file);
    const SaveStage stage = GetParam().stage;

    // The kill must hit a separate process; the parent stays alive to inspect what was left on
    // disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetMinimumLevel(LogLevel::Error);
        auto store = PreferenceStore::Open(file);
        store->SetInt("CURRENT_LEVEL", 42);
        store->SetString("name", std::string(4000, 'n')); // large enough that half a file is visible
        // SIGKILL cannot be caught, so no destructor or cleanup code gets to tidy the file.
        // Returning true at the other stages lets the save go on to the one wanted.
        store->SetSaveHook([stage](SaveStage s) {
            if (s == stage) {
                ::kill(::getpid(), SIGKILL);
            }
            return true;
        });
        store->Save();
        ::_exit(0); // not reached when the hook fires
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that got through the save exits normally with 0 and fails here, so a stage that is
    // never reached cannot pass unnoticed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not interrupted";

    const auto temp = AtomicFile::TempPathFor(file);
    // The name alone takes 4000 bytes, so a temporary file that has content but is smaller than
    // that must be incomplete.
    if (stage == SaveStage::HalfWritten) {
        const auto partial = std::filesystem::file_size(temp);
        EXPECT_GT(partial, 0u);
        EXPECT_LT(partial, 4000u);
    }
    // Compared before the store is opened again, because opening does its own cleanup.
    if (!GetParam().newValues) {
        EXPECT_EQ(ReadAll(file), before);
    }
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(store->GetInt("CURRENT_LEVEL"), GetParam().newValues ? 42 : 3);
    EXPECT_EQ(store->GetString("name").size(), GetParam().newValues ? 4000u : 3u);
    // An interrupted save must not look like corruption: the main file is whole, so nothing is set
    // aside.
    EXPECT_TRUE(store->setAsidePath().empty());
    EXPECT_FALSE(std::filesystem::exists(temp)) << "a leftover temporary file is cleared on open";
}

// The rename is the switch-over point. Until it has happened the old values stand, even when the
// new file is fully written and synced.
INSTANTIATE_TEST_SUITE_P(Stages, PreferenceCrash,
                         ::testing::Values(CrashCase{SaveStage::TempOpened, false},
                                           CrashCase{SaveStage::HalfWritten, false},
                                           CrashCase{SaveStage::Synced, false},
                                           CrashCase{SaveStage::Renamed, true}),
                         [](const auto& p) {
                             std::string name = SaveStageName(p.param.stage);
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so the hyphens are dropped.
                             std::erase(name, '-');
                             return name;
                         });

TEST(PreferenceStore, AFailedWriteKeepsTheOldFileAndTheChangesForTheNextSave) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    auto store = PreferenceStore::Open(file);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());
    const std::string before = ReadAll(file);

    LogCapture log;
    store->SetInt("a", 2);
    // Returning false makes the save fail at that stage, while the process lives on and can clean
    // up its temporary file.
    store->SetSaveHook([](SaveStage s) { return s != SaveStage::HalfWritten; });
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(log.ErrorContains("save failed"));
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(file)));

    // An empty hook removes the failure. The value is not set again, so the 2 read back comes from
    // the change kept since the failed save.
    store->SetSaveHook({});
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("a"), 2);
}

struct CorruptCase {
    const char* name;
    std::string bytes;
    // The integer entries that must survive; the store may hold nothing beyond them.
    std::map<std::string, int> recovered;
};

class PreferenceCorrupt : public ::testing::TestWithParam<CorruptCase> {};

// Opening a damaged file moves it to a free name with its bytes unchanged and starts from whatever
// could be recovered.
TEST_P(PreferenceCorrupt, IsSetAsideReportedAndNeverOverwritten) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    WriteAll(file, GetParam().bytes);
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_FALSE(log.errors.empty());
    ASSERT_EQ(store->setAsidePath(), dir / "prefs.json.corrupt");
    EXPECT_EQ(ReadAll(store->setAsidePath()), GetParam().bytes);
    EXPECT_EQ(store->size(), GetParam().recovered.size());
    for (const auto& [key, value] : GetParam().recovered) {
        EXPECT_EQ(store->GetInt(key), value);
    }

    // The recovered store saves normally beside the copy.
    store->SetInt("after", 1);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("after"), 1);
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), GetParam().bytes);

    // A second damaged file takes the next free name.
    WriteAll(file, GetParam().bytes);
    EXPECT_EQ(PreferenceStore::Open(file)->setAsidePath(), dir / "prefs.json.corrupt.1");
}

// In DamagedEntries only "a" and "b" are integers that fit: 1.5 has a fraction, 4294967296 is 2^32
// and too large for 32 bits, and "o" is an object. FutureVersion recovers nothing, although its
// entry looks valid, because the version itself is not accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceCorrupt,
    ::testing::Values(
        CorruptCase{"Garbage", std::string("\x00\x01garbage\xff", 11), {}},
        CorruptCase{"Truncated", R"({"format":"turrevane-preferences","version":1,"entries":{"a":)", {}},
        CorruptCase{"Empty", "", {}}, CorruptCase{"NotAnObject", "[1,2,3]", {}},
        CorruptCase{"OtherFormat", R"({"format":"other","version":1,"entries":{}})", {}},
        CorruptCase{
            "FutureVersion", R"({"format":"turrevane-preferences","version":2,"entries":{"a":1}})", {}},
        CorruptCase{"DamagedEntries",
                    R"({"format":"turrevane-preferences","version":1,)"
                    R"("entries":{"a":1,"f":1.5,"big":4294967296,"o":{},"b":2}})",
                    {{"a", 1}, {"b", 2}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PreferenceStore, AFileThatCannotBeReadIsSetAsideToo) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    // The directory has to be moved out of the way as well, otherwise the later save could not put
    // a file under this name.
    std::filesystem::create_directory(file); // opening it for reading fails
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_TRUE(log.ErrorContains("unreadable"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "prefs.json.corrupt"));
    store->SetInt("a", 1);
    EXPECT_TRUE(store->Save());
}

TEST(Preferences, StaticCallsReachTheBoundStoreAndAutoSaveWritesOnPause) {
    TempFolder dir;
    auto store = PreferenceStore::Open(dir / "prefs.json");
    // Bind takes a raw pointer and returns the one it replaces, so the store must stay alive until
    // the old binding is put back below.
    PreferenceStore* previous = Preferences::Bind(store.get());
    Preferences::SetInt("saved_BGM", 0);
    Preferences::SetString("Language", "1");
    EXPECT_EQ(store->GetInt("saved_BGM", 1), 0);
    EXPECT_EQ(Preferences::GetInt("saved_Sound", 1), 1);
    EXPECT_TRUE(Preferences::HasKey("Language"));
    {
        Scene scene;
        scene.CreateGameObject("prefs")->AddComponent<PreferenceAutoSave>();
        scene.Tick(0.02f);
        // Changes stay in memory through ordinary frames; the pause is what writes them.
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));
        scene.SetApplicationPaused(true);
        EXPECT_FALSE(store->dirty());
        EXPECT_EQ(PreferenceStore::Open(dir / "prefs.json")->GetInt("saved_BGM", 1), 0);
        // Set after the pause has saved, so only the save at the end of the scene can bring it to
        // disk.
        Preferences::SetInt("BESTSCORE", 12);
    } // the scene ending saves again
    EXPECT_EQ(PreferenceStore::Open(dir / "prefs.json")->GetInt("BESTSCORE"), 12);

    Preferences::Bind(previous);
    Preferences::DeleteAll();
    Preferences::SetInt("x", 1); // the in-memory fallback
    EXPECT_EQ(Preferences::GetInt("x"), 1);
    EXPECT_TRUE(Preferences::Save());
    // With the old binding restored, the static calls no longer reach this store.
    EXPECT_EQ(store->GetInt("x", -1), -1);
    Preferences::DeleteAll();
}

} // namespace
} // namespace tv
