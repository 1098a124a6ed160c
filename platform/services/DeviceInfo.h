// What the device says about itself: its system language and the app's version text.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The languages the game tells apart; any other reads as Other.
enum class SystemLanguage {
    Arabic,
    Chinese,
    English,
    French,
    German,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Vietnamese,
    Other,
};

// The language of a code such as "ko", "en_US.UTF-8" or "pt-BR"; case does not matter.
SystemLanguage LanguageFromCode(std::string_view code);
const char* SystemLanguageName(SystemLanguage language);

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // Two-letter lower-case code of the system language, such as "ko" or "en".
    virtual std::string languageCode() const = 0;
    virtual std::string appVersion() const = 0;
    SystemLanguage systemLanguage() const { return LanguageFromCode(languageCode()); }
    bool isKorean() const { return systemLanguage() == SystemLanguage::Korean; }
};

// A device whose language and version are whatever it was told; "en" and "1.0.0" at first.
class FixedDeviceInfo final : public DeviceInfo {
public:
    explicit FixedDeviceInfo(std::string languageCode = "en", std::string appVersion = "1.0.0");
    std::string languageCode() const override { return language_; }
    std::string appVersion() const override { return version_; }
    void SetLanguageCode(std::string_view code);
    void SetAppVersion(std::string version) { version_ = std::move(version); }

private:
    std::string language_;
    std::string version_;
};

// The desktop's language from the locale settings of the environment (LC_ALL, LC_MESSAGES, LANG),
// unless an override such as --lang is given; "en" when none names a language.
class DesktopDeviceInfo final : public DeviceInfo {
public:
    explicit DesktopDeviceInfo(std::string appVersion, std::string languageOverride = {});
    std::string languageCode() const override { return language_; }
    std::string appVersion() const override { return version_; }

    // The two-letter code of a locale name such as "ko_KR.UTF-8"; empty for "C", "POSIX" or junk.
    static std::string CodeOfLocale(std::string_view locale);

private:
    std::string language_;
    std::string version_;
};

} // namespace tv
