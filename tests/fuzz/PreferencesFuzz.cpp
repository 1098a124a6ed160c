// Fuzz entry of the preferences file the game reads back at start, damaged files included.
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"
#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/Preferences.h"
#include "services/LocalizeManager.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace tv::fuzz {

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::abort();
}

// A failed read ends the run here, so callers can compare the returned bytes directly.
std::string ReadAll(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = AtomicFile::Read(path, &error);
    if (!text) {
        Fault("cannot read back " + path.string() + ": " + error);
    }
    return *text;
}

// Clears the three names one input can leave behind: the file, its temporary and the copy moved
// aside. The += appends to the name without a separator, giving "preferences.json.corrupt". Errors
// are ignored because a missing file is the usual case.
void RemoveAll(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(AtomicFile::TempPathFor(file), ec);
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::filesystem::remove(aside, ec);
}

// What the game reads from the preferences as it starts.
void ReadAsTheGame() {
    // The selected locale is static state, so it is put back to keep one input from affecting the
    // next.
    const int locale = LocalizeManager::SelectedLocale_;
    LocalizeManager::SelectStartupLocale();
    LocalizeManager::SelectedLocale_ = locale;
    for (const char* key :
         {"BESTSCORE", "AlreadyClear", "CallSimCityList", "saved_BGM", "saved_Sound", "saved_Vibrate"}) {
        (void)Preferences::GetInt(key, 0);
        (void)Preferences::GetString(key);
    }
}

} // namespace

int PreferencesOneInput(const uint8_t* data, size_t size) {
    // The comma expression installs the silent log sink once, when the first input initialises the
    // static.
    static bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    const std::filesystem::path file = Scratch::Path("preferences.json");
    RemoveAll(file);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        // The inner block closes the stream, so all bytes are written out before Open reads the
        // file.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
    // A damaged file is moved aside whole; a good one stays where it was, untouched.
    const std::filesystem::path& aside = store->setAsidePath();
    if (!aside.empty() && ReadAll(aside) != bytes) {
        Fault("the file moved aside differs from the damaged file");
    }
    if (aside.empty() && ReadAll(file) != bytes) {
        Fault("opening the preferences changed the file");
    }
    // Bind takes a raw pointer and gives back the previous one. The store dies with this function,
    // so the earlier binding is restored as soon as the reads are done.
    PreferenceStore* before = Preferences::Bind(store.get());
    ReadAsTheGame();
    Preferences::Bind(before);

    // What was kept survives a save and a second open exactly.
    store->SetInt("fuzz-saved", 1);
    // Taken after SetInt, so the expected text includes the added key and the saved file holds at
    // least one entry even for an empty input.
    const std::string kept = store->Serialize();
    if (!store->Save()) {
        Fault("saving the recovered preferences failed");
    }
    std::unique_ptr<PreferenceStore> again = PreferenceStore::Open(file);
    if (!again->setAsidePath().empty() || again->Serialize() != kept) {
        Fault("the saved preferences did not open back as they were");
    }
    RemoveAll(file);
    return 0;
}

} // namespace tv::fuzz
