#pragma once
/// The link between one data-aware control and one field of a data source.

#include "platform/data/DataSource.h"

#include <functional>
#include <string>

namespace plat {

class TWinControl;

/// What a data-aware control does for its link.
class IFieldControl {
public:
    virtual ~IFieldControl() = default;
    /// Show the field's current text (or nothing when unbound or closed); the pending text is
    /// discarded.
    virtual void LoadFromField() = 0;
    /// Write the control's pending text into the field.
    virtual void WriteToField(TField& field) = 0;
    /// The control to focus when the field is asked for the focus.
    virtual TWinControl& FieldControl() = 0;
};

/// Something that can take the focus for a field (a grid with the field's column, a bound
/// edit). Registered while it exists.
class IFieldFocusTarget {
public:
    IFieldFocusTarget();
    virtual ~IFieldFocusTarget();
    IFieldFocusTarget(const IFieldFocusTarget&) = delete;
    IFieldFocusTarget& operator=(const IFieldFocusTarget&) = delete;
    /// Focuses the control for `field`; returns false when not bound to it or not reachable.
    virtual bool FocusField(TField& field) = 0;
};

/// Binds a control to a data source and a field name; rebindable at run time.
///
/// The control's text becomes pending when typed or set by code; it reaches the field when the
/// record is updated from its controls (leaving the control, or before a post). Only a change of
/// record, a cancel or a reload discards a pending text; a change of another field leaves it.
class TFieldDataLink : public TDataLink, public IFieldFocusTarget {
public:
    explicit TFieldDataLink(IFieldControl& control);
    ~TFieldDataLink() override;

    /// Binds to a source and field (empty name: unbound, shows nothing). Rebinding to the field
    /// already bound keeps the pending text.
    void Bind(TDataSource* source, std::string fieldName);
    void SetFieldName(std::string fieldName) { Bind(DataSource(), std::move(fieldName)); }
    const std::string& FieldName() const { return fieldName_; }
    /// The bound field of an open dataset, nullptr otherwise.
    TField* Field() const;

    bool Modified() const { return modified_; }
    /// Marks the control's text as pending.
    void SetModified() { modified_ = true; }
    /// True when the dataset is in edit or insert state.
    bool Editing() const;
    /// Puts a browsing dataset into edit; returns false when the field cannot be edited.
    bool Edit();
    /// Writes a pending text into the field when the dataset is in edit or insert.
    void UpdateRecord();

    void ActiveChanged() override;
    void DataChanged(TField* field) override;
    void UpdateData() override;
    bool FocusField(TField& field) override;

private:
    IFieldControl& control_;
    std::string fieldName_;
    bool modified_ = false;
    bool inEdit_ = false;
    bool writing_ = false;
};

/// Asks a field for the focus: the first reachable control bound to it (an edit, or a grid
/// with a column for it) takes the focus. Nothing happens when no control can.
void FocusFieldControl(TField& field);

} // namespace plat
