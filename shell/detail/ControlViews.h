#pragma once
/// One view per kind of control: the Qt widget that draws it and the input it turns into the
/// operator's actions.

#include "platform/forms/Component.h"

#include <QWidget>

#include <memory>
#include <optional>

class QEvent;

namespace plat {
class TControl;
}

namespace shell {
class TFormView;
}

namespace shell::detail {

/// What a view shows afresh: one property, or everything (no value).
using TRefresh = std::optional<plat::TProperty>;

/// Draws one control. The base draws what every control has: bounds, visibility, enabling,
/// hint, colour and font.
class TControlView {
public:
    TControlView(TFormView& form, plat::TControl& c, QWidget* widget);
    virtual ~TControlView();
    TControlView(const TControlView&) = delete;
    TControlView& operator=(const TControlView&) = delete;

    plat::TControl& Control() const { return c_; }
    /// The outer widget, placed by the control's bounds.
    QWidget* Widget() const { return widget_; }
    /// The widget that holds Qt's focus for the control.
    virtual QWidget* FocusWidget() const { return widget_; }
    /// The widget the control's children are placed in.
    virtual QWidget* ChildArea() const { return widget_; }
    /// A child's view was created (page controls add it as a page).
    virtual void ChildAdded(TControlView& /*child*/) {}

    /// Shows the model's value of a property, or of all of them.
    virtual void Refresh(TRefresh property);
    /// After every operator's action: state that the model does not announce (a caret moved by
    /// an arrow key, a navigator's buttons).
    virtual void AfterAction() {}
    /// A Qt event on one of the view's watched widgets; true when it was used up.
    virtual bool HandleEvent(QObject* watched, QEvent* e);
    /// The view opens a context menu of its own (a grid's), which runs only the operator's
    /// actions; every other widget's own menu (an editor's cut and paste) edits behind the
    /// model's back and never opens.
    virtual bool HasContextMenu() const { return false; }

protected:
    /// Colour roles of the control's background and text.
    virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Window; }
    virtual QPalette::ColorRole TextRole() const { return QPalette::WindowText; }
    /// A mouse press on a windowed control: the operator's click into it (focus).
    bool FocusOnPress(QEvent* e);

    TFormView& form_;
    plat::TControl& c_;
    QWidget* widget_;
    /// The receiver of the view's signal connections: they end with the view, while its
    /// widgets may outlive it until their window goes.
    QObject context_;
};

/// The view for a control's kind, its widget created in `parent`.
std::unique_ptr<TControlView> MakeControlView(TFormView& form, plat::TControl& c, QWidget* parent);

} // namespace shell::detail
