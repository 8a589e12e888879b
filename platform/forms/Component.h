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

/// The properties whose changes a component announces, named as their accessors are. A
/// listener compares these, so a misspelt property does not compile.
enum class TProperty {
    // every control
    Parent,
    Bounds,
    Align,
    Enabled,
    Visible,
    Color,
    Font,
    Hint,
    Caption,
    TabStop,
    TabOrder,
    // edits, combo boxes and data-bound controls
    Text,
    ReadOnly,
    MaxLength,
    EditMask,
    DayNames,
    Items,
    ItemIndex,
    Style,
    DataField,
    DataSource,
    Checked,
    // grids and navigators (Data: the dataset's content, record or state changed)
    Columns,
    Options,
    SelectedIndex,
    EditorMode,
    EditorText,
    Data,
    CaptionField,
    // command buttons
    Kind,
    // page controls and forms
    ActivePage,
    ActiveControl,
    Menu,
    ModalResult,
    FormStyle,
    WindowState,
    Modal,
    // menu items
    ShortCut,
};

/// The property's name as its accessor spells it ("Text", "ActivePage"), for messages and logs.
std::string_view PropertyName(TProperty p);

/// Called after a property of a component changed.
using TPropertyListener = std::function<void(TComponent& sender, TProperty property)>;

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
    /// Announces a change of a property.
    void Changed(TProperty property);
    /// Stores a new property value and announces it; returns false when it was already so.
    template <class V, class U> bool Assign(V& member, U&& value, TProperty property) {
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
