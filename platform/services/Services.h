// The device services the game reaches, each replaceable by the app; headless forms until it does.
#pragma once

#include "platform/services/AdsService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/AppControl.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/ScreenCaptureService.h"
#include "platform/services/ShareService.h"
#include "platform/services/SignInService.h"
#include "platform/services/VibrationService.h"
#include "platform/services/WebViewService.h"

#include <memory>

namespace tv {

// Process-wide access to the services. The defaults need no device: HeadlessSignIn, HeadlessAds, a
// FolderShareService that only records, HeadlessWebView, HeadlessVibration, AppControl,
// HeadlessAnalytics, FixedDeviceInfo ("en"), the system clock, a HeadlessClipboard that keeps the
// text and a HeadlessScreenCapture that has no frame. Setting nullptr restores the default.
class Services {
public:
    static SignInService& signIn() { return *signInShared(); }
    static AdsService& ads() { return *adsShared(); }
    static ShareService& share() { return *shareShared(); }
    static WebViewService& webView() { return *webViewShared(); }
    static VibrationService& vibration() { return *vibrationShared(); }
    static AppControl& app() { return *appShared(); }
    static AnalyticsService& analytics() { return *analyticsShared(); }
    static DeviceInfo& device() { return *deviceShared(); }
    static DeviceClock& clock() { return *clockShared(); }
    static ClipboardService& clipboard() { return *clipboardShared(); }
    static ScreenCaptureService& screenCapture() { return *screenCaptureShared(); }

    static std::shared_ptr<SignInService> signInShared();
    static std::shared_ptr<AdsService> adsShared();
    static std::shared_ptr<ShareService> shareShared();
    static std::shared_ptr<WebViewService> webViewShared();
    static std::shared_ptr<VibrationService> vibrationShared();
    static std::shared_ptr<AppControl> appShared();
    static std::shared_ptr<AnalyticsService> analyticsShared();
    static std::shared_ptr<DeviceInfo> deviceShared();
    static std::shared_ptr<DeviceClock> clockShared();
    static std::shared_ptr<ClipboardService> clipboardShared();
    static std::shared_ptr<ScreenCaptureService> screenCaptureShared();

    static void SetSignIn(std::shared_ptr<SignInService> service);
    static void SetAds(std::shared_ptr<AdsService> service);
    static void SetShare(std::shared_ptr<ShareService> service);
    static void SetWebView(std::shared_ptr<WebViewService> service);
    static void SetVibration(std::shared_ptr<VibrationService> service);
    static void SetApp(std::shared_ptr<AppControl> service);
    static void SetAnalytics(std::shared_ptr<AnalyticsService> service);
    static void SetDevice(std::shared_ptr<DeviceInfo> service);
    static void SetClock(std::shared_ptr<DeviceClock> service);
    static void SetClipboard(std::shared_ptr<ClipboardService> service);
    static void SetScreenCapture(std::shared_ptr<ScreenCaptureService> service);

    // Every service back to its default, pending callbacks dropped; for tests.
    static void ResetToHeadless();
};

} // namespace tv
