#pragma once
// A reference to a scene object or a component that reads as empty once the object has
// been destroyed (or the component removed). Game code keeps these, never raw pointers.
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/ObjectId.h"
#include "engine/Scene.h"

namespace eng {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { assign(p); }
    Ref& operator=(T* p) {
        assign(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        *this = Ref();
        return *this;
    }

    T* get() const {
        if (!ptr_ || !scene_->alive(id_)) return nullptr;
        if constexpr (!std::is_same_v<T, GameObject>) {
            if (ptr_->removed()) return nullptr;
        }
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return get() ? id_ : ObjectId{}; }
    // A destroyed reference equals an empty one.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

  private:
    void assign(T* p) {
        ptr_ = p;
        if (!p) {
            scene_ = nullptr;
            id_ = {};
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            scene_ = &p->scene();
            id_ = p->id();
        } else {
            scene_ = &p->gameObject().scene();
            id_ = p->gameObject().id();
        }
    }
    Scene* scene_ = nullptr;
    ObjectId id_;
    T* ptr_ = nullptr;
};

using ObjRef = Ref<GameObject>;

}  // namespace eng
