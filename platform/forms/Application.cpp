#include "platform/forms/Application.h"

#include "platform/forms/Form.h"

#include <algorithm>

namespace plat {

void Abort() {
    throw EAbort();
}

TBusyScope::~TBusyScope() {
    // Never throw from here: a port that fails to hide has nothing better to do.
    try {
        TApplication::Instance().Interaction().HideBusy();
    } catch (...) {
    }
}

TCursorScope::TCursorScope(TCursor c) : previous_(Screen().Cursor()) {
    Screen().SetCursor(c);
}

TCursorScope::~TCursorScope() {
    try {
        Screen().SetCursor(previous_);
    } catch (...) {
    }
}

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    // Without a port the cursor is only stored, so a cursor scope works before one is set.
    if (Application().HasInteraction())
        Application().Interaction().CursorChanged(c);
}

TApplication& TApplication::Instance() {
    static TApplication app;
    return app;
}

IInteraction& TApplication::Interaction() const {
    if (!interaction_)
        throw std::logic_error("no interaction port: the shell or the test must set one");
    return *interaction_;
}

void TApplication::ShowException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e))
        return;
    Interaction().MessageBox(PersonText(e), Title, TMsgIcon::Error, TMsgButtons::OK);
}

void TApplication::Dispatch(const std::function<void()>& action) {
    struct Depth {
        int& d;
        ~Depth() { --d; }
    };
    {
        ++depth_;
        // Lowers the depth on every way out, a rethrown script failure included, and before the
        // depth test below the block.
        Depth guard{depth_};
        try {
            action();
        } catch (const EAbort&) {
            // The message, if any, was shown by whoever aborted.
        } catch (const EScriptFailure&) {
            // Caught ahead of std::exception, its base, which would otherwise show it. Leaving
            // here skips the drain, so queued work stays queued.
            throw;
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            // Not ours, but the operator still learns that the action failed.
            Interaction().MessageBox("Erro desconhecido.", Title, TMsgIcon::Error, TMsgButtons::OK);
        }
    }
    if (depth_ == 0)
        ProcessMessages();
}

void TApplication::QueueWork(std::function<void()> work) {
    queue_.push_back(std::move(work));
}

void TApplication::ProcessMessages() {
    while (!queue_.empty()) {
        // Taken off the queue before it runs, since its Dispatch may drain the queue again and
        // must not meet the same item.
        auto work = std::move(queue_.front());
        queue_.pop_front();
        Dispatch(work);
    }
}

void TApplication::AdoptForm(std::unique_ptr<TForm> f) {
    owned_.push_back(std::move(f));
}

void TApplication::DestroyForm(TForm* f) {
    // Compares addresses only, so a pointer to a form already gone is not dereferenced.
    if (std::find(forms_.begin(), forms_.end(), f) == forms_.end())
        return; // already gone
    auto it = std::find_if(owned_.begin(), owned_.end(), [f](auto& p) { return p.get() == f; });
    f->DoDestroy();
    // A form the application doesn't own gets DoDestroy alone; its memory is left to its owner.
    if (it != owned_.end()) {
        auto keep = std::move(*it);
        owned_.erase(it);
        keep.reset();
    }
}

bool TApplication::OwnsForm(const TForm* f) const {
    return std::any_of(owned_.begin(), owned_.end(), [f](auto& p) { return p.get() == f; });
}

void TApplication::RegisterForm(TForm* f) {
    forms_.push_back(f);
}

void TApplication::UnregisterForm(TForm* f) {
    std::erase(forms_, f);
}

void TApplication::Reset() {
    queue_.clear();
    while (!owned_.empty()) {
        auto f = std::move(owned_.back());
        owned_.pop_back();
        f.reset();
    }
    interaction_ = nullptr;
    depth_ = 0;
}

} // namespace plat
