#include "lobby/UIManager.h"

#include <algorithm>

namespace tv {

UIManager::~UIManager() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void UIManager::Awake() {
    Instance = this;
}

void UIManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

const tv::SkinList* UIManager::FindSkin(int index) const {
    auto it = std::find_if(SkinList.begin(), SkinList.end(),
                           [index](const tv::SkinList& s) { return s.index == index; });
    return it == SkinList.end() ? nullptr : &*it;
}

} // namespace tv
