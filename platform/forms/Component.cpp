#include "platform/forms/Component.h"

#include "platform/forms/Form.h"

#include <algorithm>

namespace plat {

TComponent::~TComponent() = default;

int TComponent::AddPropertyListener(TPropertyListener l) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(l));
    return id;
}

void TComponent::RemovePropertyListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void TComponent::Changed(std::string_view property) {
    // Copies: a listener may add or remove listeners while it runs.
    auto own = listeners_;
    for (auto& [id, l] : own)
        l(*this, property);
    if (owner_ && owner_ != this) {
        auto formListeners = static_cast<TComponent*>(owner_)->listeners_;
        for (auto& [id, l] : formListeners)
            l(*this, property);
    }
}

} // namespace plat
