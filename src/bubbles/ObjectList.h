#pragma once
// An ordered list of scene objects that also answers "is it in here?" without a scan.
// Destroyed members read as empty and count as absent.
#include <unordered_set>
#include <vector>

#include "engine/Ref.h"

namespace riverpop {

class ObjectList {
public:
    bool contains(const eng::GameObject* o) const {
        return o && ids_.count(o->id()) != 0 && o->scene().alive(o->id());
    }
    // Appends when not yet present; returns whether it was added.
    bool add(eng::GameObject* o) {
        if (!o || !ids_.insert(o->id()).second) return false;
        items_.push_back(o);
        return true;
    }
    void clear() {
        items_.clear();
        ids_.clear();
    }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<eng::ObjRef>& items() const { return items_; }
    eng::GameObject* operator[](size_t i) const { return items_[i].get(); }
    // Appends every member of other not yet here, in other's order.
    void addFrom(const ObjectList& other) {
        for (auto& r : other.items_) add(r.get());
    }

private:
    std::vector<eng::ObjRef> items_;
    std::unordered_set<eng::ObjectId> ids_;
};

}  // namespace riverpop
