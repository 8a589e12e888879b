#pragma once
/// Combo boxes (`cbb...`), plain and data-bound.

#include "platform/forms/Edit.h"
#include "platform/forms/FieldDataLink.h"

#include <string>
#include <vector>

namespace plat {

enum class TComboStyle { csDropDown, csDropDownList };
using enum TComboStyle;

/// A list of texts with an editable (csDropDown) or fixed (csDropDownList) selection. Setting
/// the item index by code runs no handler; the operator's choice (Select) runs OnClick then
/// OnChange.
class TComboBox : public TWinControl {
public:
    TComboBox();

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return itemIndex_; }
    /// Selects an entry (-1: none) without running a handler.
    void SetItemIndex(int i);
    const std::string& Text() const { return text_; }
    /// Sets the text (selecting the matching entry, if any) without running a handler.
    void SetText(std::string t);
    TComboStyle Style() const { return style_; }
    void SetStyle(TComboStyle s);

    /// The operator chose entry `i`: the selection changes, then OnClick and OnChange.
    virtual void Select(int i);

    /// The operator changed the selection or the text.
    TNotifyEvent OnChange;

protected:
    void ApplyChar(char32_t key) override;
    /// Asked before the operator changes the selection; false refuses it.
    virtual bool BeginChoice() { return true; }
    /// The operator changed the text or selection.
    virtual void UserChanged();

    std::vector<std::string> items_;
    int itemIndex_ = -1;
    std::string text_;
    TComboStyle style_ = csDropDown;
};

/// A combo box bound to a field: shows the field's text; the operator's choice puts a browsing
/// dataset into edit and becomes the pending text.
class TDBComboBox : public TComboBox, public IFieldControl {
public:
    TDBComboBox();
    TDataSource* DataSource() const { return link_.DataSource(); }
    const std::string& DataField() const { return link_.FieldName(); }
    /// Binds source and field; an empty field name unbinds.
    void Bind(TDataSource* s, std::string field);
    void SetDataSource(TDataSource* s) { Bind(s, link_.FieldName()); }
    void SetDataField(std::string f) { Bind(link_.DataSource(), std::move(f)); }
    TField* Field() const { return link_.Field(); }
    bool Modified() const { return link_.Modified(); }

    void LoadFromField() override;
    void WriteToField(TField& f) override;
    TWinControl& FieldControl() override { return *this; }
    void DoExit() override;

protected:
    bool BeginChoice() override { return link_.Edit(); }
    void UserChanged() override;

private:
    TFieldDataLink link_;
};

} // namespace plat
