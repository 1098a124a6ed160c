/*
 * Stands in for a browser by recording what each view is asked to do and posting page events to
 * its handlers through CallbackQueue. The WebView component owns at most one such view at a time
 * and forwards calls to it by id. Posted events carry the id, not a pointer, so an event for a
 * view closed in the meantime finds nothing and is dropped.
 */
#include "platform/services/WebViewService.h"

#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace tv {

WebViewId HeadlessWebView::Create(WebViewHandlers handlers) {
    // Ids count up from 1 and are not reused, so a stale id cannot reach a newer view, and 0 is
    // free to mean no view.
    const WebViewId id = next_++;
    views_[id].handlers = std::move(handlers);
    Log::Info("WebView: opened view " + std::to_string(id));
    return id;
}

void HeadlessWebView::SetVisible(WebViewId view, bool visible) {
    if (auto it = views_.find(view); it != views_.end()) {
        it->second.visible = visible;
    }
}

void HeadlessWebView::LoadURL(WebViewId view, std::string_view url) {
    auto it = views_.find(view);
    if (it == views_.end()) {
        Log::Error("WebView: load on a closed view");
        return;
    }
    // The posted callback needs its own copy, as the characters behind the string_view may be gone
    // when it runs.
    std::string u(url);
    Log::Info("WebView: view " + std::to_string(view) + " loads " + u);
    it->second.urls.push_back(u);
    loaded_.push_back(u);
    CallbackQueue::Post(token_, [this, view, u] {
        // Handlers run from copies and the view is looked up again: a handler may close it.
        if (auto v = views_.find(view); v != views_.end() && v->second.handlers.onStarted) {
            auto handler = v->second.handlers.onStarted;
            handler(u);
        }
        if (auto v = views_.find(view); v != views_.end() && v->second.handlers.onLoaded) {
            auto handler = v->second.handlers.onLoaded;
            handler(u);
        }
    });
}

void HeadlessWebView::EvaluateJS(WebViewId view, std::string_view script) {
    if (auto it = views_.find(view); it != views_.end()) {
        it->second.scripts.emplace_back(script);
    }
}

void HeadlessWebView::Destroy(WebViewId view) {
    if (views_.erase(view) > 0) {
        Log::Info("WebView: closed view " + std::to_string(view));
    }
}

void HeadlessWebView::OpenURL(std::string_view url) {
    Log::Info("WebView: system browser opens " + std::string(url));
    browser_.emplace_back(url);
}

void HeadlessWebView::SendMessage(WebViewId view, std::string message) {
    CallbackQueue::Post(token_, [this, view, message = std::move(message)] {
        auto v = views_.find(view);
        if (v == views_.end() || !v->second.handlers.onMessage) {
            return;
        }
        // Copy the handler: it may close the view, which frees the original.
        auto handler = v->second.handlers.onMessage;
        handler(message);
    });
}

// The pointer stays valid while other views open and close, but not after this view is destroyed.
const HeadlessWebView::View* HeadlessWebView::Find(WebViewId view) const {
    auto it = views_.find(view);
    return it == views_.end() ? nullptr : &it->second;
}

WebView::~WebView() {
    Close();
}

// Can be called repeatedly: clearing the id makes the next call do nothing, so OnDetach and the
// destructor may both run it.
void WebView::Close() {
    if (service_ && id_ != 0) {
        service_->Destroy(id_);
    }
    service_ = nullptr;
    id_ = 0;
}

void WebView::Init(WebViewHandlers handlers) {
    Close();
    // Sharing ownership keeps the service alive until Close has destroyed the view in it.
    service_ = Services::webViewShared();
    id_ = service_->Create(std::move(handlers));
}

void WebView::SetVisibility(bool visible) {
    if (service_ && id_ != 0) {
        service_->SetVisible(id_, visible);
    }
}

void WebView::LoadURL(std::string_view url) {
    if (!service_ || id_ == 0) {
        Log::Error("WebView: LoadURL before Init");
        return;
    }
    service_->LoadURL(id_, url);
}

void WebView::EvaluateJS(std::string_view script) {
    if (service_ && id_ != 0) {
        service_->EvaluateJS(id_, script);
    }
}

} // namespace tv
