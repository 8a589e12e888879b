/*
 * Keeps a list of entries, a selected index and a shown text for a plain combo box and for one
 * bound to a field. The setters announce the property and run no handler. Operator input comes in
 * through Select or ApplyChar, which ask BeginChoice for permission and finish in UserChanged. The
 * bound box overrides both hooks to reach its dataset through the link.
 */
#include "platform/forms/ComboBox.h"

#include "platform/forms/detail/Utf8.h"

namespace plat {

TComboBox::TComboBox() {
    SetColor(clWindow);
}

void TComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    if (itemIndex_ >= static_cast<int>(items_.size()))
        itemIndex_ = -1;
    Changed(TProperty::Items);
}

void TComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= static_cast<int>(items_.size()))
        i = -1;
    itemIndex_ = i;
    text_ = i >= 0 ? items_[static_cast<std::size_t>(i)] : std::string();
    Changed(TProperty::ItemIndex);
}

void TComboBox::SetText(std::string t) {
    itemIndex_ = -1;
    for (std::size_t k = 0; k < items_.size(); ++k)
        if (items_[k] == t)
            itemIndex_ = static_cast<int>(k);
    if (style_ == csDropDownList && itemIndex_ < 0)
        t.clear(); // a fixed list shows only its own entries
    text_ = std::move(t);
    Changed(TProperty::Text);
}

void TComboBox::SetStyle(TComboStyle s) {
    style_ = s;
    Changed(TProperty::Style);
}

void TComboBox::Select(int i) {
    if (i < 0 || i >= static_cast<int>(items_.size()) || !BeginChoice())
        return;
    SetItemIndex(i);
    Click();
    UserChanged();
}

void TComboBox::UserChanged() {
    if (OnChange)
        OnChange(*this);
}

void TComboBox::ApplyChar(char32_t key) {
    // BeginChoice is tested last because in the bound box it can put the dataset into edit, which
    // an ignored key must not do.
    if (style_ == csDropDownList || key < 32 || !BeginChoice())
        return;
    SetText(text_ + detail::ToU8(key));
    UserChanged();
}

TDBComboBox::TDBComboBox() : link_(*this) {}

void TDBComboBox::Bind(TDataSource* s, std::string field) {
    link_.Bind(s, std::move(field));
    Changed(TProperty::DataField);
}

void TDBComboBox::LoadFromField() {
    TField* f = link_.Field();
    SetText(f ? f->Text() : std::string());
}

void TDBComboBox::WriteToField(TField& f) {
    f.SetText(Text());
}

void TDBComboBox::DoExit() {
    // Written before OnExit runs, so the exit handler finds the field already updated.
    link_.UpdateRecord();
    TComboBox::DoExit();
}

void TDBComboBox::UserChanged() {
    // Marked before OnChange, so a handler that asks Modified() gets true.
    link_.SetModified();
    TComboBox::UserChanged();
}

} // namespace plat
