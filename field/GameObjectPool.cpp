/*
 * Keeps copies of one template object and hands them out again instead of making new ones each
 * time. Three containers work together: pool holds the members, parked_ holds a flag at the same
 * index, and rdyPoolList queues the indices of parked members. NextGameObject takes from the front
 * of the queue and InActiveGameObject adds at the back. An index is queued exactly while its flag
 * is set, so a change to one container must be matched in the others.
 */
#include "field/GameObjectPool.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"

#include <algorithm>

namespace tv {

GameObjectPool::GameObjectPool(GameObject* initSpawnObj, Transform* parentNode)
    : spawnObj(initSpawnObj), parent(parentNode ? parentNode->gameObject() : nullptr) {}

GameObject* GameObjectPool::AddGameObject() {
    GameObject* source = spawnObj.Get();
    if (!source) {
        Log::Error("GameObjectPool: null spawnObj!!");
        return nullptr;
    }
    Transform* under = parent ? &parent->transform() : nullptr;
    GameObject* member = source->scene().Instantiate(*source, under);
    // The number is the member count after this one joins, so a first member tagged Food becomes
    // Food1. Removing a member lowers the count, so a name can come up twice.
    member->SetName(source->tag() + std::to_string(pool.size() + 1));
    pool.emplace_back(member);
    parked_.push_back(false);
    return member;
}

namespace {
// A member handed out again is put back the way its template was made: its contact shapes switched
// on or off and trigger or solid as there, and its direct children shown or hidden as there. Play
// changes both (god mode opens barriers, the head wears a glow) and nothing else undoes it.
void RestoreFromTemplate(GameObject& member, const GameObject& source) {
    std::vector<Collider2D*> made;
    std::vector<Collider2D*> now;
    source.GetComponents(made);
    member.GetComponents(now);
    // Shapes are paired by position in the two lists; the shorter list ends the loop.
    for (size_t i = 0; i < made.size() && i < now.size(); ++i) {
        now[i]->SetEnabled(made[i]->enabled());
        now[i]->SetIsTrigger(made[i]->isTrigger());
    }
    for (Transform* child : source.transform().children()) {
        const GameObject* original = child->gameObject();
        if (Transform* copy = member.transform().Find(original->name())) {
            copy->gameObject()->SetActive(original->activeSelf());
        }
    }
}
} // namespace

GameObject* GameObjectPool::NextGameObject(Vector2 spawnPos) {
    GameObject* member = nullptr;
    // Parked members destroyed from outside cannot be handed out; skip them.
    while (!rdyPoolList.empty() && !member) {
        int index = rdyPoolList.front();
        rdyPoolList.erase(rdyPoolList.begin());
        // The flag is cleared even if the member turns out to be destroyed, so a dead index leaves
        // the queue for good while its slot stays in pool.
        parked_[static_cast<size_t>(index)] = false;
        member = pool[static_cast<size_t>(index)].Get();
        if (member && spawnObj) {
            RestoreFromTemplate(*member, *spawnObj);
        }
    }
    if (!member) {
        member = AddGameObject();
        if (!member) {
            return nullptr;
        }
    }
    // The position is set first, so the member does not become active where it was parked.
    member->transform().SetPosition({spawnPos.x, spawnPos.y, 0.0f});
    member->SetActive(true);
    return member;
}

GameObject* GameObjectPool::NextGameObject(Vector2 spawnPos, Transform*& returnObject) {
    GameObject* member = NextGameObject(spawnPos);
    returnObject = member ? &member->transform() : nullptr;
    return member;
}

void GameObjectPool::InActiveGameObject(GameObject* gameObject) {
    if (!gameObject) {
        return;
    }
    for (size_t i = 0; i < pool.size(); ++i) {
        if (pool[i].Get() != gameObject) {
            continue;
        }
        // Without this check a member parked twice would be queued twice and handed to two callers
        // at once.
        if (!parked_[i]) {
            parked_[i] = true;
            rdyPoolList.push_back(static_cast<int>(i));
            gameObject->SetActive(false);
        }
        return;
    }
}

void GameObjectPool::AllObjectToInActive() {
    for (size_t i = 0; i < pool.size(); ++i) {
        if (!parked_[i]) {
            if (GameObject* member = pool[i].Get()) {
                InActiveGameObject(member);
            }
        }
    }
}

void GameObjectPool::RemoveGameObject(GameObject* removeGameObject) {
    auto it = std::find_if(pool.begin(), pool.end(),
                           [&](const Ref<GameObject>& m) { return m.Get() == removeGameObject; });
    // A destroyed member also reads as null, so a null argument could match its slot; the null
    // test stops that.
    if (!removeGameObject || it == pool.end()) {
        return;
    }
    int removed = static_cast<int>(it - pool.begin());
    pool.erase(it);
    parked_.erase(parked_.begin() + removed);
    // The removed index must go before the others shift. Removing 2 from the queue 4, 2, 3 leaves
    // 4, 3 and then 3, 2; shifting first would turn 3 into 2 and erase it too.
    std::erase(rdyPoolList, removed);
    for (int& index : rdyPoolList) {
        if (index > removed) {
            --index;
        }
    }
}

bool GameObjectPool::GetObject(int index, GameObject*& obj) const {
    obj = index >= 0 && index < lastIndex() ? pool[static_cast<size_t>(index)].Get() : nullptr;
    return obj != nullptr;
}

} // namespace tv
