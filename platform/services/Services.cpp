/*
 * Keeps one shared pointer per service in a single process-wide registry. The getters go through
 * Get, which builds a default when the slot is empty, and the setters go through Put, which swaps
 * the slot's content. An empty slot is therefore a normal state that means "default on next use".
 * No lock guards the slots, so getters and setters must not run at the same time on different
 * threads.
 */
#include "platform/services/Services.h"

#include "platform/core/Log.h"

namespace tv {
namespace {

struct Registry {
    std::shared_ptr<SignInService> signIn;
    std::shared_ptr<AdsService> ads;
    std::shared_ptr<ShareService> share;
    std::shared_ptr<WebViewService> webView;
    std::shared_ptr<VibrationService> vibration;
    std::shared_ptr<AppControl> app;
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<DeviceInfo> device;
    std::shared_ptr<DeviceClock> clock;
    std::shared_ptr<ClipboardService> clipboard;
    std::shared_ptr<ScreenCaptureService> screenCapture;
};

// The registry is built on the first call, so it is ready even when another file's global
// initialiser asks for a service.
Registry& R() {
    static Registry registry;
    return registry;
}

// Fills an empty slot with its default on first use, so the defaults cost nothing until needed.
template <class Base, class Default>
std::shared_ptr<Base> Get(std::shared_ptr<Base>& slot) {
    // The new object stays in the slot, so later calls share it and the state it gathers, such as
    // recorded shares or a sign-in.
    if (!slot) {
        slot = std::make_shared<Default>();
    }
    return slot;
}

// With a null service nothing is built here; the next Get makes a fresh default, without the state
// of any earlier one. The previous service is destroyed here unless someone else still shares it.
template <class Base>
void Put(std::shared_ptr<Base>& slot, std::shared_ptr<Base> service, const char* what) {
    // The message must come before the move, which leaves service empty.
    Log::Info(std::string("Services: ") + what + (service ? " replaced" : " back to its default"));
    slot = std::move(service);
}

} // namespace

// The shared pointer keeps its service alive across a later replacement. A plain reference from
// signIn() does not: it lasts only as long as the slot or another owner holds the object.
std::shared_ptr<SignInService> Services::signInShared() {
    return Get<SignInService, HeadlessSignIn>(R().signIn);
}
std::shared_ptr<AdsService> Services::adsShared() {
    return Get<AdsService, HeadlessAds>(R().ads);
}
std::shared_ptr<ShareService> Services::shareShared() {
    return Get<ShareService, FolderShareService>(R().share);
}
std::shared_ptr<WebViewService> Services::webViewShared() {
    return Get<WebViewService, HeadlessWebView>(R().webView);
}
std::shared_ptr<VibrationService> Services::vibrationShared() {
    return Get<VibrationService, HeadlessVibration>(R().vibration);
}
std::shared_ptr<AppControl> Services::appShared() {
    // AppControl serves as both the interface and its own default, hence the repeated type.
    return Get<AppControl, AppControl>(R().app);
}
std::shared_ptr<AnalyticsService> Services::analyticsShared() {
    return Get<AnalyticsService, HeadlessAnalytics>(R().analytics);
}
std::shared_ptr<DeviceInfo> Services::deviceShared() {
    return Get<DeviceInfo, FixedDeviceInfo>(R().device);
}
std::shared_ptr<DeviceClock> Services::clockShared() {
    return Get<DeviceClock, SystemDeviceClock>(R().clock);
}
std::shared_ptr<ClipboardService> Services::clipboardShared() {
    return Get<ClipboardService, HeadlessClipboard>(R().clipboard);
}
std::shared_ptr<ScreenCaptureService> Services::screenCaptureShared() {
    return Get<ScreenCaptureService, HeadlessScreenCapture>(R().screenCapture);
}

void Services::SetSignIn(std::shared_ptr<SignInService> s) {
    Put(R().signIn, std::move(s), "sign-in");
}
void Services::SetAds(std::shared_ptr<AdsService> s) {
    Put(R().ads, std::move(s), "ads");
}
void Services::SetShare(std::shared_ptr<ShareService> s) {
    Put(R().share, std::move(s), "share");
}
void Services::SetWebView(std::shared_ptr<WebViewService> s) {
    Put(R().webView, std::move(s), "web view");
}
void Services::SetVibration(std::shared_ptr<VibrationService> s) {
    Put(R().vibration, std::move(s), "vibration");
}
void Services::SetApp(std::shared_ptr<AppControl> s) {
    Put(R().app, std::move(s), "app control");
}
void Services::SetAnalytics(std::shared_ptr<AnalyticsService> s) {
    Put(R().analytics, std::move(s), "analytics");
}
void Services::SetDevice(std::shared_ptr<DeviceInfo> s) {
    Put(R().device, std::move(s), "device info");
}
void Services::SetClock(std::shared_ptr<DeviceClock> s) {
    Put(R().clock, std::move(s), "clock");
}
void Services::SetClipboard(std::shared_ptr<ClipboardService> s) {
    Put(R().clipboard, std::move(s), "clipboard");
}
void Services::SetScreenCapture(std::shared_ptr<ScreenCaptureService> s) {
    Put(R().screenCapture, std::move(s), "screen capture");
}

void Services::ResetToHeadless() {
    // Pending callbacks are dropped before the slots let go of their services, so an answer still
    // queued from an old service does not arrive after the reset.
    CallbackQueue::Clear();
    // This only empties the slots; defaults are made again on demand. A service that a caller
    // still shares lives on outside the registry.
    R() = Registry{};
}

} // namespace tv
