/*
 * Forwards each static preference call to the store bound at that moment, or to a process-wide
 * in-memory one when none is bound, and saves by the same route on pause and on destroy.
 */
#include "platform/prefs/Preferences.h"

namespace tv {
namespace {

PreferenceStore& Fallback() {
    // Built on first use and kept until the process ends; values set here are not carried over to
    // a store bound later.
    static std::unique_ptr<PreferenceStore> store = PreferenceStore::InMemory();
    return *store;
}

PreferenceStore* gBound = nullptr;

} // namespace

PreferenceStore& Preferences::store() {
    return gBound ? *gBound : Fallback();
}

PreferenceStore* Preferences::Bind(PreferenceStore* store) {
    // Handing back the old pointer lets a caller bind its own store for a while and then restore
    // it.
    PreferenceStore* previous = gBound;
    gBound = store;
    return previous;
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
    return store().GetInt(key, defaultValue);
}
void Preferences::SetInt(std::string_view key, int value) {
    store().SetInt(key, value);
}
std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    return store().GetString(key, defaultValue);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    store().SetString(key, value);
}
bool Preferences::HasKey(std::string_view key) {
    return store().HasKey(key);
}
void Preferences::DeleteKey(std::string_view key) {
    store().DeleteKey(key);
}
void Preferences::DeleteAll() {
    store().DeleteAll();
}
bool Preferences::Save() {
    return store().Save();
}

void PreferenceAutoSave::OnApplicationPause(bool paused) {
    if (paused) {
        Preferences::Save();
    }
}

void PreferenceAutoSave::OnDestroy() {
    Preferences::Save();
}

} // namespace tv
