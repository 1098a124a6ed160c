// The preference calls in the shape game code makes them, acting on the store bound for the profile.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/prefs/PreferenceStore.h"

#include <string>
#include <string_view>

namespace tv {

// Static access to the bound PreferenceStore. Until a store is bound, the calls act on a process-wide
// in-memory store, so game code works in tests that never open a profile.
class Preferences {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();

    // Makes store the target of the calls (the caller keeps it alive); nullptr returns to the in-memory
    // fallback. Returns the store bound before.
    static PreferenceStore* Bind(PreferenceStore* store);
    static PreferenceStore& store();
};

// Saves the bound preferences when the app is paused and when the object holding it goes away, which is
// how the app's quit path ends the scene. Put one on a root object of the game scene.
class PreferenceAutoSave : public Behaviour {
public:
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
};

} // namespace tv
