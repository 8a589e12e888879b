#pragma once
/// The base of everything a form owns: a name, the owning form and change notification.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class TForm;
class TComponent;

/// Called after a property of a component changed; `property` is the property's name as the
/// accessor spells it ("Text", "Enabled", "ActivePage").
using TPropertyListener = std::function<void(TComponent& sender, std::string_view property)>;

/// Something a form owns and finds by name. Every property change is announced to the
/// component's listeners and then to its form's listeners, so one listener on a form sees the
/// whole screen (that is how the shell knows what to redraw).
class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    /// The form that owns this component (nullptr for a form itself or a free component).
    TForm* Owner() const { return owner_; }

    /// Registers a listener; returns an id for RemovePropertyListener.
    int AddPropertyListener(TPropertyListener l);
    void RemovePropertyListener(int id);

protected:
    /// Announces a change of the named property.
    void Changed(std::string_view property);
    /// Stores a new property value and announces it; returns false when it was already so.
    template <class V, class U> bool Assign(V& member, U&& value, std::string_view property) {
        if (member == value)
            return false;
        member = std::forward<U>(value);
        Changed(property);
        return true;
    }

private:
    friend class TForm;
    std::string name_;
    TForm* owner_ = nullptr;
    std::vector<std::pair<int, TPropertyListener>> listeners_;
    int nextListener_ = 1;
};

} // namespace plat
