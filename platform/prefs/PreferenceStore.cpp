/*
 * Keeps integer and string settings in memory under text keys and stores them as one versioned
 * JSON document. Open loads the document into entries_, getters and setters work on that map
 * alone, and Save writes the whole map through AtomicFile when dirty_ says something changed. A
 * document that cannot be fully used is moved aside, not overwritten. If the move fails,
 * saveBlocked_ makes Save refuse until the path is free.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

namespace tv {
namespace {

// Serialize writes the format and version and Load demands both, so changing either makes existing
// files count as damaged.
constexpr const char* kFormat = "turrevane-preferences";
constexpr int kVersion = 1;
// Bounds the names SetAside tries: .corrupt, then .corrupt.1 to .corrupt.99.
constexpr int kMaxSetAsideCopies = 100;

// The lead byte tells how many bytes follow, and each of those adds six bits to cp. For E2 82 AC,
// extra is 2 and cp goes from 2 to 130 to 8364, which is U+20AC. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence is at i + extra, so a two-byte lead at index 4 of 5 bytes
        // is cut short and refused.
        if (i + extra >= text.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // kMinimum is indexed by extra: C0 80 decodes to 0, below the 0x80 a two-byte form must
        // reach, so it is refused.
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// A key that is itself invalid is logged as "?" to keep broken bytes out of the log.
bool CheckText(std::string_view what, std::string_view key, std::string_view text) {
    if (IsValidUtf8(text)) {
        return true;
    }
    Log::Error(std::string("Preferences: ") + std::string(what) + " of key \"" +
               (IsValidUtf8(key) ? std::string(key) : std::string("?")) +
               "\" is not UTF-8 text; nothing was stored");
    return false;
}

} // namespace

// A failed load still gives a usable store: it is empty or holds the entries that could be
// recovered. path_ must be set before Load reads it.
std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& path) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->path_ = path;
    store->Load();
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

void PreferenceStore::Load() {
    // A temporary file left by a save that never finished holds nothing the old file lacks.
    std::error_code ec;
    // The result is ignored, since the next Write truncates a leftover anyway.
    std::filesystem::remove(AtomicFile::TempPathFor(path_), ec);

    std::string error;
    bool missing = false;
    std::optional<std::string> text = AtomicFile::Read(path_, &error, &missing);
    if (!text) {
        if (missing) {
            Log::Info("Preferences: no file at " + path_.string() + ", starting empty");
            return;
        }
        SetAside("unreadable (" + error + ")");
        return;
    }

    // With exceptions off, bad input gives a discarded value. The parser also refuses strings that
    // are not UTF-8, so loaded entries meet the same rule as those from the setters.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    auto format = doc.find("format");
    auto version = doc.find("version");
    auto entries = doc.find("entries");
    // The end checks come first because the iterators are dereferenced after them. The integer
    // check matters too: 1.0 would compare equal to 1.
    if (format == doc.end() || *format != kFormat || version == doc.end() || !version->is_number_integer() ||
        *version != kVersion || entries == doc.end() || !entries->is_object()) {
        SetAside("not a preference file of version 1");
        return;
    }

    size_t rejected = 0;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        const nlohmann::json& v = it.value();
        // An integer out of range, such as 3000000000, falls through to the rejection below, as do
        // fractions, booleans, null and nested values.
        if (v.is_number_integer()) {
            const auto n = v.get<int64_t>();
            if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
                entries_.emplace(it.key(), static_cast<int32_t>(n));
                continue;
            }
        } else if (v.is_string()) {
            entries_.emplace(it.key(), v.get<std::string>());
            continue;
        }
        ++rejected;
        Log::Error("Preferences: entry \"" + it.key() + "\" in " + path_.string() +
                   " is neither a 32-bit integer nor a string; dropped");
    }
    if (rejected > 0) {
        // Runs after the loop so that the log line counts the entries that were kept.
        SetAside(std::to_string(rejected) + " damaged entries");
        dirty_ = true; // write the recovered entries back on the next save
        return;
    }
    Log::Info("Preferences: loaded " + std::to_string(entries_.size()) + " keys from " + path_.string());
}

void PreferenceStore::SetAside(std::string_view reason) {
    std::error_code ec;
    for (int n = 0; n < kMaxSetAsideCopies; ++n) {
        std::filesystem::path target = path_;
        target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        // rename would silently replace an earlier copy, so a name is used only when it is known
        // to be free; if the check itself fails, the next name is tried.
        if (std::filesystem::exists(target, ec) || ec) {
            continue;
        }
        std::filesystem::rename(path_, target, ec);
        if (!ec) {
            setAside_ = target;
            Log::Error("Preferences: " + path_.string() + " is " + std::string(reason) + "; moved it to " +
                       target.string() + " and kept " + std::to_string(entries_.size()) + " keys");
            return;
        }
        break;
    }
    // Reached when no name was free or the rename failed; the damaged file is still at path_.
    saveBlocked_ = true;
    Log::Error("Preferences: " + path_.string() + " is " + std::string(reason) +
               " and could not be moved aside" + (ec ? " (" + ec.message() + ")" : std::string()) +
               "; it will not be overwritten");
}

// A string stored under the key gives the default too; nothing is converted.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return defaultValue;
    }
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    if (!CheckText("key", key, key)) {
        return;
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // Storing the value already held leaves dirty_ alone, so it causes no write. A value of
        // the other type is replaced.
        if (const auto* current = std::get_if<int32_t>(&it->second); current && *current == value) {
            return;
        }
        it->second = static_cast<int32_t>(value);
    } else {
        entries_.emplace(std::string(key), static_cast<int32_t>(value));
    }
    dirty_ = true;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return std::string(defaultValue);
    }
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    // Both texts are checked before the map is touched, so a refused call leaves the old value in
    // place.
    if (!CheckText("key", key, key) || !CheckText("value", key, value)) {
        return;
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (const auto* current = std::get_if<std::string>(&it->second); current && *current == value) {
            return;
        }
        it->second = std::string(value);
    } else {
        entries_.emplace(std::string(key), std::string(value));
    }
    dirty_ = true;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        entries_.erase(it);
        dirty_ = true;
    }
}

// Marks the store changed even if it was already empty, so the next Save writes a document with no
// entries.
void PreferenceStore::DeleteAll() {
    entries_.clear();
    dirty_ = true;
}

std::string PreferenceStore::Serialize() const {
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [key, value] : entries_) {
        if (const auto* n = std::get_if<int32_t>(&value)) {
            entries[key] = *n;
        } else {
            entries[key] = std::get<std::string>(value);
        }
    }
    nlohmann::json doc = {{"format", kFormat}, {"version", kVersion}, {"entries", std::move(entries)}};
    // Every key and string was checked as UTF-8 on the way in, so the strict dump cannot fail.
    return doc.dump(2) + "\n";
}

bool PreferenceStore::Save() {
    if (inMemory() || !dirty_) {
        if (inMemory()) {
            dirty_ = false;
        }
        return true;
    }
    if (saveBlocked_) {
        std::error_code ec;
        // If the check itself fails, the file is assumed to be still there and the block stays.
        if (std::filesystem::exists(path_, ec) || ec) {
            Log::Error("Preferences: not saving over the damaged file " + path_.string() +
                       "; move it away to save again");
            return false;
        }
        saveBlocked_ = false; // someone moved it away
    }
    std::string error;
    // On failure dirty_ stays set, so a later Save tries again with the whole map.
    if (!AtomicFile::Write(path_, Serialize(), &error, hook_)) {
        Log::Error("Preferences: save failed: " + error);
        return false;
    }
    dirty_ = false;
    Log::Info("Preferences: saved " + std::to_string(entries_.size()) + " keys to " + path_.string());
    return true;
}

} // namespace tv
