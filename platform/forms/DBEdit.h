#pragma once
/// Data-bound edits and memos (`dbe...`, `dbm...`).

#include "platform/forms/Edit.h"
#include "platform/forms/FieldDataLink.h"
#include "platform/forms/MaskEdit.h"

namespace plat {

/// A text control bound to a field. Unfocused it shows the field's display text, focused its
/// edit text. A refresh from the field (another record, a reload, a close) runs OnChange when the
/// text changes, as any change of the text does. Typing while the dataset browses puts it into edit
/// first; a text set by code does not change the dataset's state. The text reaches the field when
/// the control is left and before the dataset posts (also from a disabled control).
template <class TBase> class TDBTextControl : public TBase, public IFieldControl {
public:
    TDBTextControl() : link_(*this) {}

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* s) { Bind(s, link_.FieldName()); }
    const std::string& DataField() const { return link_.FieldName(); }
    void SetDataField(std::string f) { Bind(link_.DataSource(), std::move(f)); }
    /// Binds source and field at once; an empty field name unbinds (the control shows nothing).
    void Bind(TDataSource* s, std::string field) {
        link_.Bind(s, std::move(field));
        this->Changed(TProperty::DataField);
    }
    /// The bound field of an open dataset, nullptr otherwise.
    TField* Field() const { return link_.Field(); }
    /// True when the text was typed or set and has not reached the field yet.
    bool Modified() const { return link_.Modified(); }

    void LoadFromField() override {
        TField* f = link_.Field();
        loading_ = true;
        try {
            ShowField(f);
        } catch (...) {
            loading_ = false;
            throw;
        }
        loading_ = false;
    }
    void WriteToField(TField& f) override { f.SetText(this->Text()); }
    TWinControl& FieldControl() override { return *this; }

    void DoEnter() override {
        editText_ = true;
        if (!link_.Modified())
            LoadFromField(); // focused: the edit text
        TBase::DoEnter();
    }
    void DoExit() override {
        link_.UpdateRecord();
        editText_ = false;
        if (!link_.Modified())
            LoadFromField(); // unfocused again: the display text
        try {
            TBase::DoExit();
        } catch (...) {
            // The exit handler keeps the focus here: back to the edit text.
            editText_ = this->Focused();
            if (!link_.Modified())
                LoadFromField();
            throw;
        }
    }
    /// True while the control shows the field's edit text (between enter and exit).
    bool ShowsEditText() const { return editText_; }

protected:
    /// Fills the control from a field (nullptr: empty).
    virtual void ShowField(TField* f) {
        std::string t;
        if (f)
            t = editText_ ? f->Text() : f->DisplayText();
        // A source left without a dataset (being torn down with its screen) empties the control
        // quietly: the screen's handlers may already be gone.
        TBase::SetText(t, link_.DataSet() ? TChangeEvent::Fire : TChangeEvent::Silent);
    }
    bool BeginTyping() override { return TBase::BeginTyping() && link_.Edit(); }
    /// Without a maximum length of its own, typing stops at the size of a text field.
    int TypingLimit() const override {
        if (int own = TBase::TypingLimit(); own > 0)
            return own;
        TField* f = link_.Field();
        return f && f->DataType() == TFieldType::String ? f->Size() : 0;
    }
    void Change() override {
        if (!loading_)
            link_.SetModified();
        TBase::Change();
    }

    TFieldDataLink link_;
    bool loading_ = false;
    bool editText_ = false;
};

/// A data-bound edit; focused, it uses its field's edit mask when the field has one.
class TDBEdit : public TDBTextControl<TMaskEdit> {
protected:
    void ShowField(TField* f) override;
};

/// A data-bound memo.
class TDBMemo : public TDBTextControl<TMemo> {};

} // namespace plat
