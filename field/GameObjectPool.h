// A pool of reusable scene objects: removed objects are parked inactive and handed out again,
// oldest parked first.
#pragma once

#include "platform/core/Object.h"

#include <vector>

namespace tv {

class GameObjectPool {
public:
    GameObjectPool() = default;
    GameObjectPool(GameObject* initSpawnObj, Transform* parent);

    // A new member copied from the template under the parent, named after the template's tag and
    // the new member count; it keeps the template's active state and is not parked.
    GameObject* AddGameObject();
    // Hands out the oldest parked member, or a new one, at (x, y, 0), and activates it. A parked member
    // comes back with its contact shapes and direct children switched as the template has them.
    GameObject* NextGameObject(Vector2 spawnPos);
    GameObject* NextGameObject(Vector2 spawnPos, Transform*& returnObject);
    // Parks a member; objects that are not members, or are parked already, are left alone.
    void InActiveGameObject(GameObject* gameObject);
    // Parks every member not parked yet, in index order.
    void AllObjectToInActive();
    // Forgets a member; later members move down one index and the parked list follows them.
    void RemoveGameObject(GameObject* removeGameObject);
    // The member at index when it exists and is still alive.
    bool GetObject(int index, GameObject*& obj) const;
    const std::vector<Ref<GameObject>>& GetPoolList() const { return pool; }
    int lastIndex() const { return static_cast<int>(pool.size()); }
    // Parked member indices, in parking order.
    const std::vector<int>& parkedIndices() const { return rdyPoolList; }

    int poolNowIndex = 0;
    Ref<GameObject> spawnObj;
    Ref<GameObject> parent;

private:
    std::vector<Ref<GameObject>> pool;
    std::vector<int> rdyPoolList;
    std::vector<bool> parked_;
};

} // namespace tv
