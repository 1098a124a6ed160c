// Requests to end or restart the app; the app's own loop reads them and acts between frames.
#pragma once

namespace tv {

enum class AppRequest { None, Quit, Restart };

// Records what the game asked for. A restart wins over a quit asked in the same frame, since it includes
// the quit. The loop clears the request once it has acted.
class AppControl {
public:
    virtual ~AppControl() = default;
    virtual void Quit();
    virtual void Restart();

    AppRequest request() const { return request_; }
    bool quitRequested() const { return request_ != AppRequest::None; }
    void ClearRequest() { request_ = AppRequest::None; }

private:
    AppRequest request_ = AppRequest::None;
};

} // namespace tv
