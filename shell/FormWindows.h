#pragma once
/// The windows around the model's forms: MDI children in the main window, top-level windows,
/// and modal runs.

#include <QMdiArea>
#include <QPointer>

#include <map>

class QMdiArea;
class QWidget;

namespace plat {
class TForm;
}

namespace shell {

class TFormView;

/// Opens a window for every form the model shows and follows its caption, window state, size
/// and visibility; a form that is released takes its window with it. MDI child forms go into
/// the MDI area when there is one. Closing a window is the operator's close of the form: the
/// form's close handler decides.
class TFormWindows {
public:
    explicit TFormWindows(QMdiArea* mdiArea = nullptr) : mdi_(mdiArea) {}
    ~TFormWindows();
    TFormWindows(const TFormWindows&) = delete;
    TFormWindows& operator=(const TFormWindows&) = delete;

    void SetMdiArea(QMdiArea* mdiArea) { mdi_ = mdiArea; }
    /// Opens windows for the forms shown since the last call (after every action).
    void Sync();
    /// The view drawing a form, nullptr when it has no window.
    TFormView* ViewOf(const plat::TForm& form) const;
    /// The form's window (the MDI subwindow for an MDI child), nullptr when none.
    QWidget* WindowOf(const plat::TForm& form) const;
    /// Shows a form in an application-modal window and runs until the form hides or is
    /// destroyed; returns its modal result (cancel for a form destroyed meanwhile).
    int RunModal(plat::TForm& form);

private:
    struct TEntry {
        QPointer<QWidget> Window;
        QPointer<TFormView> View;
    };
    TEntry& Open(plat::TForm& form, bool modal);
    void Follow(const plat::TForm& form, TEntry& e);
    void PlaceOverOwner(QWidget& w) const;

    QPointer<QMdiArea> mdi_;
    std::map<const plat::TForm*, TEntry> windows_;
};

} // namespace shell
