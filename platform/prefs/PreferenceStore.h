// The player's settings: integers and strings by key, kept in one file per profile.
#pragma once

#include "platform/prefs/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tv {

// One profile's preferences. Keys and strings are UTF-8 text of any characters. A key holds either an
// integer or a string; setting it to the other kind replaces it, and reading it as the other kind gives
// the caller's default.
//
// The file is a JSON object {"format": "turrevane-preferences", "version": 1, "entries": {key: value}}
// where each value is a JSON integer or a JSON string. Save replaces it atomically. A file that cannot be
// read or understood is moved aside to "<file>.corrupt" (or ".corrupt.N"), reported, and the store
// starts from what could be recovered, so the next save never destroys the only copy.
class PreferenceStore {
public:
    using Value = std::variant<int32_t, std::string>;

    // Loads the store kept at path; a missing file gives an empty store.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& path);
    // A store that lives only in memory; Save succeeds and writes nothing.
    static std::unique_ptr<PreferenceStore> InMemory();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store if anything changed since the last save. Returns false, with the reason logged,
    // when the file could not be replaced; the changes stay in memory and the next Save tries again.
    bool Save();
    bool dirty() const { return dirty_; }
    size_t size() const { return entries_.size(); }
    const std::filesystem::path& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }
    // Where an unreadable file was moved on Open, or empty.
    const std::filesystem::path& setAsidePath() const { return setAside_; }

    // Lets tests stop or fail a save at a given point of the file replacement.
    void SetSaveHook(SaveHook hook) { hook_ = std::move(hook); }

    // The file's text for the current entries.
    std::string Serialize() const;

private:
    PreferenceStore() = default;
    void Load();
    void SetAside(std::string_view reason);

    std::filesystem::path path_;
    std::filesystem::path setAside_;
    std::map<std::string, Value, std::less<>> entries_;
    SaveHook hook_;
    bool dirty_ = false;
    // Set when a damaged file could not be moved aside: saving would destroy it.
    bool saveBlocked_ = false;
};

} // namespace tv
