#pragma once
// An ordered list of scene objects that also answers "is it in here?" without a scan.
// Destroyed members read as empty and count as absent.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Ref.h"

namespace riverpop {

class ObjectList {
  public:
    bool contains(const eng::GameObject* o) const {
        if (!o) return false;
        eng::ObjectId id = o->id();
        return id.index < present_.size() && present_[id.index] == id.generation &&
               o->scene().alive(id);
    }
    // For an object the caller knows to be alive: no visit to the object itself.
    bool containsLive(eng::ObjectId id) const {
        return id.index < present_.size() && present_[id.index] == id.generation;
    }
    // Appends when not yet present; returns whether it was added.
    bool add(eng::GameObject* o) {
        if (!o) return false;
        eng::ObjectId id = o->id();
        if (id.index >= present_.size())
            present_.resize(std::max<size_t>(id.index + 1, present_.size() * 2), 0);
        if (present_[id.index] == id.generation) return false;
        present_[id.index] = id.generation;
        items_.push_back(o);
        slots_.push_back(id.index);
        return true;
    }
    // Forgets only its own slots: the connection test clears a list at every start.
    void clear() {
        for (uint32_t slot : slots_) present_[slot] = 0;
        items_.clear();
        slots_.clear();
    }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<eng::ObjRef>& items() const { return items_; }
    eng::GameObject* operator[](size_t i) const { return items_[i].get(); }
    // Appends every member of other not yet here, in other's order: by their handles, with
    // no visit to the members (the connection test copies each cluster it finds held up).
    void addFrom(const ObjectList& other) {
        for (const eng::ObjRef& r : other.items_) {
            eng::ObjectId id = r.id();
            if (id.empty()) continue;
            if (id.index >= present_.size())
                present_.resize(std::max<size_t>(id.index + 1, present_.size() * 2), 0);
            if (present_[id.index] == id.generation) continue;
            present_[id.index] = id.generation;
            items_.push_back(r);
            slots_.push_back(id.index);
        }
    }

  private:
    std::vector<eng::ObjRef> items_;
    // Membership by the object's slot: the generation of the member held there, 0 if none.
    std::vector<uint32_t> present_;
    std::vector<uint32_t> slots_;  // the slot of each item, which a destroyed item's ref hides
};

}  // namespace riverpop
