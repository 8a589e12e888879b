#pragma once
/// A small builder for form descriptions: a screen's control tree and design-time settings
/// written in one function, apart from its handlers, reading like a form description.
///
///     auto& med = Design<TMaskEdit>(form, "medCdEmpresa", pan)
///                     .Bounds(64, 16, 33, 21).Color(clInfoBk).TabOrder(0)
///                     .Set([](TMaskEdit& e) { e.SetMaxLength(2); })
///                     .Get();

#include "platform/forms/Form.h"
#include "platform/forms/SpeedButton.h"

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>

namespace plat {

template <class T> class TDesign {
public:
    TDesign(TForm& form, std::string name, TWinControl* parent)
        : c_(form.Add<T>(std::move(name), parent)) {}

    TDesign& Bounds(int left, int top, int width, int height) {
        c_.SetBounds(left, top, width, height);
        return *this;
    }
    TDesign& Align(TAlign a) {
        c_.SetAlign(a);
        return *this;
    }
    TDesign& Color(TColor col) {
        c_.SetColor(col);
        return *this;
    }
    TDesign& Bold(bool b = true) {
        c_.SetFontBold(b);
        return *this;
    }
    TDesign& FontColor(TColor col) {
        c_.SetFontColor(col);
        return *this;
    }
    TDesign& Caption(std::string s) {
        c_.SetCaption(std::move(s));
        return *this;
    }
    TDesign& Hint(std::string s) {
        c_.SetHint(std::move(s));
        return *this;
    }
    TDesign& Enabled(bool e) {
        c_.SetEnabled(e);
        return *this;
    }
    TDesign& Visible(bool v) {
        c_.SetVisible(v);
        return *this;
    }
    TDesign& TabOrder(int t) {
        c_.SetTabOrder(t);
        return *this;
    }
    TDesign& TabStop(bool t) {
        c_.SetTabStop(t);
        return *this;
    }
    /// What a command button does.
    TDesign& Kind(TCommandKind k) requires std::derived_from<T, TSpeedButton> {
        c_.SetKind(k);
        return *this;
    }
    /// Kind-specific settings (masks, items, bindings, columns).
    TDesign& Set(const std::function<void(T&)>& f) {
        f(c_);
        return *this;
    }
    /// Hooks a handler: `.On(&TEdit::OnExit, [this](TControl&) { medExit(); })`.
    template <class E, class C, class H> TDesign& On(E C::*event, H&& handler) {
        static_assert(std::is_base_of_v<C, T>, "the event belongs to another kind of control");
        c_.*event = std::forward<H>(handler);
        return *this;
    }

    T& Get() const { return c_; }
    operator T&() const { return c_; }
    T* operator->() const { return &c_; }

private:
    T& c_;
};

/// Starts the description of one control of `form` inside `parent` (the form when null).
template <class T> TDesign<T> Design(TForm& form, std::string name, TWinControl* parent = nullptr) {
    return TDesign<T>(form, std::move(name), parent);
}

} // namespace plat
