// The in-game web view and the system browser.
#pragma once

#include "platform/core/Object.h"
#include "platform/services/CallbackQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

using WebViewId = uint64_t;

// What a page reports; each handler receives the message, the error text or the URL. Any may be empty.
struct WebViewHandlers {
    std::function<void(const std::string& message)> onMessage;
    std::function<void(const std::string& error)> onError;
    std::function<void(const std::string& url)> onStarted;
    std::function<void(const std::string& url)> onLoaded;
};

class WebViewService {
public:
    virtual ~WebViewService() = default;
    virtual WebViewId Create(WebViewHandlers handlers) = 0;
    virtual void SetVisible(WebViewId view, bool visible) = 0;
    virtual void LoadURL(WebViewId view, std::string_view url) = 0;
    virtual void EvaluateJS(WebViewId view, std::string_view script) = 0;
    // Closes the view; none of its handlers runs afterwards.
    virtual void Destroy(WebViewId view) = 0;
    // Opens a URL in the system browser, outside the game.
    virtual void OpenURL(std::string_view url) = 0;
};

// Web views with no browser engine: loads are recorded and report started and loaded after the frame;
// tests play the page's part with SendMessage.
class HeadlessWebView final : public WebViewService {
public:
    struct View {
        WebViewHandlers handlers;
        std::vector<std::string> urls;
        std::vector<std::string> scripts;
        bool visible = false;
    };

    WebViewId Create(WebViewHandlers handlers) override;
    void SetVisible(WebViewId view, bool visible) override;
    void LoadURL(WebViewId view, std::string_view url) override;
    void EvaluateJS(WebViewId view, std::string_view script) override;
    void Destroy(WebViewId view) override;
    void OpenURL(std::string_view url) override;

    // Delivers a message from the page's script to the view after the frame, as a page would send it.
    void SendMessage(WebViewId view, std::string message);
    const View* Find(WebViewId view) const;
    size_t openCount() const { return views_.size(); }
    // The most recently created view that is still open, or 0.
    WebViewId newest() const { return views_.empty() ? 0 : views_.rbegin()->first; }
    const std::vector<std::string>& browserURLs() const { return browser_; }
    const std::vector<std::string>& loadedURLs() const { return loaded_; }

private:
    std::map<WebViewId, View> views_;
    std::vector<std::string> browser_;
    std::vector<std::string> loaded_;
    WebViewId next_ = 1;
    LifeToken token_;
};

// A web view as a component of a scene object: the view closes when the object is destroyed.
class WebView : public Component {
public:
    WebView() = default;
    // A copy gets its own view when it is initialised.
    WebView(const WebView& other) : Component(other) {}
    ~WebView() override;

    // Opens the view through Services::webView() with these handlers, closing any earlier one.
    void Init(WebViewHandlers handlers);
    void SetVisibility(bool visible);
    void LoadURL(std::string_view url);
    void EvaluateJS(std::string_view script);
    WebViewId id() const { return id_; }

protected:
    void OnDetach() override { Close(); }

private:
    void Close();

    std::shared_ptr<WebViewService> service_;
    WebViewId id_ = 0;
};

} // namespace tv
