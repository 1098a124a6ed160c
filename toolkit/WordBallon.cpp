#include "toolkit/WordBallon.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "services/LocalizeManager.h"

namespace tv {

void WordBallon::Start() {
    Text* label = WordText.Get();
    if (!label) {
        Log::Error("Null WordText!!");
        return;
    }
    if (!wordLocal.empty()) {
        if (LocalizeManager* localize = LocalizeManager::Instance()) {
            label->text = localize->GetString(wordLocal);
        }
    }
}

void WordBallon::View(float seconds) {
    viewTime = seconds;
    deltaTime = 0.0f;
    gameObject()->SetActive(true);
}

void WordBallon::Update() {
    float step = 0.0f;
    if (Time::timeScale() == 1.0f) {
        step = Time::deltaTime();
    } else {
        // Off the game clock: the real time since the last such frame, which after a change of scale
        // covers everything since the previous one.
        const float now = Time::unscaledTime();
        timedeltaTime = now - timeAtLastFrame;
        timeAtLastFrame = now;
        step = timedeltaTime;
    }
    deltaTime += step;
    if (deltaTime > viewTime) {
        deltaTime = 0.0f;
        gameObject()->SetActive(false);
    }
}

} // namespace tv
