/*
 * Reduces locale text to a two-letter lower-case code and maps it to the languages the game tells
 * apart. CodeOfLocale does the parsing for both device classes and for LanguageFromCode, so they
 * agree on what counts as a code. Each constructor ends with "en" when it finds nothing usable, so
 * languageCode() has a code to return.
 */
#include "platform/services/DeviceInfo.h"

#include "platform/core/Log.h"

#include <cstdlib>

namespace tv {
namespace {

struct LanguageCode {
    const char* code;
    SystemLanguage language;
    const char* name;
};

// Codes must be lower case here, because CodeOfLocale lowers its input before the lookup compares.
// Other has no row: both lookups reach it by running off the end.
constexpr LanguageCode kLanguages[] = {
    {"ar", SystemLanguage::Arabic, "Arabic"},   {"zh", SystemLanguage::Chinese, "Chinese"},
    {"en", SystemLanguage::English, "English"}, {"fr", SystemLanguage::French, "French"},
    {"de", SystemLanguage::German, "German"},   {"ja", SystemLanguage::Japanese, "Japanese"},
    {"ko", SystemLanguage::Korean, "Korean"},   {"pt", SystemLanguage::Portuguese, "Portuguese"},
    {"ru", SystemLanguage::Russian, "Russian"}, {"es", SystemLanguage::Spanish, "Spanish"},
    {"th", SystemLanguage::Thai, "Thai"},       {"vi", SystemLanguage::Vietnamese, "Vietnamese"},
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

SystemLanguage LanguageFromCode(std::string_view code) {
    const std::string two = DesktopDeviceInfo::CodeOfLocale(code);
    for (const auto& l : kLanguages) {
        if (two == l.code) {
            return l.language;
        }
    }
    return SystemLanguage::Other;
}

const char* SystemLanguageName(SystemLanguage language) {
    for (const auto& l : kLanguages) {
        if (l.language == language) {
            return l.name;
        }
    }
    return "Other";
}

// Takes letters up to the first separator, so "pt-BR" gives "pt". "C" and "fil" fail the length
// test, and a digit or space before a separator rejects the whole text.
std::string DesktopDeviceInfo::CodeOfLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            break;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return {};
        }
        code += Lower(c);
    }
    return code.size() == 2 ? code : std::string();
}

FixedDeviceInfo::FixedDeviceInfo(std::string languageCode, std::string appVersion)
    : version_(std::move(appVersion)) {
    SetLanguageCode(languageCode);
}

void FixedDeviceInfo::SetLanguageCode(std::string_view code) {
    language_ = DesktopDeviceInfo::CodeOfLocale(code);
    // A bad code does not keep the former language; "en" takes its place.
    if (language_.empty()) {
        Log::Error("DeviceInfo: \"" + std::string(code) + "\" is not a language code; using en");
        language_ = "en";
    }
}

DesktopDeviceInfo::DesktopDeviceInfo(std::string appVersion, std::string languageOverride)
    : version_(std::move(appVersion)) {
    if (!languageOverride.empty()) {
        language_ = CodeOfLocale(languageOverride);
        if (language_.empty()) {
            Log::Error("DeviceInfo: language \"" + languageOverride + "\" is not a language code; ignored");
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!language_.empty()) {
            break;
        }
        // A value such as "C" yields no code, so the next variable still gets its turn.
        if (const char* value = std::getenv(variable); value && *value) {
            language_ = CodeOfLocale(value);
        }
    }
    if (language_.empty()) {
        language_ = "en";
    }
    Log::Info("DeviceInfo: system language " + language_ + ", version " + version_);
}

} // namespace tv
