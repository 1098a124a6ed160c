// Showing and hiding objects, buttons, pictures and collections, and small collection helpers.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Button;
class Camera;
class Image;

class Extension {
public:
    static bool IsNullOrEmpty(const std::string* text) { return !text || text->empty(); }
    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
    template <class C>
    static bool IsNullOrEmpty(const C* collection) {
        return !collection || collection->empty();
    }
    template <class C>
    static int GetCount(const C* collection) {
        return collection ? static_cast<int>(collection->size()) : 0;
    }

    // Activate or deactivate the object, or the object carrying the component, only when its state
    // differs; nothing for a missing one.
    static void Show(GameObject* obj) { SetActive(obj, true); }
    static void Hide(GameObject* obj) { SetActive(obj, false); }
    static void Show(const Component* c) { SetActive(c, true); }
    static void Hide(const Component* c) { SetActive(c, false); }
    static void SetActive(GameObject* obj, bool isActive);
    static void SetActive(const Component* c, bool isActive) {
        SetActive(c ? c->gameObject() : nullptr, isActive);
    }
    // Whether the object is active; a missing object is logged as an error and reads false.
    static bool GetActive(const GameObject* obj);

    // A missing sprite hides the image; otherwise the image shows the sprite.
    static void SetSprite(Image* image, std::string_view sprite);
    // Adds a click listener; nothing when either is missing.
    static void AddEvent(Button* button, std::function<void()> action);
    // Keeps each direct child's colour and sets its alpha.
    static void SetAlpha(GameObject* obj, float alpha);
    // Destroys every child object at the end of the frame.
    static void DestroyChildAll(GameObject* obj);
    // The world point in camera `to` at the viewport position `pos` has in camera `cam`.
    static Vector3 TranslateTo(const Camera& cam, const Camera& to, Vector3 pos);
    // Puts the text on the system clipboard through the clipboard service; false when it was refused.
    static bool CopyToClipboard(std::string_view text);

    // Runs a sequence on owner that reports progress each frame and completes once the operation is
    // done. Op needs IsDone() and progress().
    template <class Op>
    static CoroutineRef AsyncOperator(Behaviour& owner, const Op& operation,
                                      std::function<void(float)> progress,
                                      std::function<void(const Op&)> complete) {
        return owner.StartCoroutine(RunAsync(operation, std::move(progress), std::move(complete)));
    }

    // The component T on the child named `name`, or none.
    template <class T>
    static T* Find(const GameObject* node, std::string_view name) {
        if (!node) {
            return nullptr;
        }
        Transform* child = node->transform().Find(name);
        return child ? child->gameObject()->GetComponent<T>() : nullptr;
    }

    // Index of the first element that satisfies the predicate, -1 for none.
    template <class T, class P>
    static int IndexOf(const std::vector<T>& collection, P predicate) {
        for (size_t i = 0; i < collection.size(); ++i) {
            if (predicate(collection[i])) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The element with the largest key (max) or the smallest; ties keep the earlier one. None for an
    // empty collection.
    template <class T, class K>
    static const T* CompareGetContain(const std::vector<T>& collection, bool max, K key) {
        const T* best = nullptr;
        int64_t bestKey = 0;
        for (const T& e : collection) {
            const int64_t k = static_cast<int64_t>(key(e));
            if (!best || (max ? k > bestKey : k < bestKey)) {
                best = &e;
                bestKey = k;
            }
        }
        return best;
    }

    // The element at flat position index of a row-major grid; 0, logged, outside it.
    static int32_t GetIndexValue(const std::vector<std::vector<int32_t>>& grid, int index);

private:
    template <class Op>
    static Coroutine RunAsync(const Op& operation, std::function<void(float)> progress,
                              std::function<void(const Op&)> complete) {
        while (true) {
            if (operation.IsDone()) {
                if (complete) {
                    complete(operation);
                }
                co_return;
            }
            if (progress) {
                progress(operation.progress());
            }
            co_await NextFrame{};
        }
    }
};

} // namespace tv
