#include "toolkit/Tweener.h"

#include "toolkit/Tween.h"

namespace tv {

Tweener::~Tweener() {
    for (Tween* t : tween) {
        delete t;
    }
}

Tweener* Tweener::Of(const GameObject* object) {
    if (!object) {
        return nullptr;
    }
    Tweener* runner = object->GetComponent<Tweener>();
    return runner && runner->enabled() ? runner : nullptr;
}

Tweener* Tweener::Ensure(GameObject& object) {
    Tweener* runner = object.GetComponent<Tweener>();
    if (!runner) {
        runner = object.AddComponent<Tweener>();
    } else if (!runner->enabled()) {
        runner->bPause = false;
        runner->SetEnabled(true);
    }
    return runner;
}

void Tweener::AddTween(std::initializer_list<Tween*> tweens) {
    for (Tween* t : tweens) {
        if (!t) {
            continue;
        }
        t->tweener = this;
        t->Init();
        t->_progressTime = 0.0f;
        t->delay0_1 = 0.0f;
        t->draw();
        tween.push_back(t);
    }
}

void Tweener::Update() {
    if (bPause) {
        return;
    }
    walking_ = true;
    // By index: end steps append chained tweens, which take their first step in this same walk.
    for (size_t i = 0; i < tween.size() && !killRequested_;) {
        Tween* t = tween[i];
        if (t->update()) {
            if (killRequested_) {
                break;
            }
            tween.erase(tween.begin() + static_cast<std::ptrdiff_t>(i));
            delete t;
        } else {
            ++i;
        }
    }
    walking_ = false;
    if (killRequested_) {
        killRequested_ = false;
        Kill();
    }
    if (tween.empty()) {
        Retire();
    }
}

void Tweener::Kill() {
    if (walking_) {
        killRequested_ = true;
        return;
    }
    // Emptied first, so a destructor that reaches back into this runner sees no list.
    std::vector<Tween*> dropped;
    dropped.swap(tween);
    for (Tween* t : dropped) {
        delete t;
    }
    dropped.clear();
    // Keeps the capacity the list had, so a warmed-up runner does not grow again.
    tween.swap(dropped);
}

void Tweener::Flush() {
    if (walking_) {
        return;
    }
    walking_ = true;
    // Only the tweens running now; the ones their end steps chain on run from the next frame.
    const size_t running = tween.size();
    for (size_t k = 0; k < running && !tween.empty() && !killRequested_; ++k) {
        Tween* t = tween.front();
        t->delay0_1 = 1.0f;
        t->draw();
        // One end step only: a tween that would repeat or turn is dropped all the same.
        t->yoyoCounter = 0;
        t->repeatCounter = 0;
        t->EndStep();
        if (killRequested_) {
            break;
        }
        tween.erase(tween.begin());
        delete t;
    }
    walking_ = false;
    if (killRequested_) {
        killRequested_ = false;
        Kill();
    }
}

void Tweener::Reset() {
    for (Tween* t : tween) {
        t->Swap();
        t->_duration = 0.0f;
    }
}

void Tweener::Retire() {
    bPause = false;
    SetEnabled(false);
}

} // namespace tv
