#pragma once
/// Non-visual parts a screen owns beside its controls (datasets, data sources, queries,
/// connections): they live as long as the screen.

#include <memory>
#include <utility>
#include <vector>

class TOwnedObjects {
public:
    /// Creates an object the screen keeps until it is destroyed.
    template <class T, class... A> T& Own(A&&... args) {
        auto p = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *p;
        objects_.push_back(std::move(p));
        return ref;
    }

    ~TOwnedObjects() {
        // Last created first: a data source goes before the dataset it follows.
        while (!objects_.empty())
            objects_.pop_back();
    }

private:
    std::vector<std::shared_ptr<void>> objects_;
};
