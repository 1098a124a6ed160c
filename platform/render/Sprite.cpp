/*
 * Stores sprite sizes in one process-wide list searched from the front; registering a known name
 * overwrites its entry, so each name appears once.
 */
#include "platform/render/Sprite.h"

#include <vector>

namespace tv {

namespace {
struct Entry {
    std::string name;
    Vector2 size;
    float pixelsPerUnit;
};
// Created on first use, so registering works even during the initialization of other static
// objects.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void SpriteCatalog::Register(std::string name, Vector2 pixelSize, float pixelsPerUnit) {
    // SetNativeSize divides by this value, so zero and negative scales are replaced before they
    // are stored.
    if (pixelsPerUnit <= 0.0f) {
        pixelsPerUnit = 100.0f;
    }
    for (Entry& e : Entries()) {
        if (e.name == name) {
            e.size = pixelSize;
            e.pixelsPerUnit = pixelsPerUnit;
            return;
        }
    }
    Entries().push_back({std::move(name), pixelSize, pixelsPerUnit});
}

bool SpriteCatalog::Find(std::string_view name, Vector2& pixelSize, float& pixelsPerUnit) {
    for (const Entry& e : Entries()) {
        if (e.name == name) {
            pixelSize = e.size;
            pixelsPerUnit = e.pixelsPerUnit;
            return true;
        }
    }
    return false;
}

void SpriteCatalog::Clear() {
    Entries().clear();
}

} // namespace tv
