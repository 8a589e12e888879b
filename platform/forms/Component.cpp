/*
 * Delivers property-change notifications. A component holds pairs of id and callback, and Changed
 * calls its own list first and then the owning form's, with the changed component as sender in
 * both. Property identifiers can also be turned into text for messages.
 */
#include "platform/forms/Component.h"

#include "platform/forms/Form.h"

#include <algorithm>

namespace plat {

std::string_view PropertyName(TProperty p) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point to
    // a property added without a name.
    switch (p) {
    case TProperty::Parent:
        return "Parent";
    case TProperty::Bounds:
        return "Bounds";
    case TProperty::Align:
        return "Align";
    case TProperty::Enabled:
        return "Enabled";
    case TProperty::Visible:
        return "Visible";
    case TProperty::Color:
        return "Color";
    case TProperty::Font:
        return "Font";
    case TProperty::Hint:
        return "Hint";
    case TProperty::Caption:
        return "Caption";
    case TProperty::TabStop:
        return "TabStop";
    case TProperty::TabOrder:
        return "TabOrder";
    case TProperty::Text:
        return "Text";
    case TProperty::ReadOnly:
        return "ReadOnly";
    case TProperty::MaxLength:
        return "MaxLength";
    case TProperty::EditMask:
        return "EditMask";
    case TProperty::DayNames:
        return "DayNames";
    case TProperty::Items:
        return "Items";
    case TProperty::ItemIndex:
        return "ItemIndex";
    case TProperty::Style:
        return "Style";
    case TProperty::DataField:
        return "DataField";
    case TProperty::DataSource:
        return "DataSource";
    case TProperty::Checked:
        return "Checked";
    case TProperty::Columns:
        return "Columns";
    case TProperty::Options:
        return "Options";
    case TProperty::SelectedIndex:
        return "SelectedIndex";
    case TProperty::EditorMode:
        return "EditorMode";
    case TProperty::EditorText:
        return "EditorText";
    case TProperty::Data:
        return "Data";
    case TProperty::CaptionField:
        return "CaptionField";
    case TProperty::Kind:
        return "Kind";
    case TProperty::ActivePage:
        return "ActivePage";
    case TProperty::ActiveControl:
        return "ActiveControl";
    case TProperty::Menu:
        return "Menu";
    case TProperty::ModalResult:
        return "ModalResult";
    case TProperty::FormStyle:
        return "FormStyle";
    case TProperty::WindowState:
        return "WindowState";
    case TProperty::Modal:
        return "Modal";
    case TProperty::ShortCut:
        return "ShortCut";
    }
    // Reached only by a value that matches no enumerator, such as one made by a cast; the result
    // is an empty view.
    return {};
}

TComponent::~TComponent() = default;

int TComponent::AddPropertyListener(TPropertyListener l) {
    // Ids count up from 1 separately in each component and are not handed out again after a
    // removal. An id therefore means something only to the component that issued it.
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(l));
    return id;
}

void TComponent::RemovePropertyListener(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void TComponent::Changed(TProperty property) {
    // Copies: a listener may add or remove listeners while it runs.
    auto own = listeners_;
    // Walking the copy means a listener removed during this round is still called, and one added
    // waits for the next change.
    for (auto& [id, l] : own)
        l(*this, property);
    if (owner_ && owner_ != this) {
        // Copied only after the component's own listeners have run, so form listeners they added
        // or removed are already taken into account.
        auto formListeners = static_cast<TComponent*>(owner_)->listeners_;
        for (auto& [id, l] : formListeners)
            l(*this, property);
    }
}

} // namespace plat
