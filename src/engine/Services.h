#pragma once
// A scene's typed service registry: one value of each type, made and owned by the scene,
// found by its type. The game keeps its state here without the engine knowing its types.
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class Services {
  public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    // Later values go first: one may refer to those made before it.
    ~Services() {
        while (!entries_.empty()) entries_.pop_back();
    }

    // Makes the value of type T, replacing one already there.
    template <class T, class... Args>
    T& emplace(Args&&... args) {
        erase<T>();
        auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        T& value = holder->value;
        entries_.push_back({key<T>(), std::move(holder)});
        return value;
    }
    // The value of type T, or none.
    template <class T>
    T* find() const {
        for (const Entry& e : entries_)
            if (e.key == key<T>()) return &static_cast<Holder<T>*>(e.holder.get())->value;
        return nullptr;
    }
    template <class T>
    bool contains() const {
        return find<T>() != nullptr;
    }
    template <class T>
    void erase() {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->key == key<T>()) {
                entries_.erase(it);
                return;
            }
    }

  private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };
    // One distinct address per type, without run-time type information.
    template <class T>
    struct Key {
        static constexpr char id = 0;
    };
    template <class T>
    static const void* key() {
        return &Key<T>::id;
    }
    struct Entry {
        const void* key;
        std::unique_ptr<HolderBase> holder;
    };
    std::vector<Entry> entries_;
};

}  // namespace eng
